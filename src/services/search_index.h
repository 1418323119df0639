// The finder behind the search palette: the names and titles of the sections and of every
// searchable record, gathered once per opening, and the ranking of a query over them.
#pragma once

#include "core/records/events.h"
#include "core/records/notes.h"
#include "core/records/reminders.h"
#include "core/records/sections.h"
#include "core/records/todos.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

namespace vexo {

// The record a hit's editor opens: its kind and id, read afresh when the hit is chosen.
struct SearchRecord {
    enum Kind : quint8 { none, todo, note, event, reminder };
    Kind kind = none;
    qint64 id = 0;
    bool operator==(const SearchRecord &) const = default;
};

// One hit as the palette shows it.
struct SearchHit {
    QString title; // what is matched and shown
    QString kind;  // "Section", "Project", "Journal · 2026-03-10", …
    PortalSection section = PortalSection::dashboard;
    QString glyph;
    SearchRecord record; // none for hits that only navigate

    bool opensEditor() const { return record.kind != SearchRecord::none; }
};

// The gathered hits, packed: per hit its title twice in UTF-8 (as shown, and lower-cased for
// matching), its look (kind, section, glyph and record kind, shared by the hits of a source) and
// its record's id. A store of 300k records gathers in a few megabytes instead of hundreds.
class SearchHits {
public:
    void add(const QString &title, const QString &kind, PortalSection section, const QString &glyph,
             SearchRecord record = {});
    void append(const SearchHits &more);
    int size() const { return int(m_look.size()); }
    bool isEmpty() const { return m_look.isEmpty(); }
    SearchHit at(int i) const;
    // The lower-cased title of hit `i`, in UTF-8.
    QByteArrayView folded(int i) const;

private:
    struct Look {
        QString kind;
        PortalSection section;
        QString glyph;
        SearchRecord::Kind record;
        bool operator==(const Look &) const = default;
    };
    quint16 lookOf(const Look &look);

    QByteArray m_titles, m_folded;
    QList<quint32> m_titleEnd, m_foldedEnd; // where each hit's text ends
    QList<quint16> m_look;
    QList<qint64> m_id;
    QList<Look> m_looks;
};

class SearchIndex {
public:
    static constexpr int kMaxShown = 30;
    static constexpr int kJournalEntries = 400;

    // Every source in its fixed order, each in the order the store returns it. A source that
    // fails to load fails the whole gathering. The rows are read and packed on the store's worker.
    static QCoro::Task<SearchHits> gather();

    // Indices of the hits to show for a query: none while the trimmed query is empty; else the
    // hits whose lower-cased title starts with the lower-cased query (blanks kept), then those
    // that merely contain it, each group in gathering order, cut to `limit`.
    static QList<int> match(const SearchHits &hits, const QString &query, int limit = kMaxShown);

    // The glyph of a section as the navigation shows it.
    static QString sectionGlyph(PortalSection s);
};

} // namespace vexo

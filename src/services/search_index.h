// The finder behind the search palette: for each query, the sections and the records whose title
// contains it, asked of the store (nothing is kept between queries), and their ranking.
#pragma once

#include "core/records/events.h"
#include "core/records/notes.h"
#include "core/records/reminders.h"
#include "core/records/sections.h"
#include "core/records/todos.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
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
// its record's id.
class SearchHits {
public:
    void add(const QString &title, const QString &kind, PortalSection section, const QString &glyph,
             SearchRecord record = {});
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

    // What `match(hits, query, limit)` needs of every source: in the sources' fixed order, each in
    // the order the store lists it, the rows whose lower-cased title contains the lower-cased
    // query (an empty query: every row), of each source only its first `limit` that start with
    // the query and its first `limit` that merely contain it, and no source after `limit` starts
    // were found. A source that fails to load fails the whole gathering. Read on the store's
    // worker; `superseded` (optional, read there) answers true once a newer query makes this one
    // moot, which then answers what it found so far.
    static QCoro::Task<SearchHits> gather(QString query, int limit = kMaxShown, std::function<bool()> superseded = {});

    // Indices of the hits to show for a query: none while the trimmed query is empty; else the
    // hits whose lower-cased title starts with the lower-cased query (blanks kept), then those
    // that merely contain it, each group in gathering order, cut to `limit`.
    static QList<int> match(const SearchHits &hits, const QString &query, int limit = kMaxShown);

    // The glyph of a section as the navigation shows it.
    static QString sectionGlyph(PortalSection s);
};

} // namespace vexo

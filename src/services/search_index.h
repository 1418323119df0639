// The finder behind the search palette: the names and titles of the sections and of every
// searchable record, gathered once per opening, and the ranking of a query over them.
#pragma once

#include "core/records/events.h"
#include "core/records/notes.h"
#include "core/records/reminders.h"
#include "core/records/sections.h"
#include "core/records/todos.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>
#include <variant>

namespace vexo {

struct SearchHit {
    QString title;  // what is matched and shown
    QString kind;   // "Section", "Project", "Journal · 2026-03-10", …
    PortalSection section = PortalSection::dashboard;
    QString glyph;
    // The record whose editor opens the hit; none for hits that only navigate.
    std::variant<std::monostate, Todo, Note, EventItem, Reminder> record;
    QString folded; // title lower-cased once, for matching

    bool opensEditor() const { return record.index() != 0; }
};

class SearchIndex {
public:
    static constexpr int kMaxShown = 30;
    static constexpr int kJournalEntries = 400;

    // Every source in its fixed order, each in the order the store returns it. A source that
    // fails to load fails the whole gathering.
    static QCoro::Task<QList<SearchHit>> gather();

    // Indices of the hits to show for a query: none while the trimmed query is empty; else the
    // hits whose lower-cased title starts with the lower-cased query (blanks kept), then those
    // that merely contain it, each group in gathering order, cut to `limit`.
    static QList<int> match(const QList<SearchHit> &hits, const QString &query, int limit = kMaxShown);

    // The glyph of a section as the navigation shows it.
    static QString sectionGlyph(PortalSection s);
    static SearchHit makeHit(QString title, QString kind, PortalSection section, QString glyph);
};

} // namespace vexo

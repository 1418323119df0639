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
#include <memory>
#include <qcoro/qcorotask.h>
#include <variant>

namespace vexo {

struct SearchHit {
    QString title; // what is matched and shown
    QString kind;  // "Section", "Project", "Journal · 2026-03-10", …
    PortalSection section = PortalSection::dashboard;
    QString glyph;
    // The record whose editor opens the hit; null for hits that only navigate. Shared, so that
    // the list of 100k hits stays small to build and copy.
    std::shared_ptr<const std::variant<Todo, Note, EventItem, Reminder>> record;
    QString folded; // title lower-cased once, for matching

    bool opensEditor() const { return record != nullptr; }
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

    // The titles of a source whose hits only navigate, in the order of the store's list of it.
    struct TitleQuery {
        QString table;
        QString sql;
        QString titleCol;
        QStringList required; // text columns without which the record read skips the row
        enum class Title { required, requiredOrEmpty, lenient } title = Title::required;
        QString kindCol;
        QString kindDefault;
    };
    static const QList<TitleQuery> &titleQueries();

    // The glyph of a section as the navigation shows it.
    static QString sectionGlyph(PortalSection s);
    static SearchHit makeHit(QString title, QString kind, PortalSection section, QString glyph);
};

} // namespace vexo

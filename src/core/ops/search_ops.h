// The search palette's reads, asked afresh for each query: of every source, the rows whose title
// contains the query (lower-cased), in the order of the store's own list of it; and one record by
// id once its hit is chosen. Nothing is read into memory beyond what a query finds.
#pragma once

#include "core/records/events.h"
#include "core/records/notes.h"
#include "core/records/reminders.h"
#include "core/records/todos.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vexo {

class AppDb;
class Sql;

namespace ops {

// One record by id as the record read makes it; none when it is gone or unreadable.
QCoro::Task<std::optional<Todo>> todoById(AppDb &db, qint64 id);
QCoro::Task<std::optional<Note>> noteById(AppDb &db, qint64 id);
QCoro::Task<std::optional<EventItem>> eventById(AppDb &db, qint64 id);
QCoro::Task<std::optional<Reminder>> reminderById(AppDb &db, qint64 id);

// The palette's scan runs the statements below in one job of its own, which stops early once
// the list is full or the query is superseded.
namespace detail {

// The titles of a source, as the store's list of it reads them.
struct TitleQuery {
    QString table;
    QString columns;
    QString where; // "" for every row
    QString order;
    QString titleCol;
    QStringList required; // text columns without which the record read skips the row
    enum class Title { required, requiredOrEmpty, lenient } title = Title::required;
    QString kindCol;
    QString kindDefault;
};
// The sources whose hits only navigate: projects, launchers, backlog, media, inventory,
// subscriptions, finance entries, goals, books, habits, recipes, debts and the latest 400 journal
// days.
enum class TitleTable {
    projects,
    launchers,
    backlog,
    media,
    inventory,
    subscriptions,
    finances,
    goals,
    books,
    habits,
    recipes,
    debts,
    journal
};
const TitleQuery &titleQuery(TitleTable source);

struct TitleRow {
    QString title;
    QString kind; // the kind column's value (media: the item's type), when the query has one
};
// Hands `take` the rows of one source whose title contains `part` lower-cased ("" : every row), in
// the list's order, until it answers false; a row the record read would skip (a required column
// that is not text) is skipped here too. Runs on the store's worker, inside a job.
void eachTitleContaining(Sql &sql, const TitleQuery &q, const QString &part,
                         const std::function<bool(const TitleRow &)> &take);

// The same for the open to-dos with no project or shown on the dashboard (openTodos' list and
// order), as (id, title).
void eachDashboardTodoContaining(Sql &sql, const QString &part,
                                 const std::function<bool(qint64, const QString &)> &take);
// The events (events' order) and the open reminders of no project or of a gone one (reminders' order),
// as (id, title).
void eachEventContaining(Sql &sql, const QString &part, const std::function<bool(qint64, const QString &)> &take);
void eachOpenReminderContaining(Sql &sql, const QString &part,
                                const std::function<bool(qint64, const QString &)> &take);
// The notes with no project (notes' list and order), as (id, text), of those whose text contains
// `part`; `everyNote` reads them all (a title that is not part of the text).
void eachLooseNoteContaining(Sql &sql, const QString &part, bool everyNote,
                             const std::function<bool(qint64, const QString &)> &take);

} // namespace detail
} // namespace ops
} // namespace vexo

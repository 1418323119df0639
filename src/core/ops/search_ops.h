// The search palette's reads: the titles of the sources whose hits only navigate; the records
// whose hits open an editor (the to-dos and notes as (id, title) in the order of the store's own
// lists, without making a record of each); and one record by id once its hit is chosen.
#pragma once

#include "core/records/events.h"
#include "core/records/notes.h"
#include "core/records/reminders.h"
#include "core/records/todos.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vexo {

class AppDb;
class Sql;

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
// Projects, launchers, backlog, media, inventory, subscriptions, finance entries, goals, books,
// habits, recipes, debts and the latest 400 journal days, in that order.
const QList<TitleQuery> &titleQueries();

struct TitleRow {
    QString title;
    QString kind; // the kind column's value (media: the item's type), when the query has one
};
// The rows of one title query; a row the record read would skip (a required column that is not
// text) is skipped here too. Runs on the store's worker, inside a job.
QList<TitleRow> readTitles(Sql &sql, const TitleQuery &q);

// Walks the open to-dos with no project or shown on the dashboard (openTodos' list and order),
// calling `take(id, title)` for each; rows the record read would skip are skipped. Runs on the
// store's worker, inside a job.
void eachDashboardTodoTitle(Sql &sql, const std::function<void(qint64, const QString &)> &take);
// The same for the notes with no project (notes' list and order), with each note's text.
void eachLooseNoteText(Sql &sql, const std::function<void(qint64, const QString &)> &take);

// One record by id as the record read makes it; none when it is gone or unreadable.
QCoro::Task<std::optional<Todo>> todoById(AppDb &db, qint64 id);
QCoro::Task<std::optional<Note>> noteById(AppDb &db, qint64 id);
QCoro::Task<std::optional<EventItem>> eventById(AppDb &db, qint64 id);
QCoro::Task<std::optional<Reminder>> reminderById(AppDb &db, qint64 id);

} // namespace vexo

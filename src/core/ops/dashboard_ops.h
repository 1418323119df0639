// Reads of the dashboard that no record's own operations cover: sums and counts
// made by the store rather than handed over row by row.
#pragma once

#include "core/ops/tracking_read_ops.h"
#include "core/records/events.h"
#include "core/records/notes.h"
#include "core/records/todos.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

namespace vexo {

class AppDb;

// Per project: its open to-dos, and the local ISO time of its latest to-do or note activity.
struct ProjectActivity {
    QHash<qint64, qint64> open;
    QHash<qint64, QString> last;
};

// How many to-dos were completed since each of three moments.
struct CompletedCounts {
    qint64 week = 0, month = 0, year = 0;
};

// A page of completed to-dos and, when asked for, how many there are in all (-1 otherwise).
struct CompletedPage {
    QList<Todo> rows;
    qint64 total = -1;
};

// A page of the dashboard's open to-dos and how many there are in all.
struct TodoPage {
    QList<Todo> rows;
    qint64 total = 0;
};

// A page of the dashboard's notes, how many there are and the folders in use.
struct NotePage {
    QList<Note> rows;
    qint64 total = 0;
    QStringList folders;
};

namespace ops {

QCoro::Task<ProjectActivity> projectActivity(AppDb &db);

// The habits by id and their kept days from `fromDay` on (day keys compared as text).
QCoro::Task<HabitLog> habitDaysSince(AppDb &db, QString fromDay);
// The newest meeting (as the meetings list orders them), with its transcript.
QCoro::Task<std::optional<Meeting>> latestMeeting(AppDb &db);

// How many to-dos were completed since each of three moments, counted in one pass.
QCoro::Task<CompletedCounts> completedCounts(AppDb &db, QDateTime week, QDateTime month, QDateTime year);

// The progress block's list of the to-dos completed in [from, to), newest first, a page at a time:
// `limit` rows from `offset` on (ties in completion time broken by id, so that pages neither overlap
// nor skip) and, with `withTotal`, how many there are in all.
QCoro::Task<CompletedPage> completedPage(AppDb &db, QDateTime from, QDateTime to, int offset, int limit,
                                         bool withTotal);

// The dashboard's open to-dos are those without a project or marked for the dashboard. The block
// shows them a page at a time: one page in `sort` ("manual", "priority" or "due") from `offset`,
// and how many there are in all, counted by the store.
QCoro::Task<TodoPage> dashboardTodoPage(AppDb &db, QString sort, int offset, int limit);

// The first `limit` of them due before `before` (overdue ones too), in manual order.
QCoro::Task<QList<Todo>> dashboardTodosDue(AppDb &db, QDateTime before, int limit);

// Moves the open to-do `id` to place `to` of the dashboard's manual order and stores that order.
// Only the rows whose place changed are written.
QCoro::Task<> moveDashboardTodo(AppDb &db, qint64 id, int to);

// The dashboard's notes are those without a project, pinned first, newest change first. The block
// shows them a page at a time, filtered in the store: `folder` exactly, and `query` found in the
// note's whole text without regard to case. With `withTotals`, also how many notes there are
// without a project (filter or not) and the folders in use, sorted by character codes.
QCoro::Task<NotePage> dashboardNotePage(AppDb &db, QString query, std::optional<QString> folder, int offset, int limit,
                                        bool withTotals);

} // namespace ops
} // namespace vexo

// Reading and writing to-dos.
#pragma once

#include "core/ops/removal_ops.h"
#include "core/records/todos.h"

#include <QList>
#include <qcoro/qcorotask.h>

namespace vexo {

class AppDb;

namespace ops {
// Open to-dos of a project, or without one the dashboard's list (no project, or pinned to
// the dashboard). sort: "priority", "due", anything else is the manual order.
QCoro::Task<QList<Todo>> openTodos(AppDb &db, std::optional<qint64> projectId = std::nullopt,
                                   QString sort = QStringLiteral("manual"));
QCoro::Task<QList<Todo>> completedTodos(AppDb &db, int limit = 200);
QCoro::Task<qint64> completedSince(AppDb &db, QDateTime time);
QCoro::Task<QList<Todo>> completedBetween(AppDb &db, QDateTime from, QDateTime to);
// Seven counts, six days ago first, today last.
QCoro::Task<QList<int>> completionsPerDay(AppDb &db);
QCoro::Task<QList<Todo>> doneTodosForProject(AppDb &db, qint64 projectId);
// Inserts or updates; answers the row's id.
// With `loaded` (the record as its editor opened it) only what the edit changed is written.
QCoro::Task<qint64> saveTodo(AppDb &db, Todo todo, std::optional<Todo> loaded = std::nullopt);
// The same for many to-dos (an import), all or none.
QCoro::Task<QList<qint64>> saveTodos(AppDb &db, QList<Todo> todos);
QCoro::Task<RemovedRows> deleteTodo(AppDb &db, qint64 id); // answered for the Undo
// Positions 0, 1, 2, ... in list order, in memory and in one transaction.
QCoro::Task<> reorderTodos(AppDb &db, QList<Todo> &todos);
// Marks every one of `ids` completed at `at` (a repeating one does not move on), in one
// transaction: all of them or none.
QCoro::Task<> completeTodos(AppDb &db, QList<qint64> ids, QDateTime at);

namespace detail {
// "SELECT <the record's columns> FROM todos", for reads of other to-dos than the open ones.
QString todoSelect();
// The open to-dos of the dashboard (or of a project, whose id is the first parameter) in
// `sort` order ("priority", "due", else the manual order); `narrowing`, when given, is one
// more condition they must meet.
QString openTodosQuery(bool forProject, const QString &sort, const QString &narrowing = {});
} // namespace detail
} // namespace ops

} // namespace vexo

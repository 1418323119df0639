// Reading and writing to-dos.
#pragma once

#include "core/records/todos.h"

#include <QList>
#include <qcoro/qcorotask.h>

namespace vexo {

class TodoOps {
public:
    // Open to-dos of a project, or without one the dashboard's list (no project, or pinned to
    // the dashboard). sort: "priority", "due", anything else is the manual order.
    QCoro::Task<QList<Todo>> openTodos(std::optional<qint64> projectId = std::nullopt,
                                       QString sort = QStringLiteral("manual"));
    QCoro::Task<QList<Todo>> completedTodos(int limit = 200);
    QCoro::Task<qint64> completedSince(QDateTime time);
    QCoro::Task<QList<Todo>> completedBetween(QDateTime from, QDateTime to);
    // Seven counts, six days ago first, today last.
    QCoro::Task<QList<int>> completionsPerDay();
    QCoro::Task<QList<Todo>> doneTodosForProject(qint64 projectId);
    // Inserts or updates; answers the row's id.
    QCoro::Task<qint64> saveTodo(Todo todo);
    QCoro::Task<> deleteTodo(qint64 id);
    // Positions 0, 1, 2, ... in list order, in memory and in one transaction.
    QCoro::Task<> reorderTodos(QList<Todo> &todos);
    // Marks every one of `ids` completed at `at` (a repeating one does not move on), in one
    // transaction: all of them or none.
    QCoro::Task<> completeTodos(QList<qint64> ids, QDateTime at);

    // "SELECT <the record's columns> FROM todos", for reads of other to-dos than the open ones.
    static QString todoSelect();
    // The open to-dos of the dashboard (or of a project, whose id is the first parameter) in
    // `sort` order ("priority", "due", else the manual order); `narrowing`, when given, is one
    // more condition they must meet.
    static QString openTodosQuery(bool forProject, const QString &sort, const QString &narrowing = {});
};

} // namespace vexo

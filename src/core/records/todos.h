// A to-do: the smallest unit of work, general or inside a project, with its repeat rule.
#pragma once

#include "core/clock.h"
#include "core/records/swatch.h"
#include "core/sqlite.h"

#include <QDateTime>
#include <QVariantMap>
#include <optional>

namespace vexo {

// Stored by ordinal (0..3), unlike every other enumeration.
enum class TodoPriority { none, low, medium, high };

Swatch todoPriorityColor(TodoPriority p);
TodoPriority todoPriorityFromOrdinal(qint64 ordinal); // outside 0..3 → none

struct Todo {
    Todo() = default;

    std::optional<qint64> id;
    QString title;
    std::optional<qint64> projectId;
    bool onDashboard = false;
    QString boardCol = QStringLiteral("backlog"); // lint: not a table (board column)
    TodoPriority priority = TodoPriority::none;
    qint64 sortOrder = 0;
    std::optional<QDateTime> dueAt;
    std::optional<QDateTime> completedAt;
    QDateTime createdAt = Clock::current();
    std::optional<qint64> buildId;
    QString recur; // "daily", "weekly:1,3,5", "monthly:15" or empty

    bool recurring() const { return !recur.isEmpty(); }
    bool overdue() const;
    QString recurLabel() const;

    // The next due moment after the calendar day of `from`; none when the rule yields nothing.
    std::optional<QDateTime> nextOccurrence(const QDateTime &from) const;
    // Marks the to-do done, or moves a repeating one to its next date (true). The caller saves.
    bool complete();

    QVariantMap toRow() const;
    static Todo fromRow(const Row &row);

private:
    // Reading a row takes the clock only when the stored stamp is missing: lists hold thousands.
    struct Unstamped {};
    explicit Todo(Unstamped) : createdAt() {}
};

} // namespace vexo

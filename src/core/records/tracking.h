// Personal tracking: habits and their kept days, the journal, goals with milestones, and the
// log of finished focus sessions.
#pragma once

#include "core/sqlite.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace vexo {

struct Habit {
    std::optional<qint64> id;
    QString name;
    QDateTime createdAt;
    QList<int> schedule; // weekdays 1 = Monday .. 7 = Sunday, no repeats; empty = every day

    explicit Habit(QString name = {}, std::optional<qint64> id = std::nullopt, std::optional<QDateTime> createdAt = {},
                   QList<int> schedule = {});
    bool appliesOn(const QDate &date) const;
    QVariantMap toRow() const;
    static Habit fromRow(const Row &r);
    // "1,3,5" → {1, 3, 5}; pieces that are not integers are dropped, repeats collapse.
    static QList<int> parseSchedule(const QString &text);
};

struct JournalEntry {
    std::optional<qint64> id;
    QString day; // YYYY-MM-DD; one entry per day
    int mood = 0;
    QString text;
    QString photoPath;
    QDateTime createdAt;

    explicit JournalEntry(QString day = {}, QString text = {});
    QVariantMap toRow() const;
    static JournalEntry fromRow(const Row &r);
};

struct Goal {
    static constexpr qint64 kDefaultColor = 0xFF9D4EDDLL;
    std::optional<qint64> id;
    QString title;
    QString why;
    QString period = QStringLiteral("year");   // or "quarter"
    int year = 0;                              // the constructor makes it the current year
    int quarter = 0;                           // 1..4 for a quarterly goal
    QString status = QStringLiteral("active"); // "done" once reached
    std::optional<qint64> projectId;
    std::optional<qint64> habitId;
    qint64 colorValue = kDefaultColor;
    int sortOrder = 0;
    QDateTime createdAt;
    std::optional<QDateTime> completedAt;

    explicit Goal(QString title = {}, std::optional<int> year = std::nullopt);
    bool done() const { return status == QLatin1String("done"); }
    // Local midnight at the start of the period's last day.
    QDateTime periodEnd() const;
    // Whole days from now to the period's end, truncated toward zero.
    int daysLeft() const;
    int daysLeftAt(const QDateTime &now) const;
    QVariantMap toRow() const;
    static Goal fromRow(const Row &r);
};

struct GoalMilestone {
    std::optional<qint64> id;
    qint64 goalId = 0;
    QString title;
    bool done = false;
    QString dueDate; // YYYY-MM-DD or empty
    int sortOrder = 0;

    QVariantMap toRow() const;
    static GoalMilestone fromRow(const Row &r);
};

// Milestones grouped by goal; goals keep the order of their first milestone.
struct MilestonesByGoal {
    QList<qint64> goalIds;
    QHash<qint64, QList<GoalMilestone>> lists;

    bool isEmpty() const { return goalIds.isEmpty(); }
    qsizetype size() const { return goalIds.size(); }
    bool contains(qint64 goalId) const { return lists.contains(goalId); }
    QList<GoalMilestone> value(qint64 goalId) const { return lists.value(goalId); }
};

struct FocusSession {
    std::optional<qint64> id;
    QDateTime startedAt;
    int minutes = 0;
    std::optional<qint64> projectId;
    std::optional<qint64> todoId;
    QString label;

    explicit FocusSession(int minutes = 0, std::optional<qint64> projectId = std::nullopt);
    QVariantMap toRow() const;
    static FocusSession fromRow(const Row &r);
};

} // namespace vexo

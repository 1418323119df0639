// The goals section's figures, without widgets: periods, automatic progress from a project's
// to-dos or a habit's check-ins, progress and percentage, and the groups by period.
#pragma once

#include "core/records/tracking.h"
#include "ui/kit/parted_loader.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vexo {

QDate goalPeriodStart(const Goal &g);
QDate goalPeriodEnd(const Goal &g); // the last day
// Check-ins per elapsed day of the period (today counted), clamped to 0 .. 1.
double goalHabitProgress(int checkins, const Goal &g, const QDateTime &now);
// Milestones first, then the automatic progress, then 1 for a done goal, else 0.
double goalProgress(const Goal &g, const QList<GoalMilestone> &milestones, std::optional<double> automatic);
int goalPercent(double progress); // rounded, halves up
// "Q2 2026" or "2026".
QString goalGroupLabel(const Goal &g);
// Labels in descending text order, each with its goals in load order.
QList<QPair<QString, QList<Goal>>> goalGroups(const QList<Goal> &goals, bool showClosed);

struct GoalsSnapshot {
    QList<Goal> goals;
    QHash<qint64, QList<GoalMilestone>> milestones;
    QList<QPair<qint64, QString>> projects; // in the store's order
    QList<QPair<qint64, QString>> habits;   // by id
    QHash<qint64, double> automatic;        // goal id → progress, only where one applies
    QString projectName(std::optional<qint64> id) const;
    QString habitName(std::optional<qint64> id) const;
};
using GoalsSnapshotPtr = std::shared_ptr<const GoalsSnapshot>;

// The section's loader (a habit goal's progress counts the days of its period up to today).
// After a write only the parts whose tables it touched are read again.
PartedLoader<GoalsSnapshotPtr> goalsLoader();

} // namespace vexo

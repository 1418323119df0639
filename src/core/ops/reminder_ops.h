// Reading and writing reminders.
#pragma once

#include "core/ops/removal_ops.h"
#include "core/records/reminders.h"

#include <QList>
#include <qcoro/qcorotask.h>

namespace vexo {

class AppDb;

namespace ops {

namespace detail {
// The reminders that belong to no project: none named, or one that no longer exists (a delete
// from before projects took their reminders with them), so that such a reminder can still be
// finished or deleted wherever general reminders are.
inline const QString kLooseReminder =
    QStringLiteral("(projectId IS NULL OR NOT EXISTS (SELECT 1 FROM projects p WHERE p.id = reminders.projectId))");
} // namespace detail

// By time. Open ones unless `all`; a project's, or without one only the general reminders.
QCoro::Task<QList<Reminder>> reminders(AppDb &db, bool all = false, std::optional<qint64> projectId = std::nullopt);
// Open, not yet notified and due at `now`.
QCoro::Task<QList<Reminder>> reminderssToFire(AppDb &db, QDateTime now);
// Inserts or updates; answers the row's id.
// With `loaded` (the record as its editor opened it) only what the edit changed is written.
QCoro::Task<qint64> saveReminder(AppDb &db, Reminder reminder, std::optional<Reminder> loaded = std::nullopt);
// Updates many stored reminders in one transaction, all or none: each with only what changed
// from its copy in `loaded` (the same reminders as read, in the same order). One that was
// deleted meanwhile is left out; answers how many were written.
QCoro::Task<int> saveReminders(AppDb &db, QList<Reminder> reminders, QList<Reminder> loaded);
QCoro::Task<RemovedRows> deleteReminder(AppDb &db, qint64 id); // answered for the Undo
} // namespace ops

} // namespace vexo

/*
 * Lists reminders, finds those due and saves them singly or in batches. The reads share one column
 * list and differ in their conditions. A batch is prepared as plain rows first, then written in
 * one transaction that passes over reminders deleted in the meantime.
 */
#include "core/ops/reminder_ops.h"

#include "core/app_db.h"
#include "core/iso_time.h"
#include "core/ops/record_ops.h"
#include "core/record_io.h"
#include "core/tables.h"

namespace vexo {

namespace {
using table::kReminders;
#define REMINDER_COLS "id, title, projectId, remindAt, notifiedAt, done, createdAt, repeat, interval, repeatUnit"
} // namespace

QCoro::Task<QList<Reminder>> ops::reminders(AppDb &db, bool all, std::optional<qint64> projectId)
{
    // The project condition is always added, so WHERE is never left empty. For open reminders of a
    // project it becomes "done = 0 AND projectId = ?".
    QStringList where;
    if (!all)
        where << QStringLiteral("done = 0");
    where << (projectId ? QStringLiteral("projectId = ?") : detail::kLooseReminder);
    const QString query = QStringLiteral("SELECT " REMINDER_COLS " FROM reminders WHERE %1 ORDER BY remindAt")
                              .arg(where.join(QStringLiteral(" AND ")));
    const QVariantList params = projectId ? QVariantList{*projectId} : QVariantList{};
    auto job = db.run([query, params](Sql &sql) {
        return queryRecords<Reminder>(sql, kReminders, query, params, &Reminder::fromRow);
    });
    co_return co_await job;
}

QCoro::Task<QList<Reminder>> ops::reminderssToFire(AppDb &db, QDateTime now)
{
    // The bound is text, so remindAt must be stored in localIso's form for the comparison to
    // follow time. A reminder due exactly now is included.
    const QString at = localIso(now);
    auto job = db.run([at](Sql &sql) {
        return queryRecords<Reminder>(
            sql, kReminders,
            QStringLiteral("SELECT " REMINDER_COLS " FROM reminders "
                           "WHERE done = 0 AND notifiedAt IS NULL AND remindAt <= ? ORDER BY remindAt"),
            {at}, &Reminder::fromRow);
    });
    co_return co_await job;
}

QCoro::Task<qint64> ops::saveReminder(AppDb &db, Reminder reminder, std::optional<Reminder> loaded)
{
    return ops::saveEdit(db, kReminders, std::move(reminder), std::move(loaded));
}

QCoro::Task<int> ops::saveReminders(AppDb &db, QList<Reminder> reminders, QList<Reminder> loaded)
{
    struct Edit {
        QVariantMap row;
        std::optional<qint64> id;
        std::optional<QVariantMap> before;
    };
    QList<Edit> edits;
    edits.reserve(reminders.size());
    for (qsizetype i = 0; i < reminders.size(); ++i) {
        const Reminder &r = reminders[i];
        // Pairs the lists by position, so callers must keep them in the same order. Where loaded
        // is shorter, or the ids differ, before stays empty and the row is written whole.
        edits.append({r.toRow(), r.id, loadedRow(r, i < loaded.size() ? std::optional(loaded[i]) : std::nullopt)});
    }
    if (edits.isEmpty())
        co_return 0;
    auto job = db.run([edits = std::move(edits)](Sql &sql) {
        int written = 0;
        Transaction tx(sql);
        for (const Edit &e : edits) {
            // Caught per row, so one deleted reminder doesn't stop the others: three edits with
            // one gone answer 2. Any other exception leaves the loop before the commit.
            try {
                saveEditedRow(sql, kReminders, e.row, e.id, e.before);
                ++written;
            } catch (const RecordGone &) {
                // deleted meanwhile: nothing to mark
            }
        }
        tx.commit();
        return written;
    });
    const int written = co_await job;
    co_return written;
}

QCoro::Task<RemovedRows> ops::deleteReminder(AppDb &db, qint64 id) { return ops::removeRecord(db, kReminders, id); }

} // namespace vexo

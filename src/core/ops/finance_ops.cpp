#include "core/ops/finance_ops.h"

#include "core/iso_time.h"
#include "core/ops/finance_month_ops.h"
#include "core/ops/record_ops.h"
#include "core/records/finance_rules.h"
#include "core/settings/finance_settings.h"
#include "core/settings/setting_store.h"
#include "core/store_changes.h"
#include "core/tables.h"

#include <QSet>

namespace vexo {

namespace {
const QString &kEntries = table::kFinEntries;
const QString &kProfiles = table::kFinProfiles;
using table::kDebts;
const QString &kSnapshots = table::kNetWorthSnapshots;
const QString &kSubs = table::kSubscriptions;

// Updates the month's row or inserts one; answers its id.
qint64 upsertSnapshotRow(Sql &sql, const QVariantMap &row, const QString &month)
{
    const auto found =
        sql.queryOne(QStringLiteral("SELECT id FROM net_worth_snapshots WHERE month = ? LIMIT 1"), {month});
    if (found) {
        const qint64 id = found->integer(u"id");
        saveRow(sql, kSnapshots, row, id);
        return id;
    }
    QVariantMap fresh = row;
    fresh.remove(QStringLiteral("id"));
    // Every device names a month's snapshot alike, so that sync merges them into one row.
    fresh.insert(QStringLiteral("uid"), QStringLiteral("nws:") + month);
    return sql.insert(kSnapshots, fresh);
}
} // namespace

QCoro::Task<QList<FinEntry>> ops::finEntries(AppDb &db)
{
    co_return co_await ops::listRecords<FinEntry>(db, kEntries,
                                                  QStringLiteral("SELECT * FROM fin_entries ORDER BY date DESC"));
}

QCoro::Task<int> ops::eachFinEntryOfProfile(AppDb &db, std::optional<qint64> profileId,
                                            std::function<void(const FinEntry &)> take)
{
    auto job = db.run([profileId, take = std::move(take)](Sql &sql) {
        int count = 0;
        eachRecord<FinEntry>(sql, kEntries,
                             QStringLiteral("SELECT * FROM fin_entries WHERE profileId IS ? ORDER BY date DESC"),
                             {profileId ? QVariant(*profileId) : QVariant()}, [&](const FinEntry &e) {
                                 take(e);
                                 ++count;
                                 return true;
                             });
        return count;
    });
    co_return co_await job;
}

namespace {
// Entries whose date is not in the stored moment shape (or missing): their moment is known only
// once read as a record, so range reads take them all and look.
const QString kOddDates = QStringLiteral("(length(date) IS NOT 23 AND length(date) IS NOT 26)");
} // namespace

QCoro::Task<QList<FinEntry>> ops::finEntriesBetween(AppDb &db, QDateTime from, QDateTime to)
{
    auto job = db.run([from, to](Sql &sql) {
        QList<FinEntry> out;
        const QString a = localIso(from), b = localIso(to);
        const QList<FinEntry> read = queryRecords<FinEntry>(
            sql, kEntries,
            // A union, not an OR: each part reads its own index. The second part leaves out what
            // the first read, so that nothing is read twice and no row needs comparing to drop one.
            QStringLiteral("SELECT * FROM fin_entries WHERE date >= ? AND date < ? UNION ALL "
                           "SELECT * FROM fin_entries WHERE ") +
                kOddDates + QStringLiteral(" AND NOT coalesce(date >= ? AND date < ?, 0) ORDER BY date DESC"),
            {a, b, a, b}, &FinEntry::fromRow);
        for (const FinEntry &e : read)
            if (e.date >= from && e.date < to)
                out << e;
        return out;
    });
    co_return co_await job;
}

QCoro::Task<QStringList> ops::expenseCategories(AppDb &db)
{
    auto job = db.run([](Sql &sql) {
        QStringList out;
        QSet<QString> seen;
        for (const Row &r : sql.query(QStringLiteral("SELECT category FROM fin_entries WHERE kind = 'Expense' "
                                                     "ORDER BY date DESC"))) {
            const QString c = r.text(u"category").trimmed();
            if (!c.isEmpty() && !seen.contains(c)) {
                seen.insert(c);
                out << c;
            }
        }
        return out;
    });
    co_return co_await job;
}

QCoro::Task<qint64> ops::saveFinEntry(AppDb &db, FinEntry entry, std::optional<FinEntry> loaded)
{
    return ops::saveEdit(db, kEntries, std::move(entry), std::move(loaded));
}

QCoro::Task<RemovedRows> ops::deleteFinEntry(AppDb &db, qint64 id) { return ops::removeRecord(db, kEntries, id); }

QCoro::Task<QList<FinProfile>> ops::finProfiles(AppDb &db)
{
    co_return co_await ops::listRecords<FinProfile>(
        db, kProfiles, QStringLiteral("SELECT * FROM fin_profiles ORDER BY sortOrder, id"));
}

QCoro::Task<qint64> ops::saveFinProfile(AppDb &db, FinProfile profile, bool select, std::optional<FinProfile> loaded)
{
    if (!select)
        co_return co_await ops::saveEdit(db, kProfiles, std::move(profile), std::move(loaded));
    auto job = db.run([row = profile.toRow(), id = profile.id, before = loadedRow(profile, loaded)](Sql &sql) {
        Transaction tx(sql);
        const qint64 saved = saveEditedRow(sql, kProfiles, row, id, before);
        settings::set(sql, fin::kProfile, QString::number(saved));
        tx.commit();
        return saved;
    });
    co_return co_await job;
}

QCoro::Task<> ops::deleteFinProfile(AppDb &db, qint64 id, bool deselect)
{
    auto job = db.run([id, deselect](Sql &sql) {
        Transaction tx(sql);
        sql.exec(QStringLiteral("UPDATE fin_entries SET profileId = NULL WHERE profileId = ?"), {id});
        sql.exec(QStringLiteral("DELETE FROM fin_profiles WHERE id = ?"), {id});
        if (deselect)
            settings::set(sql, fin::kProfile, QString());
        tx.commit();
    });
    co_await job;
}

QCoro::Task<QList<DebtItem>> ops::debts(AppDb &db)
{
    co_return co_await ops::listRecords<DebtItem>(db, kDebts,
                                                  QStringLiteral("SELECT * FROM debts ORDER BY remaining DESC"));
}

QCoro::Task<qint64> ops::saveDebt(AppDb &db, DebtItem debt, std::optional<DebtItem> loaded)
{
    return ops::saveEdit(db, kDebts, std::move(debt), std::move(loaded));
}

QCoro::Task<RemovedRows> ops::deleteDebt(AppDb &db, qint64 id) { return ops::removeRecord(db, kDebts, id); }

QCoro::Task<QList<NetWorthSnapshot>> ops::netWorthSnapshots(AppDb &db)
{
    co_return co_await ops::listRecords<NetWorthSnapshot>(
        db, kSnapshots, QStringLiteral("SELECT * FROM net_worth_snapshots ORDER BY month"));
}

// Not saveRecord: the row is found by its month rather than its id, a new one carries the
// month's shared uid, and no counter advances.
QCoro::Task<qint64> ops::upsertNetWorthSnapshot(AppDb &db, NetWorthSnapshot snapshot)
{
    auto job = db.run([row = snapshot.toRow(), month = snapshot.month](Sql &sql) -> qint64 {
        // Written by the finances view while it loads: a notice now would make it load again, so
        // the row is announced with the next write.
        holdNotice();
        return upsertSnapshotRow(sql, row, month);
    });
    co_return co_await job;
}

QCoro::Task<ops::SnapshotRefresh> ops::refreshNetWorthSnapshot(AppDb &db, NetWorthSnapshot snapshot)
{
    auto job = db.run([snapshot](Sql &sql) {
        SnapshotRefresh out;
        const auto found =
            sql.queryOne(QStringLiteral("SELECT * FROM net_worth_snapshots WHERE month = ? LIMIT 1"), {snapshot.month});
        if (!found || !sameSnapshotFigures(NetWorthSnapshot::fromRow(*found), snapshot)) {
            NetWorthSnapshot row = snapshot;
            row.id.reset();
            upsertSnapshotRow(sql, row.toRow(), snapshot.month);
            holdNotice(); // as upsertNetWorthSnapshot: the view that writes it is loading
            out.wrote = true;
        }
        out.snapshots = queryRecords<NetWorthSnapshot>(
            sql, kSnapshots, QStringLiteral("SELECT * FROM net_worth_snapshots ORDER BY month"), {},
            &NetWorthSnapshot::fromRow);
        return out;
    });
    co_return co_await job;
}

QCoro::Task<int> ops::materializeRecurring(AppDb &db, QDateTime now)
{
    const QDate first(now.date().year(), now.date().month(), 1);
    const QString from = localIso(QDateTime(first, QTime(0, 0)));
    const QString to = localIso(QDateTime(first.addMonths(1), QTime(0, 0)));
    auto job = db.run([now, from, to](Sql &sql) -> int {
        Transaction tx(sql);
        // The templates, newest first.
        QList<FinEntry> entries = queryRecords<FinEntry>(
            sql, kEntries, QStringLiteral("SELECT * FROM fin_entries WHERE recurring = 1 ORDER BY date DESC"), {},
            &FinEntry::fromRow);
        if (entries.isEmpty()) {
            tx.commit();
            return 0;
        }
        // Of the month's other entries (a moment stored in another shape is read too) only one
        // titled as a template can hold its copy back: the titles are looked at first, and only
        // those rows read whole. A month holds thousands of entries and a few templates.
        QSet<QString> titles;
        QSet<qint64> read;
        for (const FinEntry &e : std::as_const(entries)) {
            titles.insert(e.title.toLower());
            if (e.id)
                read.insert(*e.id);
        }
        QList<qint64> held;
        for (const Row &r : sql.query(QStringLiteral("SELECT id, title FROM fin_entries WHERE date >= ? AND date < ? "
                                                     "UNION ALL SELECT id, title FROM fin_entries WHERE ") +
                                          kOddDates,
                                      {from, to})) {
            const qint64 id = r.integer(u"id");
            if (titles.contains(r.text(u"title").toLower()) && !read.contains(id)) {
                read.insert(id);
                held << id;
            }
        }
        for (const qint64 id : std::as_const(held))
            entries << queryRecords<FinEntry>(sql, kEntries, QStringLiteral("SELECT * FROM fin_entries WHERE id = ?"),
                                              {id}, &FinEntry::fromRow);
        const QList<FinEntry> copies = recurringCopies(entries, now);
        for (const FinEntry &c : copies)
            saveRow(sql, kEntries, c.toRow(), std::nullopt);
        tx.commit();
        return int(copies.size());
    });
    co_return co_await job;
}

QCoro::Task<QList<Subscription>> ops::subscriptions(AppDb &db)
{
    auto job = db.run([](Sql &sql) {
        // Many subscriptions start on the same day: each stored moment is parsed once per read.
        Subscription::Moments moments;
        return queryRecords<Subscription>(
            sql, kSubs, QStringLiteral("SELECT * FROM subscriptions ORDER BY name COLLATE NOCASE"), {},
            [&moments](const Row &r) { return Subscription::fromRowWith(r, moments); });
    });
    co_return co_await job;
}

QCoro::Task<qint64> ops::saveSubscription(AppDb &db, Subscription subscription, std::optional<Subscription> loaded)
{
    return ops::saveEdit(db, kSubs, std::move(subscription), std::move(loaded));
}

QCoro::Task<RemovedRows> ops::deleteSubscription(AppDb &db, qint64 id) { return ops::removeRecord(db, kSubs, id); }

} // namespace vexo

#include "core/ops/finance_ops.h"

#include "core/ops/record_ops.h"

namespace vexo {

namespace {
const QString kEntries = QStringLiteral("fin_entries");
const QString kProfiles = QStringLiteral("fin_profiles");
const QString kDebts = QStringLiteral("debts");
const QString kSnapshots = QStringLiteral("net_worth_snapshots");
const QString kSubs = QStringLiteral("subscriptions");
} // namespace

QCoro::Task<QList<FinEntry>> FinanceOps::finEntries()
{
    AppDb &db = static_cast<AppDb &>(*this);
    co_return co_await ops::listRecords<FinEntry>(db, kEntries,
                                                  QStringLiteral("SELECT * FROM fin_entries ORDER BY date DESC"));
}

QCoro::Task<> FinanceOps::saveFinEntry(FinEntry &entry)
{
    AppDb &db = static_cast<AppDb &>(*this);
    co_await ops::saveRecord(db, kEntries, entry);
}

QCoro::Task<> FinanceOps::deleteFinEntry(qint64 id)
{
    AppDb &db = static_cast<AppDb &>(*this);
    co_await ops::deleteById(db, kEntries, id);
}

QCoro::Task<QList<FinProfile>> FinanceOps::finProfiles()
{
    AppDb &db = static_cast<AppDb &>(*this);
    co_return co_await ops::listRecords<FinProfile>(
        db, kProfiles, QStringLiteral("SELECT * FROM fin_profiles ORDER BY sortOrder, id"));
}

QCoro::Task<> FinanceOps::saveFinProfile(FinProfile &profile)
{
    AppDb &db = static_cast<AppDb &>(*this);
    co_await ops::saveRecord(db, kProfiles, profile);
}

QCoro::Task<> FinanceOps::deleteFinProfile(qint64 id)
{
    AppDb &db = static_cast<AppDb &>(*this);
    auto job = db.run([id](Sql &sql) {
        Transaction tx(sql);
        sql.exec(QStringLiteral("UPDATE fin_entries SET profileId = NULL WHERE profileId = ?"), {id});
        sql.exec(QStringLiteral("DELETE FROM fin_profiles WHERE id = ?"), {id});
        tx.commit();
    });
    co_await job;
    db._bump();
}

QCoro::Task<QList<DebtItem>> FinanceOps::debts()
{
    AppDb &db = static_cast<AppDb &>(*this);
    co_return co_await ops::listRecords<DebtItem>(db, kDebts,
                                                  QStringLiteral("SELECT * FROM debts ORDER BY remaining DESC"));
}

QCoro::Task<> FinanceOps::saveDebt(DebtItem &debt)
{
    AppDb &db = static_cast<AppDb &>(*this);
    co_await ops::saveRecord(db, kDebts, debt);
}

QCoro::Task<> FinanceOps::deleteDebt(qint64 id)
{
    AppDb &db = static_cast<AppDb &>(*this);
    co_await ops::deleteById(db, kDebts, id);
}

QCoro::Task<QList<NetWorthSnapshot>> FinanceOps::netWorthSnapshots()
{
    AppDb &db = static_cast<AppDb &>(*this);
    co_return co_await ops::listRecords<NetWorthSnapshot>(
        db, kSnapshots, QStringLiteral("SELECT * FROM net_worth_snapshots ORDER BY month"));
}

QCoro::Task<> FinanceOps::upsertNetWorthSnapshot(NetWorthSnapshot &snapshot)
{
    AppDb &db = static_cast<AppDb &>(*this);
    auto job = db.run([row = snapshot.toRow(), month = snapshot.month](Sql &sql) -> qint64 {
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
    });
    snapshot.id = co_await job;
    // Written by the finances view while it loads; raising a counter would make it reload again.
}

QCoro::Task<QList<Subscription>> FinanceOps::subscriptions()
{
    AppDb &db = static_cast<AppDb &>(*this);
    co_return co_await ops::listRecords<Subscription>(
        db, kSubs, QStringLiteral("SELECT * FROM subscriptions ORDER BY name COLLATE NOCASE"));
}

QCoro::Task<> FinanceOps::saveSubscription(Subscription &subscription)
{
    AppDb &db = static_cast<AppDb &>(*this);
    co_await ops::saveRecord(db, kSubs, subscription);
}

QCoro::Task<> FinanceOps::deleteSubscription(qint64 id)
{
    AppDb &db = static_cast<AppDb &>(*this);
    co_await ops::deleteById(db, kSubs, id);
}

} // namespace vexo

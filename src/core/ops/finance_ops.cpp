#include "core/ops/finance_ops.h"

#include "core/cents.h"
#include "core/iso_time.h"
#include "core/ops/finance_month_ops.h"
#include "core/ops/record_ops.h"
#include "core/records/finance_rules.h"
#include "core/records/moment_cols.h"

namespace vexo {

namespace {
const QString kEntries = QStringLiteral("fin_entries");
const QString kProfiles = QStringLiteral("fin_profiles");
const QString kDebts = QStringLiteral("debts");
const QString kSnapshots = QStringLiteral("net_worth_snapshots");
const QString kSubs = QStringLiteral("subscriptions");

// Rows whose every column FinEntry::fromRow reads as it stands, dated in the stored form with a
// real date and time ("+0 seconds" makes SQLite carry a 30 February or a 24th hour over, so such
// a text does not read back the same). For these the queries below judge book, month and order by
// the stored values; any other row (imported text, another form of moment) is read whole and
// judged by the same rules in C++, so the narrowing never changes what a reader sees.
const QString kPlainEntry =
    QStringLiteral("(typeof(title) = 'text' AND typeof(kind) = 'text' AND typeof(category) = 'text'"
                   " AND (profileId IS NULL OR typeof(profileId) = 'integer') AND is_stored_moment(date)"
                   " AND substr(date, 1, 4) <> '0000'"
                   " AND datetime(substr(date, 1, 19), '+0 seconds') IS replace(substr(date, 1, 19), 'T', ' '))");

bool inMonth(const FinEntry &e, const QDate &month)
{
    const QDate d = e.date.date();
    return d.year() == month.year() && d.month() == month.month();
}

// The entries `narrowing` (SQL over plain rows, with `params`) selects, and the other rows that
// `keep` accepts; `keep` must accept every plain row that `narrowing` selects. Newest first.
QList<FinEntry> entriesWhere(Sql &sql, const QString &narrowing, const QVariantList &params,
                             const std::function<bool(const FinEntry &)> &keep)
{
    QList<FinEntry> rows = queryRecords<FinEntry>(
        sql, kEntries,
        QStringLiteral("SELECT * FROM fin_entries WHERE (%1) OR NOT %2 ORDER BY date DESC").arg(narrowing, kPlainEntry),
        params, &FinEntry::fromRow);
    rows.removeIf([&keep](const FinEntry &e) { return !keep(e); });
    return rows;
}

// The bounds of the month of `month` as stored text: its first day and the next month's.
QVariantList monthBounds(const QDate &month)
{
    const QDate first(month.year(), month.month(), 1);
    return {dayKey(first), dayKey(first.addMonths(1))};
}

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

QCoro::Task<QList<FinEntry>> FinanceOps::finEntries()
{
    AppDb &db = static_cast<AppDb &>(*this);
    co_return co_await ops::listRecords<FinEntry>(db, kEntries,
                                                  QStringLiteral("SELECT * FROM fin_entries ORDER BY date DESC"));
}

QList<FinMonthSum> finMonthSumsOf(const QList<FinEntry> &entries)
{
    QList<FinMonthSum> out;
    out.reserve(entries.size());
    for (const FinEntry &e : entries) {
        const QDate d = e.date.date();
        out << FinMonthSum{e.profileId, QDate(d.year(), d.month(), 1), e.kind, e.category, toCents(e.amount)};
    }
    return out;
}

QCoro::Task<QList<FinEntry>> ops::finEntriesOfMonth(AppDb &db, QDate month)
{
    auto job = db.run([month](Sql &sql) {
        return entriesWhere(sql, QStringLiteral("date >= ? AND date < ?"), monthBounds(month),
                            [&month](const FinEntry &e) { return inMonth(e, month); });
    });
    co_return co_await job;
}

QCoro::Task<QList<FinEntry>> ops::finEntriesOfBook(AppDb &db, std::optional<qint64> profileId,
                                                   std::optional<QDate> month)
{
    auto job = db.run([profileId, month](Sql &sql) {
        QString narrowing = QStringLiteral("profileId IS ?");
        QVariantList params{optIdValue(profileId)};
        if (month) {
            narrowing += QStringLiteral(" AND date >= ? AND date < ?");
            params << monthBounds(*month);
        }
        return entriesWhere(sql, narrowing, params, [&](const FinEntry &e) {
            return e.profileId == profileId && (!month || inMonth(e, *month));
        });
    });
    co_return co_await job;
}

QCoro::Task<QList<FinMonthSum>> ops::finMonthSums(AppDb &db)
{
    auto job = db.run([](Sql &sql) {
        QList<FinMonthSum> out;
        const QString grouped =
            QStringLiteral("SELECT profileId, substr(date, 1, 7) AS month, kind, category, SUM(to_cents(amount)) AS "
                           "cents FROM fin_entries WHERE %1 GROUP BY profileId, month, kind, category")
                .arg(kPlainEntry);
        for (const Row &r : sql.query(grouped)) {
            const QString month = r.text(u"month");
            out << FinMonthSum{r.optInteger(u"profileId"), QDate(month.left(4).toInt(), month.mid(5, 2).toInt(), 1),
                               r.text(u"kind"), r.text(u"category"), r.integer(u"cents")};
        }
        out << finMonthSumsOf(
            queryRecords<FinEntry>(sql, kEntries, QStringLiteral("SELECT * FROM fin_entries WHERE NOT ") + kPlainEntry,
                                   {}, &FinEntry::fromRow));
        return out;
    });
    co_return co_await job;
}

QCoro::Task<QMap<QString, qint64>> ops::finCentsByKindSince(AppDb &db, QDateTime since)
{
    auto job = db.run([since](Sql &sql) {
        QMap<QString, qint64> out;
        const QString grouped = QStringLiteral("SELECT kind, SUM(to_cents(amount)) AS cents FROM fin_entries "
                                               "WHERE %1 AND date >= ? GROUP BY kind")
                                    .arg(kPlainEntry);
        for (const Row &r : sql.query(grouped, {localIso(since)}))
            out[r.text(u"kind")] += r.integer(u"cents");
        const QList<FinEntry> others =
            queryRecords<FinEntry>(sql, kEntries, QStringLiteral("SELECT * FROM fin_entries WHERE NOT ") + kPlainEntry,
                                   {}, &FinEntry::fromRow);
        for (const FinEntry &e : others)
            if (e.date >= since)
                out[e.kind] += toCents(e.amount);
        return out;
    });
    co_return co_await job;
}

QCoro::Task<qint64> FinanceOps::saveFinEntry(FinEntry entry)
{
    return ops::saveRecord(static_cast<AppDb &>(*this), kEntries, std::move(entry));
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

QCoro::Task<qint64> FinanceOps::saveFinProfile(FinProfile profile)
{
    return ops::saveRecord(static_cast<AppDb &>(*this), kProfiles, std::move(profile));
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

QCoro::Task<qint64> FinanceOps::saveDebt(DebtItem debt)
{
    return ops::saveRecord(static_cast<AppDb &>(*this), kDebts, std::move(debt));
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

// Not saveRecord: the row is found by its month rather than its id, a new one carries the
// month's shared uid, and no counter advances.
QCoro::Task<qint64> FinanceOps::upsertNetWorthSnapshot(NetWorthSnapshot snapshot)
{
    AppDb &db = static_cast<AppDb &>(*this);
    auto job = db.run([row = snapshot.toRow(), month = snapshot.month](Sql &sql) -> qint64 {
        return upsertSnapshotRow(sql, row, month);
    });
    co_return co_await job;
    // Written by the finances view while it loads; raising a counter would make it reload again.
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
            out.wrote = true;
        }
        out.snapshots = queryRecords<NetWorthSnapshot>(
            sql, kSnapshots, QStringLiteral("SELECT * FROM net_worth_snapshots ORDER BY month"), {},
            &NetWorthSnapshot::fromRow);
        return out;
    });
    co_return co_await job;
    // Like upsertNetWorthSnapshot, advances no counter: the view that writes it is loading.
}

QCoro::Task<int> ops::materializeRecurring(AppDb &db, QDateTime now)
{
    const QDate first(now.date().year(), now.date().month(), 1);
    const QString from = localIso(QDateTime(first, QTime(0, 0)));
    const QString to = localIso(QDateTime(first.addMonths(1), QTime(0, 0)));
    auto job = db.run([now, from, to](Sql &sql) -> int {
        Transaction tx(sql);
        // Templates and the entries of the month; a moment stored in another shape is read too.
        const QList<FinEntry> entries = queryRecords<FinEntry>(
            sql, kEntries,
            QStringLiteral("SELECT * FROM fin_entries WHERE recurring = 1 OR (date >= ? AND date < ?) "
                           "OR length(date) NOT IN (23, 26) ORDER BY date DESC"),
            {from, to}, &FinEntry::fromRow);
        const QList<FinEntry> copies = recurringCopies(entries, now);
        for (const FinEntry &c : copies)
            saveRow(sql, kEntries, c.toRow(), std::nullopt);
        tx.commit();
        return int(copies.size());
    });
    const int saved = co_await job;
    if (saved > 0)
        db._bump();
    co_return saved;
}

QCoro::Task<QList<Subscription>> FinanceOps::subscriptions()
{
    AppDb &db = static_cast<AppDb &>(*this);
    co_return co_await ops::listRecords<Subscription>(
        db, kSubs, QStringLiteral("SELECT * FROM subscriptions ORDER BY name COLLATE NOCASE"));
}

QCoro::Task<qint64> FinanceOps::saveSubscription(Subscription subscription)
{
    return ops::saveRecord(static_cast<AppDb &>(*this), kSubs, std::move(subscription));
}

QCoro::Task<> FinanceOps::deleteSubscription(qint64 id)
{
    AppDb &db = static_cast<AppDb &>(*this);
    co_await ops::deleteById(db, kSubs, id);
}

} // namespace vexo

// The one reader of money figures: whole cents, each kind apart, and entries whose moment another
// program stored in another shape counted in their own month.
#include "core/ops/fin_sums.h"
#include "core/ops/finance_ops.h"
#include "support/test_env.h"

using namespace vexo;

namespace {

QDateTime at(int y, int m, int d, int h = 12) { return QDateTime(QDate(y, m, d), QTime(h, 0)); }

class FinSums : public test::StoreTest {
protected:
    qint64 add(const char *kind, double amount, const QDateTime &date, const QString &category = {},
               std::optional<qint64> profile = {})
    {
        FinEntry e;
        e.title = QString::fromLatin1(kind);
        e.kind = QString::fromLatin1(kind);
        e.amount = amount;
        e.date = date;
        e.category = category;
        e.profileId = profile;
        return blockOn(ops::saveFinEntry(store(), e));
    }
    void storeDate(qint64 id, const QString &text)
    {
        store().runBlocking([&](Sql &sql) {
            sql.exec(QStringLiteral("UPDATE fin_entries SET date = ? WHERE id = ?"), {text, id});
        });
    }
    QList<FinSum> read(const FinSumsQuery &q) { return blockOn(ops::finSums(store(), q)); }
};

TEST_F(FinSums, AddsWholeCentsByKindAndReadsOddDatesInTheirMonth)
{
    fixClock(at(2026, 5, 14));
    add("Income", 0.10, at(2026, 5, 2));
    add("Income", 0.20, at(2026, 5, 3));
    add("Expense", 0.30, at(2026, 5, 4), QStringLiteral(" Food "));
    add("Investment", 100, at(2026, 5, 5));
    add("Gift", 7.5, at(2026, 5, 6)); // a kind from elsewhere
    add("Expense", 999, at(2026, 4, 30, 23));
    storeDate(add("Expense", 12.5, at(2026, 1, 1), QStringLiteral("Food")), QStringLiteral("2026-05-20T09:30:00"));
    storeDate(add("Income", 12.5, at(2026, 1, 1)), QStringLiteral("2026-05-21"));
    storeDate(add("Expense", 3, at(2026, 1, 1)), QStringLiteral("2026-04-21"));

    const FinCents may = finTotal(read({at(2026, 5, 1, 0), at(2026, 6, 1, 0)}));
    EXPECT_EQ(may.income, 30 + 1250);
    EXPECT_EQ(may.expense, 30 + 1250);
    EXPECT_EQ(may.net(), 0);
    EXPECT_EQ(may.invested, 10000);
    EXPECT_EQ(may.other, 750);
    EXPECT_EQ(may.outgoing(), 1280 + 10000 + 750);
    EXPECT_EQ(may.flows, 5);

    // By category, trimmed: the expense typed " Food " and the odd-dated "Food" are one row.
    QMap<QString, qint64> spend;
    for (const FinSum &s : read({at(2026, 5, 1, 0), at(2026, 6, 1, 0), false, false, true}))
        spend[s.category] += s.cents.expense;
    EXPECT_EQ(spend.value(QStringLiteral("Food")), 30 + 1250);

    // By month, with no end: April's two expenses and May's.
    QMap<int, qint64> perMonth;
    for (const FinSum &s : read({at(2026, 4, 1, 0), QDateTime(), false, true}))
        perMonth[s.month] += s.cents.expense;
    EXPECT_EQ(perMonth, (QMap<int, qint64>{{4, 99900 + 300}, {5, 1280}}));

    // The same sums of the entries as records.
    const QList<FinEntry> all = blockOn(ops::finEntries(store()));
    EXPECT_EQ(finTotal(finSumsOf(all, {at(2026, 5, 1, 0), at(2026, 6, 1, 0)})), may);
}

TEST_F(FinSums, KeepsTheBooksApart)
{
    add("Income", 50, at(2026, 5, 2), {}, 7);
    add("Income", 20, at(2026, 5, 2));
    const QList<FinSum> rows = read({at(2026, 5, 1, 0), at(2026, 6, 1, 0), true});
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].profileId, std::nullopt);
    EXPECT_EQ(rows[0].cents.income, 2000);
    EXPECT_EQ(rows[1].profileId, 7);
    EXPECT_EQ(rows[1].cents.income, 5000);
}

// Sums by month walk their own index with extra bounds on the month: whatever the query, they are
// the sums the same entries make as records (books merged unless split, a missing kind counted
// as income, odd dates in their month, open ends, a year's turn).
TEST_F(FinSums, ByMonthTheStoreAddsAsTheRecordsDo)
{
    add("Income", 10.25, at(2025, 12, 31, 23), {}, 3);
    add("Expense", 4.5, at(2026, 1, 1, 0));
    add("Expense", 7, at(2026, 1, 15), QStringLiteral("Food"), 3);
    add("Investment", 100, at(2026, 2, 28, 23));
    add("Income", 0.1, at(2026, 3, 1, 0), {}, 5);
    add("Gift", 2, at(2026, 3, 9));
    const qint64 noKind = add("Income", 30, at(2026, 2, 3));
    const qint64 odd = add("Expense", 12.5, at(2020, 1, 1), {}, 3);
    store().runBlocking([&](Sql &sql) {
        sql.exec(QStringLiteral("UPDATE fin_entries SET kind = NULL WHERE id = ?"), {noKind});
        sql.exec(QStringLiteral("UPDATE fin_entries SET date = '2026-01-20' WHERE id = ?"), {odd});
    });
    const QList<FinEntry> all = blockOn(ops::finEntries(store()));
    auto keyed = [](const QList<FinSum> &sums) {
        QMap<QString, FinCents> out;
        for (const FinSum &s : sums)
            out[QStringLiteral("%1/%2-%3").arg(s.profileId.value_or(-1)).arg(s.year).arg(s.month)] += s.cents;
        return out;
    };
    const QList<FinSumsQuery> queries{{at(2025, 12, 1, 0), at(2026, 4, 1, 0), true, true},
                                      {at(2025, 12, 1, 0), at(2026, 4, 1, 0), false, true},
                                      {at(2026, 1, 1, 0), at(2026, 3, 1, 0), true, true},
                                      {at(2026, 1, 15, 12), at(2026, 3, 1, 0), false, true},
                                      {QDateTime(), at(2026, 2, 1, 0), true, true},
                                      {at(2026, 2, 1, 0), QDateTime(), false, true},
                                      {QDateTime(), QDateTime(), true, true}};
    for (const FinSumsQuery &q : queries) {
        const QString name = q.from.toString(Qt::ISODate) + QStringLiteral("..") + q.to.toString(Qt::ISODate) +
                             (q.byProfile ? QStringLiteral(" by book") : QString());
        EXPECT_EQ(keyed(read(q)), keyed(finSumsOf(all, q))) << name.toStdString();
    }
    // Without books asked for, one row per month.
    EXPECT_EQ(read({at(2026, 1, 1, 0), at(2026, 2, 1, 0), false, true}).size(), 1);
}

} // namespace

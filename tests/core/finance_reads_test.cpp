// The narrow reads of finance entries (a month, a book, the sums per month, the amounts since a
// moment) give what reading every entry and applying the records' own rules gives, for rows in
// the stored form and for rows other programs or older versions left in another.
#include "core/cents.h"
#include "core/iso_time.h"
#include "core/ops/finance_month_ops.h"
#include "core/records/finance_rules.h"
#include "support/test_env.h"

#include <QMap>
#include <tuple>

using namespace vexo;

namespace {

QDateTime at(int y, int m, int d, int h = 12) { return QDateTime(QDate(y, m, d), QTime(h, 0)); }

using SumKey = std::tuple<std::optional<qint64>, QDate, QString, QString>;
// Adds up the parts that share book, month, kind and category, so two lists compare equal whatever
// their order and however finely they are split. An empty profileId is a key of its own, which
// keeps entries without a book apart from the shop's.
QMap<SumKey, qint64> grouped(const QList<FinMonthSum> &sums)
{
    QMap<SumKey, qint64> out;
    for (const FinMonthSum &s : sums)
        out[{s.profileId, s.month, s.kind, s.category}] += s.cents;
    return out;
}

// Keeps the order of the read, so comparing two lists also catches a wrong order or an entry
// returned twice. A missing id shows as -1.
QList<qint64> idsOf(const QList<FinEntry> &entries)
{
    QList<qint64> out;
    for (const FinEntry &e : entries)
        out << e.id.value_or(-1);
    return out;
}

// One row written as another program might have: the values of its columns, as SQL literals.
struct OddRow {
    // Becomes the end of the test's name, so it has to be unique and made of letters and digits.
    const char *name;
    // Text brings its own single quotes: '1' is text, 1.0 a real number and NULL no value at all.
    const char *title, *kind, *category, *amount, *date, *profileId;
};

// Lays down the same entries before each case; the test then adds its one odd row. Expectations
// are worked out from all() rather than written as figures, so both sides read the same rows by
// different routes.
class FinanceReads : public test::StoreTest, public ::testing::WithParamInterface<OddRow> {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        fixClock(at(2026, 5, 14));
        FinProfile p{std::nullopt, QStringLiteral("Shop")};
        // Kept because the book reads select by this id. Entries saved without a profile make up
        // the other book.
        m_shop = *(p.id = blockOn(store().saveFinProfile(p)));
        // Entries in the stored form: both books, around the month's edges, cents that only add
        // up exactly when added as cents, and a moment with six fraction digits.
        add(QStringLiteral("Income"), QStringLiteral(""), 0.1, at(2026, 5, 2));
        add(QStringLiteral("Income"), QStringLiteral(""), 0.2, at(2026, 5, 3));
        // Three edges in one entry: 12.345 has a fraction of a cent, so rounding must match
        // toCents; the trailing space keeps this category apart from "Food" in grouped(); and
        // midnight on the 11th is exactly the moment the since-read starts from.
        add(QStringLiteral("Expense"), QStringLiteral("Food "), 12.345, at(2026, 5, 11, 0));
        add(QStringLiteral("Expense"), QStringLiteral("Food"), 3,
            QDateTime(QDate(2026, 5, 31), QTime(23, 59, 59, 999)));
        // One millisecond after the entry before it, and already June: the end of a month is
        // exclusive.
        add(QStringLiteral("Expense"), QStringLiteral("Food"), 4, at(2026, 6, 1, 0));
        add(QStringLiteral("Expense"), QStringLiteral("Rent"), 900, at(2026, 4, 30, 23));
        add(QStringLiteral("Investment"), QStringLiteral(""), 50, at(2026, 5, 9), m_shop);
        // May of the year before, to catch a read that compares the month's number without its
        // year.
        add(QStringLiteral("Income"), QStringLiteral(""), 70, at(2025, 5, 9), m_shop);
        // Goes in by SQL because QDateTime holds milliseconds only, so add() could not produce the
        // six digits.
        sql([](Sql &s) {
            s.exec(QStringLiteral("INSERT INTO fin_entries (title, kind, category, amount, date) "
                                  "VALUES ('Micro', 'Expense', 'Food', 1.5, '2026-05-10T08:00:00.000123')"));
        });
    }
    void add(const QString &kind, const QString &category, double amount, const QDateTime &date,
             std::optional<qint64> profile = {})
    {
        FinEntry e;
        e.title = kind + QLatin1Char(' ') + localIso(date);
        e.kind = kind;
        e.category = category;
        e.amount = amount;
        e.date = date;
        e.profileId = profile;
        blockOn(store().saveFinEntry(e));
    }
    // Every entry as the records read them: what the narrow reads must agree with.
    QList<FinEntry> all() { return blockOn(store().finEntries()); }
    // Applies a rule to the full read and keeps its order, which idsOf() then compares.
    QList<FinEntry> allWhere(const std::function<bool(const FinEntry &)> &keep)
    {
        QList<FinEntry> out = all();
        out.removeIf([&](const FinEntry &e) { return !keep(e); });
        return out;
    }

    qint64 m_shop = 0;
};

TEST_P(FinanceReads, NarrowReadsAgreeWithReadingEveryEntry)
{
    const OddRow r = GetParam();
    sql([&r](Sql &s) {
        // The values are pasted in as literals rather than bound, so each case picks the type it
        // hands over. Passing all six to one arg() call fills the markers in a single pass, and a
        // percent sign inside a value is not taken for another marker.
        s.exec(QStringLiteral("INSERT INTO fin_entries (title, kind, category, amount, date, profileId) "
                              "VALUES (%1, %2, %3, %4, %5, %6)")
                   .arg(QString::fromUtf8(r.title), QString::fromUtf8(r.kind), QString::fromUtf8(r.category),
                        QString::fromUtf8(r.amount), QString::fromUtf8(r.date), QString::fromUtf8(r.profileId)));
    });

    // The neighbouring months are read as well, so a row near an edge, such as SpaceForT at 23:00
    // on 30 April, has to turn up in the same month as in the full read and in no other.
    for (const QDate &month : {QDate(2026, 5, 1), QDate(2026, 4, 1), QDate(2026, 6, 1), QDate(2025, 5, 1)}) {
        const auto inMonth = [&month](const FinEntry &e) { return sameMonth(e.date, QDateTime(month, QTime(0, 0))); };
        EXPECT_EQ(idsOf(blockOn(ops::finEntriesOfMonth(store(), month))), idsOf(allWhere(inMonth)))
            << qPrintable(month.toString());
        // An empty book means entries without a profile, not entries of every book: the filter's
        // == holds for nullopt only when the entry has none.
        for (const std::optional<qint64> book : {std::optional<qint64>(), std::optional<qint64>(m_shop)}) {
            EXPECT_EQ(idsOf(blockOn(ops::finEntriesOfBook(store(), book, month))),
                      idsOf(allWhere([&](const FinEntry &e) { return e.profileId == book && inMonth(e); })))
                << qPrintable(month.toString());
        }
    }
    // With no month given there are no date bounds, so a row whose date cannot be read must appear
    // exactly when the full read has it.
    for (const std::optional<qint64> book : {std::optional<qint64>(), std::optional<qint64>(m_shop)})
        EXPECT_EQ(idsOf(blockOn(ops::finEntriesOfBook(store(), book, std::nullopt))),
                  idsOf(allWhere([&](const FinEntry &e) { return e.profileId == book; })));

    // The store may add several entries into one row where finMonthSumsOf gives a part for each,
    // so both go through grouped() first.
    EXPECT_EQ(grouped(blockOn(ops::finMonthSums(store()))), grouped(finMonthSumsOf(all())));

    // The start is inclusive. It is also the day BareDate names without a time, so that row tests
    // which moment a bare date stands for.
    const QDateTime since = at(2026, 5, 11, 0);
    // Gets a key only for kinds met since then. Maps compare keys too, so the store may not add a
    // kind with a zero sum.
    QMap<QString, qint64> expected;
    for (const FinEntry &e : all())
        if (e.date >= since)
            expected[e.kind] += toCents(e.amount);
    EXPECT_EQ(blockOn(ops::finCentsByKindSince(store(), since)), expected);
}

// Plain is the control; the other rows depart from it in the form of a single column, so a failing
// name points at the column to look at. HugeAmount is more cents than 64 bits can hold, and both
// routes must treat that alike.
INSTANTIATE_TEST_SUITE_P(
    Rows, FinanceReads,
    ::testing::Values(
        OddRow{"Plain", "'Lunch'", "'Expense'", "'Food'", "8.25", "'2026-05-12T13:00:00.000'", "NULL"},
        OddRow{"ZoneLetter", "'Z'", "'Income'", "''", "5", "'2026-05-31T23:30:00Z'", "NULL"},
        OddRow{"SpaceForT", "'Space'", "'Income'", "''", "5", "'2026-04-30 23:00:00'", "NULL"},
        OddRow{"BareDate", "'Bare'", "'Expense'", "'Food'", "5", "'2026-05-11'", "NULL"},
        OddRow{"NoSuchDay", "'Feb 30'", "'Expense'", "'Food'", "5", "'2026-02-30T10:00:00.000'", "NULL"},
        OddRow{"NoSuchHour", "'Hour 24'", "'Expense'", "'Food'", "5", "'2026-04-05T24:00:00.000'", "NULL"},
        OddRow{"YearZero", "'Year 0'", "'Income'", "''", "5", "'0000-05-05T10:00:00.000'", "NULL"},
        OddRow{"NotAMoment", "'Soon'", "'Income'", "''", "5", "'soon'", "NULL"},
        OddRow{"NoDate", "'Undated'", "'Income'", "''", "5", "NULL", "NULL"},
        OddRow{"NoKind", "'Kindless'", "NULL", "''", "5", "'2026-05-12T10:00:00.000'", "NULL"},
        OddRow{"NumberKind", "'Kind 5'", "5", "''", "5", "'2026-05-12T10:00:00.000'", "NULL"},
        OddRow{"NoCategory", "'Uncategorised'", "'Expense'", "NULL", "5", "'2026-05-12T10:00:00.000'", "NULL"},
        OddRow{"TextAmount", "'Text amount'", "'Expense'", "'Food'", "'12.5'", "'2026-05-12T10:00:00.000'", "NULL"},
        OddRow{"HugeAmount", "'Huge'", "'Expense'", "'Food'", "1e300", "'2026-05-12T10:00:00.000'", "NULL"},
        OddRow{"TextBook", "'Text book'", "'Income'", "''", "5", "'2026-05-12T10:00:00.000'", "'1'"},
        OddRow{"RealBook", "'Real book'", "'Income'", "''", "5", "'2026-05-12T10:00:00.000'", "1.0"},
        OddRow{"NumberTitle", "42", "'Income'", "''", "5", "'2026-05-12T10:00:00.000'", "NULL"}),
    [](const ::testing::TestParamInfo<OddRow> &info) { return std::string(info.param.name); });

// 0.125 is exact in binary, so 12.5 cents is a true tie and the 13 shows it rounding up. The month
// is given as its first day, and the category keeps its leading space.
TEST(FinMonthSumsOf, OnePartPerEntryInCents)
{
    FinEntry e;
    e.kind = QStringLiteral("Expense");
    e.category = QStringLiteral(" Food");
    e.amount = 0.125;
    e.date = at(2026, 5, 31, 23);
    e.profileId = 4;
    EXPECT_EQ(finMonthSumsOf({e}), (QList<FinMonthSum>{{4, QDate(2026, 5, 1), e.kind, e.category, 13}}));
}

} // namespace

// The finances section's plain rules: what the load derives from subscriptions, inventory and
// settings; the CSV text and file names; invoice names and copies.
#include "core/settings/finance_settings.h"
#include "support/case_name.h"
#include "support/test_env.h"
#include "ui/finances/finance_csv.h"
#include "ui/finances/finances_data.h"
#include "ui/finances/invoice_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>

using namespace vexo;

namespace {

// One subscription and the costs expected of it. The price is 120 in each row, so the expected
// figures stay whole: yearly 120 / 12 = 10 a month, quarterly 120 * 4 = 480 a year and 40 a month.
struct SubCase {
    const char *name;
    const char *cycle;
    const char *status;
    bool ended;
    double monthly, yearly;
};
class SubsCost : public ::testing::TestWithParam<SubCase> {};
// One reading of the cycle for every view: the totals, each row's own cost, the renewals.
TEST_P(SubsCost, EveryViewReadsTheCycleOneWay)
{
    const SubCase c = GetParam();
    Subscription s;
    s.price = 120;
    s.cycle = QString::fromUtf8(c.cycle);
    s.status = QString::fromUtf8(c.status);
    if (c.ended) {
        // The flag and the date go together: the end, 1 January 2026, lies before the 14 May given
        // to the totals, so the subscription is over on that day.
        s.willNotRenew = true;
        s.endDate = QDateTime(QDate(2026, 1, 1), QTime(0, 0));
    }
    const SubscriptionCosts costs = SubscriptionCosts::of({s}, QDate(2026, 5, 14));
    EXPECT_DOUBLE_EQ(costs.perMonth(), c.monthly);
    EXPECT_DOUBLE_EQ(costs.perYear(), c.yearly);
    // Rows that don't count in the totals expect 0 there, so their own cost is compared only when
    // the totals counted the subscription as active.
    if (costs.active > 0) {
        EXPECT_DOUBLE_EQ(s.monthlyCost(), c.monthly);
        EXPECT_DOUBLE_EQ(s.yearlyCost(), c.yearly);
    }
}
// Three spellings of yearly must agree, which keeps old or hand-written texts working. A cycle
// that isn't recognised, here "Weekly", falls back to monthly: 120 a month, 120 * 12 = 1440 a
// year. Paused and ended cost nothing.
INSTANTIATE_TEST_SUITE_P(Cases, SubsCost,
                         ::testing::Values(SubCase{"yearly_lower_case", "yearly", "Active", false, 10, 120},
                                           SubCase{"yearly_letter", "Y", "Active", false, 10, 120},
                                           SubCase{"yearly", "Yearly", "Active", false, 10, 120},
                                           SubCase{"quarterly", "Quarterly", "Active", false, 40, 480},
                                           SubCase{"monthly", "Monthly", "Active", false, 120, 1440},
                                           SubCase{"weekly_counts_as_monthly", "Weekly", "Active", false, 120, 1440},
                                           SubCase{"paused", "Monthly", "Paused", false, 0, 0},
                                           SubCase{"ended", "Monthly", "Active", true, 0, 0}),
                         vexo::test::caseName);

// The parameterised tests are registered under Cases/SubsCost, so this plain test can use the name
// SubsCost with another fixture.
TEST(SubsCost, AMonthLeftIsExact)
{
    Subscription yearly;
    yearly.price = 100; // 8.333… a month
    yearly.cycle = QStringLiteral("Yearly");
    const SubscriptionCosts c = SubscriptionCosts::of({yearly}, QDate(2026, 5, 14));
    // The argument is in hundredths: 10000 is 100.00, less 8.333… leaves 91.666…. Rounding the
    // monthly share to 8.33 first would give 91.67 and fail here.
    EXPECT_DOUBLE_EQ(c.monthLeft(10000), 100 - 100.0 / 12);
    const SubscriptionCosts none;
    EXPECT_EQ(none.monthLeft(0), 0.0);
    // Negative zero compares equal to 0.0, so the line above can't catch it. The sign bit is
    // checked separately because -0.0 can be printed with a minus.
    EXPECT_FALSE(std::signbit(none.monthLeft(0)));
}

// The owned flag has three states. When it is unset, ownership follows from what was paid: price
// 80 bought for 20 counts 80, the same price with nothing paid counts 0.
struct InvCase {
    const char *name;
    double price, boughtFor, soldFor;
    std::optional<bool> owned;
    double value;
};
class Inventory : public ::testing::TestWithParam<InvCase> {};
TEST_P(Inventory, Value)
{
    const InvCase c = GetParam();
    InventoryItem i;
    i.price = c.price;
    i.boughtFor = c.boughtFor;
    i.soldFor = c.soldFor;
    i.ownedFlag = c.owned;
    EXPECT_DOUBLE_EQ(inventoryValueOf({i}), c.value);
}
// The rows fix which field wins: a sale price beats an owned flag of true, an owned flag of false
// beats a purchase, and a missing price falls back to the cost, here 30.
INSTANTIATE_TEST_SUITE_P(Cases, Inventory,
                         ::testing::Values(InvCase{"sold", 100, 0, 50, true, 0},
                                           InvCase{"wish_list", 80, 0, 0, std::nullopt, 0},
                                           InvCase{"no_price_counts_its_cost", 0, 30, 0, true, 30},
                                           InvCase{"bought_counts_its_price", 80, 20, 0, std::nullopt, 80},
                                           InvCase{"marked_not_owned", 80, 20, 0, false, 0}),
                         vexo::test::caseName);

TEST(FinLoadRules, HouseProfileAndSettings)
{
    // A worth of 0 gives 0, not a negative equity. With 300000 the same two figures leave 300000 -
    // (200000 - 50000) = 150000.
    EXPECT_EQ(houseEquityOf(0, 200000, 50000), 0);
    EXPECT_EQ(houseEquityOf(300000, 200000, 50000), 150000);
    FinProfile p;
    p.id = 3;
    p.name = QStringLiteral("Side Gig");
    // A stored id counts only while a profile in the list has it. The list holds just 3, so 7
    // gives no profile, which means the Personal book, as the name lookup below shows.
    EXPECT_EQ(profileIdOf(QStringLiteral("7"), {p}), std::nullopt);
    EXPECT_EQ(profileIdOf(QStringLiteral("3"), {p}), 3);
    EXPECT_EQ(profileIdOf(QString(), {p}), std::nullopt);
    EXPECT_EQ(profileIdOf(fin::kProfile.decode(std::nullopt), {p}), std::nullopt);
    EXPECT_EQ(profileNameOf(7, {p}), QStringLiteral("Personal"));
    EXPECT_EQ(profileNameOf(3, {p}), QStringLiteral("Side Gig"));
    // Settings are read from text. Text that isn't a number becomes 0, so a damaged setting can't
    // stop the load.
    EXPECT_EQ(fin::kSavings.decode(QStringLiteral("12500.0")), 12500);
    EXPECT_EQ(fin::kSavings.decode(QStringLiteral("abc")), 0);
    // An object whose v is null or absent still takes its place as 0, so three objects give three
    // points. An element that isn't an object voids the whole list, even the good 5 before it.
    EXPECT_EQ(savingsSeriesOf(QStringLiteral(R"([{"d":"x","v":5},{"v":null},{}])")), (QList<double>{5, 0, 0}));
    EXPECT_TRUE(savingsSeriesOf(QStringLiteral(R"([{"v":5},3])")).isEmpty());
    EXPECT_TRUE(savingsSeriesOf(QStringLiteral("{")).isEmpty());
    // Only JSON numbers are budgets: 300 is read, the string "300" is not converted.
    EXPECT_EQ(budgetsOf(QStringLiteral(R"({"Food":300})")).value(QStringLiteral("Food")), 300);
    EXPECT_TRUE(budgetsOf(QStringLiteral(R"({"Food":"300"})")).isEmpty());
}

TEST(FinView, BookMonthAndKindFilter)
{
    FinSnapshot s;
    // Each entry's title repeats its kind. A profile of nullopt puts it in the Personal book.
    auto add = [&](QString kind, QDate d, double amount, std::optional<qint64> profile) {
        FinEntry e;
        e.title = kind;
        e.kind = kind;
        e.date = QDateTime(d, QTime(9, 0));
        e.amount = amount;
        e.profileId = profile;
        s.entries << e;
    };
    add(QStringLiteral("Income"), QDate(2026, 5, 20), 1000, std::nullopt);
    add(QStringLiteral("Expense"), QDate(2026, 5, 5), 200, std::nullopt);
    add(QStringLiteral("Investment"), QDate(2026, 5, 4), 100, std::nullopt);
    add(QStringLiteral("Expense"), QDate(2026, 5, 3), 999, 7); // another book
    add(QStringLiteral("Expense"), QDate(2026, 4, 3), 50, std::nullopt);
    s.month = QDate(2026, 5, 1);
    // The month must be set first, as the query is built from it. These sums cover the entries of
    // both books, and the same snapshot then serves the Personal view and that of book 7.
    s.monthCategories = finSumsOf(s.entries, finMonthQuery(s.month));
    const FinView all = deriveFinView(s, std::nullopt, QDate(2026, 5, 1), std::nullopt);
    // The book's list spans months, so April's entry makes it 4; the month's list leaves April out
    // and has 3. Book 7's 999 is in neither.
    EXPECT_EQ(all.prof.size(), 4);
    EXPECT_EQ(all.month.size(), 3);
    EXPECT_EQ(all.income, 1000);
    EXPECT_EQ(all.expense, 200);
    EXPECT_EQ(all.invested, 100);
    const FinView expenses = deriveFinView(s, std::nullopt, QDate(2026, 5, 1), QStringLiteral("Expense"));
    ASSERT_EQ(expenses.month.size(), 1);
    EXPECT_EQ(expenses.income, 1000); // the sums ignore the kind filter
    const FinView side = deriveFinView(s, 7, QDate(2026, 5, 1), std::nullopt);
    EXPECT_EQ(side.month.size(), 1);
    EXPECT_EQ(side.expense, 999);
}

TEST(FinCsv, QuotingLineEndsAndNames)
{
    FinEntry e;
    e.date = QDateTime(QDate(2026, 5, 1), QTime(0, 0));
    e.kind = QStringLiteral("Expense");
    e.category = QStringLiteral("Rent");
    e.title = QStringLiteral("Rent \"May\"");
    e.amount = 1200;
    e.notes = QStringLiteral("a\nb");
    FinEntry f;
    f.date = QDateTime(QDate(2026, 5, 2), QTime(13, 0));
    f.kind = QStringLiteral("Income");
    f.title = QStringLiteral("Café");
    f.amount = 12.5;
    f.invoicePath = QStringLiteral("C:\\data\\invoices\\x_1.pdf");
    // Date, kind and amount stand bare, the text fields are quoted even when empty. A quote inside
    // is doubled and a line break stays inside its quotes. The invoice column holds the file name
    // only, taken from a path with backslashes too.
    EXPECT_EQ(finCsvText({e, f}),
              QStringLiteral("date,kind,category,title,amount,notes,invoice\n"
                             "2026-05-01,Expense,\"Rent\",\"Rent \"\"May\"\"\",1200.00,\"a\nb\",\"\"\n"
                             "2026-05-02,Income,\"\",\"Café\",12.50,\"\",\"x_1.pdf\"\n"));
    EXPECT_EQ(finCsvText({}), QStringLiteral("date,kind,category,title,amount,notes,invoice\n"));
    EXPECT_EQ(finCsvFileName(QStringLiteral("Personal"), QDate(2026, 5, 1), false),
              QStringLiteral("vexo-finances-personal-2026-05.csv"));
    EXPECT_EQ(finCsvFileName(QStringLiteral("Side Gig"), QDate(2026, 5, 1), false),
              QStringLiteral("vexo-finances-side-gig-2026-05.csv"));
    // With the last argument true the month gives way to "all", whatever date is passed.
    EXPECT_EQ(finCsvFileName(QStringLiteral("Side Gig"), QDate(2026, 5, 1), true),
              QStringLiteral("vexo-finances-side-gig-all.csv"));
}

TEST(FinCsv, WriteIsWholeOrNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    ASSERT_TRUE(writeWholeFile(path, QByteArray("date\n")));
    QFile f(path);
    // Opened without the Text flag, so the bytes are compared as they lie on disk, with no line
    // end translated.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("date\n")); // no byte-order mark
    // A folder that does not exist: nothing written, the caller hears of it.
    EXPECT_FALSE(writeWholeFile(dir.filePath(QStringLiteral("missing/out.csv")), QByteArray("x")));
}

struct NameCase {
    const char *name;
    const char *title;
    const char *base;
};
class InvoiceName : public ::testing::TestWithParam<NameCase> {};
TEST_P(InvoiceName, Base)
{
    EXPECT_EQ(invoiceBaseName(QString::fromUtf8(GetParam().title)), QString::fromUtf8(GetParam().base));
}
// Blanks become underscores; letters outside ASCII, slashes and other marks are dropped. "Dinner &
// Café (work)" loses the ampersand but keeps the blanks on both sides of it, hence two
// underscores. When nothing usable is left, the name is "invoice".
INSTANTIATE_TEST_SUITE_P(Cases, InvoiceName,
                         ::testing::Values(NameCase{"marks_and_accents", "Dinner & Café (work)", "Dinner__Caf_work"},
                                           NameCase{"only_marks", "&&()", "invoice"},
                                           NameCase{"only_blanks", "   ", "invoice"},
                                           NameCase{"parent_folders", "../../etc/passwd", "....etcpasswd"},
                                           NameCase{"two_dots", "..", "invoice"}, NameCase{"slashes", "a/b\\c", "abc"},
                                           NameCase{"allowed_marks_kept", "Rent-May_2026.v2", "Rent-May_2026.v2"}),
                         vexo::test::caseName);

TEST(InvoiceCopy, NamedStampedConfinedAndNeverOverwrites)
{
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("Scan.PDF"));
    {
        // The inner block closes the file, so its bytes are written out before the copy reads
        // them.
        QFile f(src);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("pdf");
    }
    // Nothing here creates this folder, so the copy has to make it.
    const QString folder = dir.filePath(QStringLiteral("data/invoices"));
    const QDateTime now(QDate(2026, 5, 3), QTime(14, 5, 9));
    const auto first = copyInvoice(src, QStringLiteral("Dinner & Café (work)"), now, folder);
    ASSERT_TRUE(first);
    // The name is base, date and time of the given moment, then the extension in lower case:
    // Scan.PDF at 14:05:09 ends in 20260503-140509.pdf.
    EXPECT_EQ(QFileInfo(*first).fileName(), QStringLiteral("Dinner__Caf_work_20260503-140509.pdf"));
    // The canonical path of a folder that doesn't exist is empty, so this also shows that the
    // folder was made. It resolves links too, as a temporary folder may be reached through one.
    EXPECT_EQ(QFileInfo(*first).absolutePath(), QFileInfo(folder).canonicalFilePath());
    const auto second = copyInvoice(src, QStringLiteral("Dinner & Café (work)"), now, folder);
    ASSERT_TRUE(second);
    // Same title and same second would give the same name, so the second copy gets _2 and the
    // first stays as it was.
    EXPECT_EQ(QFileInfo(*second).fileName(), QStringLiteral("Dinner__Caf_work_20260503-140509_2.pdf"));
    const auto odd = copyInvoice(src, QStringLiteral("../../x"), now, folder);
    ASSERT_TRUE(odd);
    EXPECT_EQ(QFileInfo(*odd).absolutePath(), QFileInfo(folder).canonicalFilePath());
    EXPECT_FALSE(copyInvoice(dir.filePath(QStringLiteral("missing.pdf")), QStringLiteral("x"), now, folder));
}

} // namespace

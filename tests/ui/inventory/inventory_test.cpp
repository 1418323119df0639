/*
 * Checks how inventory items are classified, totalled, shown, filtered and edited. The rule tests
 * build items in memory and compare plain results, while the screen and editor tests write rows
 * through the ops functions, wait with blockOn, drive the widgets and read the store back. A sale
 * outranks the stored owned flag, and the flag outranks a purchase price; pills, chips, totals and
 * the editor all follow that order. The currency, the address opener and the photo picker are
 * static and outlive a test, so tests that replace them depend on their being put back. Reloads
 * and settings arrive later and are waited for.
 */
#include "core/app_db.h"
#include "core/money.h"
#include "core/ops/collection_ops.h"
#include "core/settings/inventory_settings.h"
#include "services/importers.h"
#include "support/case_name.h"
#include "ui/editors/attachments_panel.h"
#include "ui/inventory/inventory_data.h"
#include "ui/inventory/inventory_editor.h"
#include "ui/inventory/inventory_grid.h"
#include "ui/inventory/inventory_screen.h"
#include "ui/kit/theme.h"
#include "ui/screen_test.h"
#include "ui/widgets/action_snack.h"
#include "ui/widgets/filter_chip.h"
#include "ui/widgets/mobile_filters.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace vexo;
using test::waitFor;

namespace {
// Zero stands for no amount and an empty flag for no choice made, so item("a", 30, 25) was bought
// for 25 and has not been sold. The id, the sale date and the notes keep their defaults.
InventoryItem item(const QString &name, double price = 0, double bought = 0, double sold = 0,
                   std::optional<bool> flag = std::nullopt, const QString &category = QString())
{
    InventoryItem i;
    i.name = name;
    i.price = price;
    i.boughtFor = bought;
    i.soldFor = sold;
    i.ownedFlag = flag;
    i.category = category;
    return i;
}
} // namespace

// ---- rules without a view ----

struct StateCase {
    InventoryItem item;
    InvState state;
    double amount;
};

TEST(InventoryRules, StatesAndTheAmountThatStandsForAnItem)
{
    // The rows fix the order of the tests: a sale above zero wins, then the flag if there is one,
    // then a purchase price above zero means owned, and what is left is a wish. The amount goes
    // with the state: sale price, purchase price or list price. Row "b" was bought for 25, but its
    // flag makes it a wish, so it counts with its price of 30.
    const StateCase cases[] = {
        {item("a", 30, 25), InvState::owned, 25},              // bought, no flag
        {item("b", 30, 25, 0, false), InvState::wishlist, 30}, // flag false wins
        {item("c", 30, 0, 0, true), InvState::owned, 0},       // owned by the flag alone
        {item("d", 30, 25, 40, true), InvState::sold, 40},     // a sale whatever the flag
        {item("e", 30, 25, 40, false), InvState::sold, 40},    //
        {item("f", 12, 0, -5), InvState::wishlist, 12},        // a negative sale is no sale
    };
    for (const StateCase &c : cases) {
        EXPECT_EQ(invState(c.item), c.state) << c.item.name.toStdString();
        EXPECT_EQ(invAmount(c.item), c.amount) << c.item.name.toStdString();
    }
}

TEST(InventoryRules, TotalsAndTheSoldPillWithProfitOrLoss)
{
    // The texts below are in euro, so the currency has to be back at its default first.
    Money::_reset();
    // x and y are sold for 15 + 40 = 55 with a profit of 5 + 20 = 25. z has no flag but was
    // bought, so it is owned at 25 and its price of 9 is not used. w is a wish by its flag and
    // adds its price of 7.50, not the 25 paid.
    const QList<InventoryItem> gain = {item("x", 0, 10, 15), item("y", 0, 20, 40), item("z", 9, 25),
                                       item("w", 7.5, 25, 0, false)};
    const InventoryTotals t = inventoryTotals(gain);
    EXPECT_EQ(t.items, 4);
    EXPECT_EQ(t.owned, 1);
    EXPECT_EQ(t.ownedSum, 25);
    EXPECT_EQ(t.wishlist, 1);
    EXPECT_EQ(t.wishlistSum, 7.5);
    EXPECT_EQ(t.sold, 2);
    EXPECT_EQ(t.soldSum, 55);
    EXPECT_EQ(soldPillText(t, true), QStringLiteral("2 sold \u00B7 \u20AC55 (+\u20AC25)"));
    EXPECT_EQ(soldPillText(t, false), QStringLiteral("2 sold \u00B7 \u20AC55"));
    EXPECT_EQ(wishlistPillText(t), QStringLiteral("1 wishlist \u00B7 \u20AC7.50"));
    // One sale loses 5 and the other breaks even, so the pill shows -5. The pill uses a plain
    // hyphen here, while the editor's sold line uses the real minus sign U+2212; the two texts are
    // not interchangeable.
    const InventoryTotals loss = inventoryTotals({item("x", 0, 10, 5), item("y", 0, 20, 20)});
    EXPECT_EQ(soldPillText(loss, true), QStringLiteral("2 sold \u00B7 \u20AC25 (-\u20AC5)"));
    // With a profit of exactly zero the bracket is left out, even when the profit is asked for.
    const InventoryTotals even = inventoryTotals({item("x", 0, 10, 10)});
    EXPECT_EQ(soldPillText(even, true), QStringLiteral("1 sold \u00B7 \u20AC10"));
    // One item is one, not "1 items".
    EXPECT_EQ(itemsPillText(even), QStringLiteral("1 item"));
    EXPECT_EQ(itemsPillText(t), QStringLiteral("4 items"));
    // Nothing wished for: the count alone, no dot left hanging; large counts grouped.
    EXPECT_EQ(wishlistPillText(even), QStringLiteral("0 wishlist"));
    EXPECT_EQ(ownedPillText(even), QStringLiteral("0 owned"));
    // Only the two counts are replaced. The owned sum is still the 25 from above, which is why the
    // owned pill keeps its amount.
    InventoryTotals many = t;
    many.items = 20230;
    many.owned = 333376;
    EXPECT_EQ(itemsPillText(many), QStringLiteral("20,230 items"));
    EXPECT_EQ(ownedPillText(many), QStringLiteral("333,376 owned \u00B7 \u20AC25"));
}

TEST(InventoryRules, CategoriesByCharacterCodeAndFilters)
{
    // Categories that differ only in case stay apart, and capital V (86) sorts before small v
    // (118) although "vinyl" comes first in the list. "Lamp " has no category and adds no entry,
    // but it can still be found by the search.
    const QList<InventoryItem> items = {item("Blue LP", 0, 0, 0, {}, QStringLiteral("vinyl")),
                                        item("Red LP", 0, 5, 0, {}, QStringLiteral("Vinyl")),
                                        item("Watch", 0, 0, 0, {}, QStringLiteral("Vinyl")), item("Lamp ")};
    const auto cats = inventoryCategories(items);
    ASSERT_EQ(cats.size(), 2);
    EXPECT_EQ(cats[0], (QPair<QString, int>(QStringLiteral("Vinyl"), 2)));
    EXPECT_EQ(cats[1], (QPair<QString, int>(QStringLiteral("vinyl"), 1)));

    // The filter's parts are category, state and search text, in that order, and an item has to
    // pass all that are set. An empty optional or an empty text lets everything through.
    auto names = [&](const InventoryFilter &f) {
        QStringList out;
        for (const auto &i : filterInventory(items, f))
            out << i.name;
        return out;
    };
    EXPECT_EQ(names({std::nullopt, std::nullopt, QStringLiteral("lp")}),
              QStringList({QStringLiteral("Blue LP"), QStringLiteral("Red LP")}));
    // The search text is not trimmed: "p" alone would also find both LPs, while "p " matches only
    // the name that ends in a space.
    EXPECT_EQ(names({std::nullopt, std::nullopt, QStringLiteral("p ")}), QStringList{QStringLiteral("Lamp ")});
    // Red LP shares the category but was bought for 5, so it is owned and drops out; Watch has no
    // amounts and counts as a wish.
    EXPECT_EQ(names({QStringLiteral("Vinyl"), InvState::wishlist, QString()}), QStringList{QStringLiteral("Watch")});
}

TEST(InventoryRules, AmountFieldsShowWithoutLosingTheNumber)
{
    // Two decimals are used where they hold the number, and more where they would round it.
    // Showing 12.345 as 12.35 would change the stored price when someone opens an item and saves
    // it untouched.
    EXPECT_EQ(amountFieldText(25), QStringLiteral("25.00"));
    EXPECT_EQ(amountFieldText(12.345), QStringLiteral("12.3450"));
    // Zero means no amount, so the field stays empty.
    EXPECT_EQ(amountFieldText(0), QString());
    EXPECT_EQ(readAmount(amountFieldText(0.1 + 0.2)), 0.1 + 0.2);
    EXPECT_EQ(readAmount(amountFieldText(12.345)), 12.345);
}

TEST(InventoryRules, TotalsAreWholeCents)
{
    // 0.30 + 9.15 + 0.55 is 10.000000000000002 in binary.
    const InventoryTotals t =
        inventoryTotals({item("a", 0, 0.30, 0, true), item("b", 0, 9.15, 0, true), item("c", 0, 0.55, 0, true),
                         item("d", 0, 0.1, 0.3), item("e", 0, 0.2, 0.2)});
    EXPECT_EQ(t.ownedSum, 10.0);
    EXPECT_EQ(t.soldSum, 0.5);
    // In binary 0.3 - 0.1 is 0.19999999999999998, and these comparisons are exact, so the profit
    // has to be rounded to cents as the sums are.
    EXPECT_EQ(t.profit, 0.2);
}

TEST(InventoryRules, SoldLineProfitLossAndNoProfit)
{
    Money::_reset();
    InventoryItem i = item("x", 0, 25, 40);
    i.soldAt = QDateTime(QDate(2026, 3, 7), QTime(10, 0));
    SoldLine l = soldLine(i);
    EXPECT_EQ(l.text, QStringLiteral("Sold on 7 Mar 2026  \u00B7  profit +\u20AC15"));
    EXPECT_EQ(l.tone, SoldLine::ok);
    i.soldFor = 20;
    l = soldLine(i);
    EXPECT_EQ(l.text, QStringLiteral("Sold on 7 Mar 2026  \u00B7  profit \u2212\u20AC5"));
    EXPECT_EQ(l.tone, SoldLine::err);
    i.soldFor = 25;
    EXPECT_EQ(soldLine(i).text, QStringLiteral("Sold on 7 Mar 2026  \u00B7  no profit"));
    // A purchase price of zero gives nothing to compare the sale with, so no profit of 25 is
    // claimed, and without a date the line shrinks to the bare word.
    i.boughtFor = 0;
    i.soldAt.reset();
    EXPECT_EQ(soldLine(i).text, QStringLiteral("Sold"));
    EXPECT_EQ(soldLine(i).tone, SoldLine::warn);
}

TEST(InventoryRules, OnlyWebAddressesOpen)
{
    // Spaces around an address are tolerated, but http or https has to be written out: a bare host
    // name is refused like a local path or a script.
    const std::pair<const char *, bool> cases[] = {{"https://shop.example/x", true},
                                                   {" http://example.org ", true},
                                                   {"file:///etc/passwd", false},
                                                   {"javascript:alert(1)", false},
                                                   {"C:\\Windows\\calc.exe", false},
                                                   {"shop.example/x", false},
                                                   {"", false}};
    for (const auto &[url, ok] : cases)
        EXPECT_EQ(isWebAddress(QString::fromUtf8(url)), ok) << url;
}

// ---- the screen ----

class InventoryScreenTest : public test::ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        Money::_reset();
    }
    void TearDown() override
    {
        // The screen goes first, while the database it reads is still there. The opener is
        // replaced because a test's own one may hold references to locals that ended with the test
        // body.
        m_screen.reset();
        InventoryScreen::urlOpener() = [](const QUrl &) { return true; };
        Money::_reset();
        ScreenTest::TearDown();
    }
    // Returns the item with the id the store gave it. An editor opened on that copy changes the
    // row instead of adding another.
    InventoryItem save(InventoryItem i)
    {
        i.id = blockOn(ops::saveInventoryItem(store(), i));
        return i;
    }
    // Returns only once the first load is done, so rows saved before the call are already on the
    // screen. The fixture owns the screen; the pointer is good until the next open() or TearDown.
    InventoryScreen *open(int width = 1200, int height = 800)
    {
        m_screen = showScreen<InventoryScreen>(QSize(width, height), [](InventoryScreen &s) { return s.loaded(); });
        return m_screen.get();
    }
    std::unique_ptr<InventoryScreen> m_screen;
};

TEST_F(InventoryScreenTest, PillsChipsAndFiltersFollowTheirClicks)
{
    save(item("Blue LP", 30, 25, 0, {}, QStringLiteral("Vinyl")));
    save(item("Red LP", 0, 10, 15, {}, QStringLiteral("vinyl")));
    save(item("Watch", 99, 0, 0, false));
    InventoryScreen *s = open();
    // The pills are numbered items, owned, wishlist, sold. Passing true asks for the narrow
    // layout's pill, whose sold text leaves out the profit.
    EXPECT_EQ(s->pill(0)->text(), QStringLiteral("3 items"));
    EXPECT_EQ(s->pill(1)->text(), QStringLiteral("1 owned \u00B7 \u20AC25"));
    EXPECT_EQ(s->pill(3)->text(), QStringLiteral("1 sold \u00B7 \u20AC15 (+\u20AC5)"));
    EXPECT_EQ(s->pill(3, true)->text(), QStringLiteral("1 sold \u00B7 \u20AC15"));
    EXPECT_EQ(s->findChild<QLabel *>(QStringLiteral("invCounter"))->text(), QStringLiteral("3 of 3"));

    // Chips: All, Vinyl · 1, vinyl · 1, Owned, Wishlist, Sold.
    const auto chips = s->chips();
    ASSERT_EQ(chips.size(), 6);
    EXPECT_EQ(chips[1]->text(), QStringLiteral("Vinyl \u00B7 1"));
    EXPECT_EQ(chips[2]->text(), QStringLiteral("vinyl \u00B7 1"));
    EXPECT_TRUE(chips[0]->isSelected());

    // The clicks build on each other, so their order matters. The Owned chip and the owned pill
    // share one state filter: choosing it on the chip lights the pill, and clicking the lit pill
    // clears it.
    chips[3]->click(); // Owned
    EXPECT_EQ(s->filter().state, InvState::owned);
    EXPECT_TRUE(s->pill(1)->isSelected());
    EXPECT_FALSE(chips[0]->isSelected());
    s->pill(1)->click(); // the owned pill again clears it
    EXPECT_FALSE(s->filter().state);
    chips[2]->click();
    EXPECT_EQ(s->filter().category, QStringLiteral("vinyl"));
    // Only Red LP has the small-letter category, so one row is left of three.
    EXPECT_EQ(s->grid()->gridModel()->rowCount(), 1);
    s->pill(0)->click(); // the items pill clears the category too
    EXPECT_FALSE(s->filter().category);
    EXPECT_EQ(s->grid()->gridModel()->rowCount(), 3);

    QTest::keyClicks(s->searchField(), QStringLiteral("lp"));
    EXPECT_EQ(s->grid()->gridModel()->rowCount(), 2);
    EXPECT_EQ(s->findChild<QLabel *>(QStringLiteral("invCounter"))->text(), QStringLiteral("2 of 3"));
    // The wide and the narrow layout have a search field each, and text typed in one has to show
    // up in the other.
    EXPECT_EQ(s->searchField(true)->text(), QStringLiteral("lp"));
    // The keys are added to what is there, so the search is now "lpzz" and matches nothing.
    QTest::keyClicks(s->searchField(), QStringLiteral("zz"));
    EXPECT_EQ(s->findChild<QLabel *>(QStringLiteral("invState"))->isVisible(), false);
    EXPECT_TRUE(s->findChild<QLabel *>(QStringLiteral("invEmpty"))->isVisible());
    EXPECT_EQ(s->findChild<QLabel *>(QStringLiteral("invEmpty"))->text(), QStringLiteral("Nothing here yet."));
}

TEST_F(InventoryScreenTest, NothingSoldHasNoSoldPillAndACurrencySwitchRedraws)
{
    save(item("Blue LP", 30, 25));
    InventoryScreen *s = open();
    EXPECT_TRUE(s->pill(3)->isHidden());
    EXPECT_TRUE(s->pill(3, true)->isHidden());
    blockOn(Money::set(Money::byCode(QStringLiteral("USD"))));
    // Read straight after the switch with no wait in between, so the pill has to be redrawn by the
    // time Money::set finishes. Only the sign changes; the amount stays 25.
    EXPECT_EQ(s->pill(1)->text(), QStringLiteral("1 owned \u00B7 $25"));
    EXPECT_EQ(blockOn(ops::inventory(store()))[0].boughtFor, 25); // nothing converted

    // A write elsewhere reloads the grid.
    save(item("Lamp", 0, 0, 9));
    // The reload comes after the write has returned, so the snapshot is polled. The lamp was sold
    // for 9, which brings the hidden sold pill back.
    ASSERT_TRUE(waitFor([&] { return s->snapshot().items.size() == 2; }));
    EXPECT_FALSE(s->pill(3)->isHidden());
}

TEST_F(InventoryScreenTest, NarrowLayoutUsesTheFilterBarAndItsSetting)
{
    save(item("Blue LP", 30, 25));
    InventoryScreen *s = open(420, 700);
    EXPECT_TRUE(s->isNarrow());
    EXPECT_TRUE(s->mobileBar()->isVisible());
    EXPECT_FALSE(s->addButton()->isVisible());
    // There is no room for a separate counter at this width, so the search field's hint carries
    // it.
    EXPECT_EQ(s->searchField(true)->placeholderText(), QStringLiteral("Search (1 of 1)"));
    s->mobileBar()->toggle();
    // The setting is written in the background, so the stored text is waited for and not read at
    // once.
    ASSERT_TRUE(waitFor([&] { return test::storedText(inventory_settings::kFiltersOpen) == QStringLiteral("1"); }));
}

TEST_F(InventoryScreenTest, StoreButtonOpensOnlyWebAddresses)
{
    QList<QUrl> opened;
    InventoryScreen::urlOpener() = [&](const QUrl &u) {
        opened << u;
        return true;
    };
    InventoryScreen *s = open();
    s->openStorePage(QStringLiteral("https://shop.example/lp"));
    s->openStorePage(QStringLiteral("file:///home/me/run.sh"));
    // The second address must be dropped before it reaches the opener, so exactly one call is
    // recorded.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toString(), QStringLiteral("https://shop.example/lp"));
}

// ---- the editor ----

class InventoryEditorTest : public InventoryScreenTest {};

TEST_F(InventoryEditorTest, NewItemWithOnlyANameIsAWishlistItem)
{
    // The host is declared before the editor so that it is destroyed after it. The other way
    // round, the host would delete a child that lives on the stack.
    QWidget host;
    host.resize(900, 800);
    InventoryEditor ed(std::nullopt, &host);
    EXPECT_TRUE(ed.findChild<VFilterChip *>(QStringLiteral("wishlistChip"))->isSelected());
    // Attachments and deletion both belong to a stored row, and a new item has no id yet.
    EXPECT_EQ(ed.attachments(), nullptr);
    EXPECT_EQ(ed.findChild<QPushButton *>(QStringLiteral("delete")), nullptr);
    EXPECT_EQ(ed.findChild<QPushButton *>(QStringLiteral("save"))->text(), QStringLiteral("Add"));
    blockOn(ed.save()); // no name: nothing
    EXPECT_TRUE(blockOn(ops::inventory(store())).isEmpty());
    ed.field(InventoryEditor::Field::name)->setText(QStringLiteral("  Lamp "));
    blockOn(ed.save());
    const auto items = blockOn(ops::inventory(store()));
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].name, QStringLiteral("Lamp"));
    // The wishlist choice is stored as an explicit false, not left empty, so a purchase price
    // entered later does not by itself turn the item into an owned one.
    EXPECT_EQ(items[0].ownedFlag, std::optional<bool>(false));
    EXPECT_EQ(items[0].price + items[0].boughtFor + items[0].soldFor, 0);
}

// The editor reads amounts as the finance editor does.
struct TypedAmount {
    const char *name;
    const char *text;
    std::optional<double> stored; // none: refused with the message, nothing saved
};
// Without this GoogleTest prints the struct as raw bytes, which include pointer values.
void PrintTo(const TypedAmount &c, std::ostream *os) { *os << '"' << c.text << '"'; }
class InventoryAmounts : public InventoryScreenTest, public ::testing::WithParamInterface<TypedAmount> {};
// Puts the same text into all three amount fields and expects one number in each column. Refused
// text has to leave the store empty, show the message and stay in the field for correction.
TEST_P(InventoryAmounts, ReadAsTheFinanceEditorReadsThem)
{
    QWidget host;
    host.resize(900, 800);
    InventoryEditor ed(std::nullopt, &host);
    const QString typed = QString::fromUtf8(GetParam().text);
    ed.field(InventoryEditor::Field::name)->setText(QStringLiteral("Amp"));
    for (auto f : {InventoryEditor::Field::price, InventoryEditor::Field::boughtFor, InventoryEditor::Field::soldFor})
        ed.field(f)->setText(typed);
    blockOn(ed.save());
    const auto items = blockOn(ops::inventory(store()));
    if (!GetParam().stored) {
        EXPECT_TRUE(items.isEmpty());
        EXPECT_EQ(ed.findChild<QLabel *>(QStringLiteral("editorError"))->text(), notANumber(typed));
        EXPECT_EQ(ed.field(InventoryEditor::Field::price)->text(), typed); // kept
        return;
    }
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].price, *GetParam().stored);
    EXPECT_EQ(items[0].boughtFor, *GetParam().stored);
    EXPECT_EQ(items[0].soldFor, *GetParam().stored);
}
// With both separators present the last one is the decimal sign, so "1.234,50" and "1,234.50" are
// both 1234.5. A lone comma is a decimal sign in "12,50" but groups thousands in "1,299", where
// three digits follow. "1.2.3" fits neither reading.
INSTANTIATE_TEST_SUITE_P(Cases, InventoryAmounts,
                         ::testing::Values(TypedAmount{"CommaDecimal", "12,50", 12.5},
                                           TypedAmount{"DotDecimal", "12.50", 12.5},
                                           TypedAmount{"DotGroupsCommaDecimal", "1.234,50", 1234.5},
                                           TypedAmount{"CommaGroupsDotDecimal", "1,234.50", 1234.5},
                                           TypedAmount{"CurrencySign", "\u20AC 40", 40.0},
                                           TypedAmount{"AsTheTileShowsIt", "\u20AC1,299", 1299.0},
                                           TypedAmount{"NotAnAmount", "abc", std::nullopt},
                                           TypedAmount{"BadGroups", "1.2.3", std::nullopt}),
                         vexo::test::caseName);

TEST_F(InventoryEditorTest, ASaleStampsOnceAndTheSoldLineShowsTheProfit)
{
    // The sale date comes from the clock, so the clock is fixed to make it predictable.
    fixClock(QDateTime(QDate(2026, 5, 4), QTime(9, 30)));
    InventoryItem owned = save(item("Blue LP", 30, 25, 0, true));
    QWidget host;
    host.resize(900, 800);
    {
        InventoryEditor ed(owned, &host);
        EXPECT_EQ(ed.field(InventoryEditor::Field::boughtFor)->text(), QStringLiteral("25.00"));
        EXPECT_EQ(ed.field(InventoryEditor::Field::soldFor)->text(), QString());
        EXPECT_EQ(ed.findChild<QLabel *>(QStringLiteral("soldLine")), nullptr);
        EXPECT_TRUE(ed.findChild<VFilterChip *>(QStringLiteral("ownedChip"))->isSelected());
        ed.field(InventoryEditor::Field::soldFor)->setText(QStringLiteral("40"));
        blockOn(ed.save());
    }
    InventoryItem sold = blockOn(ops::inventory(store()))[0];
    ASSERT_TRUE(sold.soldAt);
    EXPECT_EQ(sold.soldAt->date(), QDate(2026, 5, 4));
    // The clock moves on before the second save; otherwise a date stamped anew would look the same
    // as one that was kept.
    fixClock(QDateTime(QDate(2026, 6, 1), QTime(9, 30)));
    {
        InventoryEditor ed(sold, &host);
        ASSERT_NE(ed.findChild<QLabel *>(QStringLiteral("soldLine")), nullptr);
        EXPECT_EQ(ed.findChild<QLabel *>(QStringLiteral("soldLine"))->text(),
                  QStringLiteral("Sold on 4 May 2026  \u00B7  profit +\u20AC15"));
        EXPECT_EQ(ed.findChild<QLabel *>(QStringLiteral("soldLine"))->property("tone").toInt(), int(SoldLine::ok));
        // The price drops from 40 to 20 against the 25 paid, which turns a profit of 15 into a
        // loss of 5.
        ed.field(InventoryEditor::Field::soldFor)->setText(QStringLiteral("20"));
        blockOn(ed.save());
    }
    sold = blockOn(ops::inventory(store()))[0];
    EXPECT_EQ(sold.soldAt->date(), QDate(2026, 5, 4)); // the stamp stays
    InventoryEditor ed(sold, &host);
    EXPECT_EQ(ed.findChild<QLabel *>(QStringLiteral("soldLine"))->text(),
              QStringLiteral("Sold on 4 May 2026  \u00B7  profit \u2212\u20AC5"));
    EXPECT_EQ(ed.findChild<QLabel *>(QStringLiteral("soldLine"))->property("tone").toInt(), int(SoldLine::err));
}

// A sold item reopens as sold, with its sale, whatever it was before the sale; saving it
// unchanged stores it unchanged.
TEST_F(InventoryEditorTest, ASoldItemReopensAsSoldAndSavedUnchangedStaysAsItWas)
{
    for (const std::optional<bool> flag :
         {std::optional<bool>(true), std::optional<bool>(false), std::optional<bool>()}) {
        SCOPED_TRACE(flag ? (*flag ? "owned before" : "wished for before") : "no choice stored");
        // Each pass starts with an empty table, so first() below can only be the row of this pass.
        sql([](Sql &s) { s.exec(QStringLiteral("DELETE FROM inventory")); });
        InventoryItem i = item("Blue LP", 30, 25, 40, flag);
        i.soldAt = QDateTime(QDate(2026, 5, 4), QTime(9, 30));
        const InventoryItem before = save(i);
        QWidget host;
        host.resize(900, 800);
        {
            InventoryEditor ed(before, &host);
            // The editor is never shown here, so isVisible() would be false for every chip.
            // isVisibleTo() asks whether the chip would appear along with the editor.
            EXPECT_TRUE(ed.findChild<VFilterChip *>(QStringLiteral("soldChip"))->isVisibleTo(&ed));
            EXPECT_TRUE(ed.findChild<VFilterChip *>(QStringLiteral("soldChip"))->isSelected());
            EXPECT_FALSE(ed.findChild<VFilterChip *>(QStringLiteral("ownedChip"))->isSelected());
            EXPECT_FALSE(ed.findChild<VFilterChip *>(QStringLiteral("wishlistChip"))->isSelected());
            EXPECT_EQ(ed.field(InventoryEditor::Field::soldFor)->text(), QStringLiteral("40.00"));
            ASSERT_NE(ed.findChild<QLabel *>(QStringLiteral("soldLine")), nullptr);
            EXPECT_TRUE(ed.findChild<QLabel *>(QStringLiteral("soldLine"))
                            ->text()
                            .startsWith(QStringLiteral("Sold on 4 May 2026")));
            blockOn(ed.save());
        }
        const InventoryItem after = blockOn(ops::inventory(store())).first();
        EXPECT_EQ(after.soldFor, 40);
        EXPECT_EQ(after.soldAt, before.soldAt);
        // owned() is false for a sold item even where the stored flag is true, because the sale
        // comes first.
        EXPECT_EQ(after.owned(), false);
        // Comparing whole rows also catches changes outside the sale. The one difference allowed
        // is an empty flag, which the save fills in.
        EXPECT_EQ(after.toRow(), [&] {
            InventoryItem expected = before;
            expected.ownedFlag = before.ownedFlag.value_or(true); // bought for 25: it was owned
            return expected.toRow();
        }());
    }

    // Choosing "Owned" on a sold item takes the sale back, as emptying its amount does.
    const InventoryItem sold = blockOn(ops::inventory(store())).first();
    QWidget host;
    host.resize(900, 800);
    InventoryEditor ed(sold, &host);
    // The item left by the last pass is still sold for 40. The click has to empty that amount, or
    // the sale would go on outranking the choice.
    QTest::mouseClick(ed.findChild<VFilterChip *>(QStringLiteral("ownedChip")), Qt::LeftButton);
    EXPECT_EQ(ed.field(InventoryEditor::Field::soldFor)->text(), QString());
    EXPECT_TRUE(ed.findChild<VFilterChip *>(QStringLiteral("ownedChip"))->isSelected());
    EXPECT_FALSE(ed.findChild<VFilterChip *>(QStringLiteral("soldChip"))->isVisibleTo(&ed));
    // Typing an amount is enough to select Sold again; the chips follow the field without a save.
    ed.field(InventoryEditor::Field::soldFor)->setText(QStringLiteral("12"));
    EXPECT_TRUE(ed.findChild<VFilterChip *>(QStringLiteral("soldChip"))->isSelected());
    EXPECT_FALSE(ed.findChild<VFilterChip *>(QStringLiteral("ownedChip"))->isSelected());
}

TEST_F(InventoryEditorTest, PhotoIsCopiedAndCancelLeavesTheRecord)
{
    const QString src = QDir(m_tmp->path()).filePath(QStringLiteral("lp.png"));
    QImage img(40, 30, QImage::Format_ARGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(src));
    InventoryItem it = save(item("Blue LP", 30));
    QWidget host;
    host.resize(900, 800);
    // The picker is a static hook that stands in for the file dialog. It refers to a local path,
    // so it is replaced again as soon as choosePhoto() has used it.
    InventoryEditor::photoPicker() = [&](QWidget *) { return src; };
    InventoryEditor ed(it, &host);
    ed.choosePhoto();
    InventoryEditor::photoPicker() = [](QWidget *) { return QString(); };
    EXPECT_TRUE(ed.photoPath().startsWith(InventoryImporter::imagesDir()));
    EXPECT_TRUE(QFileInfo(ed.photoPath()).isFile());
    // Cancelling must leave the stored image path empty although the picture has already been
    // copied into the images folder.
    ed.reject();
    EXPECT_EQ(blockOn(ops::inventory(store()))[0].imagePath, QString());
}

TEST_F(InventoryEditorTest, DeleteThenUndoBringsACopyBackUnderANewId)
{
    InventoryItem it = item("Blue LP", 30, 25, 0, true, QStringLiteral("Vinyl"));
    it.notes = QStringLiteral("first press");
    it = save(it);
    InventoryScreen *s = open();
    ASSERT_EQ(s->grid()->gridModel()->rowCount(), 1);
    // The call comes back while the editor is still open and the returned task unfinished. That
    // lets the test find the editor and press Delete; only then is the task waited for, since
    // waiting earlier would block on an editor nobody closes.
    auto editing = s->editItem(s->snapshot().items[0]);
    auto *ed = s->findChild<InventoryEditor *>();
    ASSERT_NE(ed, nullptr);
    ASSERT_NE(ed->attachments(), nullptr);
    ed->findChild<QPushButton *>(QStringLiteral("delete"))->click();
    blockOn(std::move(editing));
    EXPECT_TRUE(blockOn(ops::inventory(store())).isEmpty());
    auto *snack = s->window()->findChild<ActionSnack *>();
    ASSERT_NE(snack, nullptr);
    EXPECT_EQ(snack->label()->text(), QStringLiteral("Deleted \"Blue LP\""));
    snack->findChild<QPushButton *>(QStringLiteral("snackAction"))->click();
    // Undo writes in the background, so the row is waited for before it is read.
    ASSERT_TRUE(waitFor([&] { return blockOn(ops::inventory(store())).size() == 1; }));
    const InventoryItem back = blockOn(ops::inventory(store()))[0];
    EXPECT_NE(back.id, it.id);
    EXPECT_EQ(back.notes, QStringLiteral("first press"));
    EXPECT_EQ(back.category, QStringLiteral("Vinyl"));
    EXPECT_EQ(back.ownedFlag, std::optional<bool>(true));
    // Files are looked up by record kind and id, so the copy's new id has to start with an empty
    // list.
    AttachmentsPanel files(QStringLiteral("inventory"), *back.id, QStringLiteral("Receipts & files"));
    blockOn(files.load());
    EXPECT_TRUE(files.rows().isEmpty());
}

TEST_F(InventoryScreenTest, NarrowGridFitsTwoColumns)
{
    for (int i = 0; i < 6; ++i)
        save(item(QStringLiteral("Item %1").arg(i), 10));
    InventoryScreen *s = open(420, 760);
    QTest::qWait(50);
    InventoryGridView *g = s->grid();
    EXPECT_EQ(g->columns(), 2) << g->viewport()->width();
    // The column count alone does not show where the tiles land. Equal tops for tiles 0 and 1
    // prove that two really fit side by side.
    const QRect second = g->visualRect(g->gridModel()->index(1, 0));
    EXPECT_EQ(second.top(), g->visualRect(g->gridModel()->index(0, 0)).top())
        << g->viewport()->width() << " " << g->gridSize().width();
}

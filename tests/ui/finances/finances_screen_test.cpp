/*
 * Drives the finances screen, its lists and its two editors, mostly by calling their methods and
 * finding child widgets by object name, so those names and the visible texts are part of what is
 * tested. A test usually stores entries, profiles or settings, opens the screen, which starts on
 * May 2026, and compares what it shows with what the store holds. Saving and loading are
 * coroutines: blockOn runs one to its end, runLogged starts one that stays open behind a dialog,
 * and settle comes between a write and reading the reloaded screen.
 */
#include "ui/finances/fin_screen_fixture.h"

#include <QScopeGuard>
#include <algorithm>

using namespace vexo;
using test::snackText;
using test::waitFor;

namespace {

TEST(FinRows, SubtitleSignAndColour)
{
    FinEntry e;
    e.kind = QStringLiteral("Expense");
    e.date = at(2026, 5, 5);
    // With no category the subtitle leaves that part out, separator included.
    EXPECT_EQ(finEntrySubtitle(e), QStringLiteral("Expense · 5 May"));
    e.category = QStringLiteral("Home");
    EXPECT_EQ(finEntrySubtitle(e), QStringLiteral("Expense · Home · 5 May"));
    e.kind = QStringLiteral("Investment");
    e.amount = 100;
    // The sign is the typographic minus, U+2212, not the ASCII hyphen. An investment is money
    // going out, so it gets the minus just as an expense would.
    EXPECT_TRUE(finEntryAmountText(e).startsWith(QChar(0x2212)));
    EXPECT_EQ(toneQColor(FinEntry::kindColor(e.kind)).rgba(), 0xFFE7C84E);
    e.kind = QStringLiteral("Income");
    EXPECT_TRUE(finEntryAmountText(e).startsWith(QLatin1Char('+')));
    EXPECT_EQ(toneQColor(FinEntry::kindColor(e.kind)), Vexo::ok);
}

TEST_F(FinScreen, ShowsTheMonthOfTheBookWithFilterAndEmptyText)
{
    const qint64 side = addProfile(QStringLiteral("Side Gig"));
    add(QStringLiteral("Salary"), QStringLiteral("Income"), at(2026, 5, 2), 3000);
    add(QStringLiteral("Food"), QStringLiteral("Expense"), at(2026, 5, 3), 200);
    add(QStringLiteral("Gig"), QStringLiteral("Income"), at(2026, 5, 4), 500, side);
    add(QStringLiteral("April"), QStringLiteral("Expense"), at(2026, 4, 4), 5);
    FinancesScreen *s = open();
    // Salary and Food remain: Gig belongs to the other book and April to another month.
    EXPECT_EQ(s->entryList()->entryModel()->rowCount(), 2);
    EXPECT_EQ(s->view().income, 3000);
    s->setKindFilter(QStringLiteral("Expense"));
    EXPECT_EQ(s->entryList()->entryModel()->rowCount(), 1);
    EXPECT_EQ(s->view().income, 3000);
    s->setKindFilter(std::nullopt);
    s->stepMonth(1);
    EXPECT_EQ(s->month(), QDate(2026, 6, 1));
    // June holds no entries, so the label appears, and its text names the month shown.
    EXPECT_EQ(s->findChild<QLabel *>(QStringLiteral("finEmpty"))->text(),
              QStringLiteral("No entries in June \u2014 add revenue, expenses or investments."));
    EXPECT_TRUE(s->findChild<QLabel *>(QStringLiteral("finEmpty"))->isVisible());
    // Steps cross the turn of the year: eight months back from June 2026 is October 2025.
    s->stepMonth(-8);
    EXPECT_EQ(s->month(), QDate(2025, 10, 1));
}

TEST_F(FinScreen, AStoredProfileThatIsGoneSelectsPersonal)
{
    addProfile(QStringLiteral("Side"));
    add(QStringLiteral("Orphan"), QStringLiteral("Income"), at(2026, 5, 2), 10);
    // Plain SQL gives the entry a book that no profile has. The stored choice below names the same
    // missing book, and it must be stored before the screen opens and loads it.
    sql([](Sql &q) { q.exec(QStringLiteral("UPDATE fin_entries SET profileId = 7")); });
    test::storeText(fin::kProfile, QStringLiteral("7"));
    FinancesScreen *s = open();
    EXPECT_EQ(s->profileId(), std::nullopt);
    EXPECT_EQ(s->view().profileName, QStringLiteral("Personal"));
    // The orphan keeps its id 7, so falling back to Personal doesn't pull it into that book.
    EXPECT_EQ(s->entryList()->entryModel()->rowCount(), 0);
}

TEST_F(FinScreen, TwentyOverlappingLoadsLeaveOneCopy)
{
    // The last argument makes the entry repeat: loading in May adds a May copy of April's rent.
    add(QStringLiteral("Rent"), QStringLiteral("Expense"), at(2026, 4, 5), 900, std::nullopt, true);
    FinancesScreen *s = open();
    // The reloads are started without waiting for one another. If each looked for a May copy
    // before another had written one, there would be several.
    for (int i = 0; i < 20; ++i)
        s->binding()->reloadNow();
    settle();
    int copies = 0;
    // Counted in the store, not only on screen, because a list could hide a duplicate that was
    // written.
    for (const FinEntry &e : blockOn(ops::finEntries(store())))
        copies += sameMonth(e.date, at(2026, 5, 1)) ? 1 : 0;
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(s->entryList()->entryModel()->rowCount(), 1);
}

TEST_F(FinScreen, EditorReadsAmountsAndRefusesWhatIsNotOne)
{
    FinancesScreen *s = open();
    // Started but not waited for, so the test can work the dialog while it is open.
    runLogged(s->editEntry(std::nullopt));
    FinEntryEditor *ed = dialog<FinEntryEditor>();
    ASSERT_TRUE(ed);
    EXPECT_EQ(ed->findChild<QComboBox *>(QStringLiteral("booksBox")), nullptr); // no business: no "Books:" row
    EXPECT_EQ(ed->kind(), QStringLiteral("Income"));
    ed->findChild<QLineEdit *>(QStringLiteral("titleEdit"))->setText(QStringLiteral("Lunch"));
    // These are numbers, yet not amounts an entry can have. Saving then keeps the editor open
    // without an error text, unlike text that can't be read as a number, further down.
    for (const char *bad : {"0", "-3"}) {
        ed->findChild<QLineEdit *>(QStringLiteral("entryAmount"))->setText(QString::fromUtf8(bad));
        blockOn(ed->save());
        EXPECT_TRUE(ed->isVisible());
        EXPECT_FALSE(ed->findChild<QLabel *>(QStringLiteral("editorError"))->isVisible());
    }
    ed->findChild<QLineEdit *>(QStringLiteral("entryAmount"))->setText(QStringLiteral("12abc"));
    blockOn(ed->save());
    EXPECT_TRUE(ed->isVisible());
    EXPECT_EQ(ed->findChild<QLabel *>(QStringLiteral("editorError"))->text(), QStringLiteral("Not a number: 12abc"));
    EXPECT_EQ(ed->findChild<QLineEdit *>(QStringLiteral("entryAmount"))->text(), QStringLiteral("12abc"));
    // None of the three refused saves reached the store.
    EXPECT_EQ(byTitle(QStringLiteral("Lunch")), std::nullopt);
    // Blanks around the amount are ignored and the comma is taken as the decimal mark, so this
    // reads as 7.25. That value is exact in binary, which makes the plain comparison below sound.
    ed->findChild<QLineEdit *>(QStringLiteral("entryAmount"))->setText(QStringLiteral(" 7,25 "));
    ed->chooseKind(QStringLiteral("Expense"));
    blockOn(ed->save());
    const auto saved = byTitle(QStringLiteral("Lunch"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->amount, 7.25);
    EXPECT_EQ(saved->kind, QStringLiteral("Expense"));
    EXPECT_EQ(saved->profileId, std::nullopt);
}

TEST_F(FinScreen, EditorKeepsTheStoredPrecisionAndTheBook)
{
    const qint64 side = addProfile(QStringLiteral("Side"));
    FinEntry precise = add(QStringLiteral("Precise"), QStringLiteral("Expense"), at(2026, 5, 2), 12.345);
    FinancesScreen *s = open();
    {
        // Opening and saving an entry untouched must not change its amount. A point followed by
        // exactly three digits reads as a thousands mark, so the field shows a fourth digit and
        // 12.345 comes back unrounded.
        FinEntryEditor ed(s, precise, std::nullopt, s->snapshot()->profiles);
        EXPECT_EQ(ed.findChild<QLineEdit *>(QStringLiteral("entryAmount"))->text(),
                  QStringLiteral("12.3450")); // "12.345" would read as 12345
        blockOn(ed.save());
        EXPECT_EQ(byTitle(QStringLiteral("Precise"))->amount, 12.345);
    }
    {
        // Up to two decimals, the field shows two: 12.5 becomes 12.50.
        FinEntry half = precise;
        half.amount = 12.5;
        FinEntryEditor ed(s, half, std::nullopt, s->snapshot()->profiles);
        EXPECT_EQ(ed.findChild<QLineEdit *>(QStringLiteral("entryAmount"))->text(), QStringLiteral("12.50"));
    }
    // The new book is in force at once: profileId() is read just below with no wait in between.
    s->selectProfile(side);
    {
        // A new entry starts in the book it is given here. The box to change it exists because
        // there is a profile; without one the editor has no such row.
        FinEntryEditor ed(s, std::nullopt, s->profileId(), s->snapshot()->profiles);
        ASSERT_TRUE(ed.findChild<QComboBox *>(QStringLiteral("booksBox")));
        EXPECT_EQ(ed.findChild<QComboBox *>(QStringLiteral("booksBox"))->currentText(), QStringLiteral("Side"));
        ed.findChild<QLineEdit *>(QStringLiteral("titleEdit"))->setText(QStringLiteral("Gig"));
        ed.findChild<QLineEdit *>(QStringLiteral("entryAmount"))->setText(QStringLiteral("5"));
        blockOn(ed.save());
        EXPECT_EQ(byTitle(QStringLiteral("Gig"))->profileId, side);
    }
    {
        FinEntryEditor ed(s, std::nullopt, s->profileId(), s->snapshot()->profiles);
        ed.findChild<QComboBox *>(QStringLiteral("booksBox"))->setCurrentIndex(0); // "Personal"
        ed.findChild<QLineEdit *>(QStringLiteral("titleEdit"))->setText(QStringLiteral("Mine"));
        ed.findChild<QLineEdit *>(QStringLiteral("entryAmount"))->setText(QStringLiteral("5"));
        blockOn(ed.save());
        // Personal has no id of its own: choosing it stores no profile, even while the screen
        // shows another book.
        EXPECT_EQ(byTitle(QStringLiteral("Mine"))->profileId, std::nullopt);
    }
}

TEST_F(FinScreen, AFailedWriteIsShownAndKeepsWhatWasTyped)
{
    FinEntry stored = add(QStringLiteral("Kept"), QStringLiteral("Expense"), at(2026, 5, 2), 20);
    FinancesScreen *s = open();
    // The entry and the screen come first, because from here on writes fail until they are allowed
    // again.
    blockOn(store().refuseWrites(QStringLiteral("the data folder is being moved")));
    {
        FinEntryEditor ed(s, std::nullopt, std::nullopt, {});
        ed.findChild<QLineEdit *>(QStringLiteral("titleEdit"))->setText(QStringLiteral("Typed"));
        ed.findChild<QLineEdit *>(QStringLiteral("entryAmount"))->setText(QStringLiteral("4,5"));
        blockOn(ed.save());
        EXPECT_TRUE(ed.findChild<QLabel *>(QStringLiteral("editorError"))
                        ->text()
                        .startsWith(QStringLiteral("Could not save the entry: ")));
        EXPECT_EQ(ed.findChild<QLineEdit *>(QStringLiteral("titleEdit"))->text(), QStringLiteral("Typed"));
        // The field keeps the text as typed, comma included, and isn't rewritten as a number, so
        // the user can simply try again.
        EXPECT_EQ(ed.findChild<QLineEdit *>(QStringLiteral("entryAmount"))->text(), QStringLiteral("4,5"));
        EXPECT_NE(ed.result(), QDialog::Accepted);
    }
    {
        // Deleting fails the same way, with its own message in the same label.
        FinEntryEditor ed(s, stored, std::nullopt, {});
        blockOn(ed.remove());
        EXPECT_TRUE(ed.findChild<QLabel *>(QStringLiteral("editorError"))
                        ->text()
                        .startsWith(QStringLiteral("Could not delete the entry: ")));
    }
    // Once writes work again, the store shows what the failures left: Typed never arrived and Kept
    // is still there. The same delete then succeeds and closes the editor as accepted.
    blockOn(store().allowWrites());
    EXPECT_EQ(byTitle(QStringLiteral("Typed")), std::nullopt);
    EXPECT_TRUE(byTitle(QStringLiteral("Kept")));
    {
        FinEntryEditor ed(s, stored, std::nullopt, {});
        blockOn(ed.remove());
        EXPECT_EQ(ed.result(), QDialog::Accepted);
    }
    EXPECT_EQ(byTitle(QStringLiteral("Kept")), std::nullopt);
}

TEST_F(FinScreen, InvoiceIsCopiedIntoTheFolderAndAMissingOneIsReported)
{
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("scan.pdf"));
    {
        QFile f(src);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF");
    }
    // Takes the place of the file dialog. Both hooks refer to this test's local variables, so they
    // may be called only while it runs.
    finPlatform().pickInvoice = [&](QWidget *) { return src; };
    QStringList opened;
    // Notes the path instead of starting a viewer. The path is taken by value, so it lives in the
    // coroutine itself.
    finPlatform().open = [&](QWidget *, QString path) -> QCoro::Task<> {
        opened << path;
        co_return;
    };
    FinancesScreen *s = open();
    FinEntryEditor ed(s, std::nullopt, std::nullopt, {});
    // The title has to be there before the invoice is attached, as the copy is named after it.
    ed.findChild<QLineEdit *>(QStringLiteral("titleEdit"))->setText(QStringLiteral("Dinner & Café (work)"));
    ed.attachInvoice();
    // Only the day of the stamp is compared; the time after the hyphen is left open.
    EXPECT_TRUE(QFileInfo(ed.invoicePath()).fileName().startsWith(QStringLiteral("Dinner__Caf_work_20260514-")));
    EXPECT_EQ(QFileInfo(ed.invoicePath()).absolutePath(),
              QFileInfo(AppDb::subDir(QStringLiteral("invoices"))).canonicalFilePath());
    blockOn(openFinInvoice(s, ed.invoicePath()));
    EXPECT_EQ(opened.size(), 1);
    // The count stays at 1: a missing file is never handed to the viewer, and the user gets a
    // message instead.
    blockOn(openFinInvoice(s, dir.filePath(QStringLiteral("gone.pdf"))));
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(snackText(s), kInvoiceMissing);
}

TEST_F(FinScreen, ProfilesAddSelectRenameAndDelete)
{
    FinancesScreen *s = open();
    ASSERT_TRUE(s->top()->findChild<QWidget *>(QStringLiteral("finProfilePersonal")));
    EXPECT_TRUE(
        static_cast<VFilterChip *>(s->top()->findChild<QWidget *>(QStringLiteral("finProfilePersonal")))->isSelected());
    EXPECT_TRUE(s->top()->findChild<QWidget *>(QStringLiteral("finAddBusiness")));
    // Personal can't be edited, so the edit action is absent until a business is selected.
    EXPECT_FALSE(s->top()->findChild<QWidget *>(QStringLiteral("finEditBusiness")));

    {
        FinProfileEditor ed(s, std::nullopt, s->profileId());
        // A name of blanks only saves nothing. Around a real name the blanks are cut, so " Side
        // Gig " is stored as "Side Gig".
        ed.findChild<QLineEdit *>(QStringLiteral("profileName"))->setText(QStringLiteral("  "));
        blockOn(ed.save());
        EXPECT_TRUE(blockOn(ops::finProfiles(store())).isEmpty());
        ed.findChild<QLineEdit *>(QStringLiteral("profileName"))->setText(QStringLiteral(" Side Gig "));
        ed.chooseColor(0xFFB86ADF);
        blockOn(ed.save());
    }
    settle();
    ASSERT_EQ(s->snapshot()->profiles.size(), 1);
    const FinProfile made = s->snapshot()->profiles.first();
    EXPECT_EQ(made.name, QStringLiteral("Side Gig"));
    EXPECT_EQ(made.colorValue, 0xFFB86ADFu);
    // A newly made business becomes the selected book.
    EXPECT_EQ(s->profileId(), made.id);
    EXPECT_TRUE(s->top()->findChild<QWidget *>(QStringLiteral("finEditBusiness")));

    add(QStringLiteral("Gig"), QStringLiteral("Income"), at(2026, 5, 3), 50, made.id);
    // The order is changed in the store and in the copy given to the editor. The editor has no
    // part in it, so a rename must write 4 back and not reset it.
    sql([](Sql &q) { q.exec(QStringLiteral("UPDATE fin_profiles SET sortOrder = 4")); });
    {
        FinProfile p = made;
        p.sortOrder = 4;
        FinProfileEditor ed(s, p, s->profileId());
        ed.findChild<QLineEdit *>(QStringLiteral("profileName"))->setText(QStringLiteral("Shop"));
        blockOn(ed.save());
    }
    settle();
    const FinProfile renamed = blockOn(ops::finProfiles(store())).first();
    EXPECT_EQ(renamed.name, QStringLiteral("Shop"));
    EXPECT_EQ(renamed.sortOrder, 4);
    // Entries refer to their book by id, so a rename leaves both them and the selection in place.
    EXPECT_EQ(byTitle(QStringLiteral("Gig"))->profileId, made.id);
    EXPECT_EQ(s->profileId(), made.id);

    {
        FinProfileEditor ed(s, renamed, s->profileId());
        bool asked = false;
        // Answers the question without a dialog. The first answer keeps the business and shows
        // that it was asked for; the second lets the delete go through.
        ed.confirmDelete = [&](QWidget *) -> QCoro::Task<bool> {
            asked = true;
            co_return false; // "Keep"
        };
        blockOn(ed.remove());
        EXPECT_TRUE(asked);
        EXPECT_EQ(blockOn(ops::finProfiles(store())).size(), 1);
        ed.confirmDelete = [](QWidget *) -> QCoro::Task<bool> { co_return true; };
        blockOn(ed.remove());
    }
    settle();
    EXPECT_TRUE(s->snapshot()->profiles.isEmpty());
    EXPECT_EQ(s->profileId(), std::nullopt);
    // Deleting a business doesn't delete its entries; they move to Personal.
    EXPECT_EQ(byTitle(QStringLiteral("Gig"))->profileId, std::nullopt);
    // The "?" turns a setting that isn't stored into a text that fails the comparison, so the
    // choice must have been written back as empty.
    EXPECT_EQ(test::storedText(fin::kProfile).value_or(QStringLiteral("?")), QString());
}

TEST_F(FinScreen, WhileAmountsAreHiddenNoTooltipTellsOne)
{
    add(QStringLiteral("Salary"), QStringLiteral("Income"), at(2026, 5, 2), 3000);
    add(QStringLiteral("Rent"), QStringLiteral("Expense"), at(2026, 5, 3), 1000);
    test::storeText(fin::kSavings, QStringLiteral("6000.0"));
    FinancesScreen *s = open();
    // The tile is looked up on each call, so a rebuilt tile is found too. The text for a missing
    // one makes a failed check readable where a null pointer would crash.
    auto tip = [&](const char *tile) {
        auto *t = s->figures() ? s->figures()->findChild<QWidget *>(QString::fromLatin1(tile)) : nullptr;
        return t ? t->toolTip() : QStringLiteral("<no tile>");
    };
    EXPECT_TRUE(tip("finStatRate").contains(Money::fmt(3000, 2)));
    EXPECT_TRUE(tip("finStatRunway").contains(Money::fmt(6000, 2)));
    blockOn(Money::setHidden(true));
    // The whole tooltip is replaced, so neither the amount nor the text around it is left to read.
    EXPECT_EQ(tip("finStatRate"), kFinAmountsHiddenTip);
    EXPECT_EQ(tip("finStatRunway"), kFinAmountsHiddenTip);
    // The setting belongs to Money and not to this screen, so it is switched back; the amounts
    // must then return to the tooltips.
    blockOn(Money::setHidden(false));
    EXPECT_TRUE(tip("finStatRate").contains(Money::fmt(3000, 2)));
}

// A reload shows its figures in the tiles on screen, each tile kept while it shows the same kind
// of figure; a tile that changes kind (a house added) is made anew.
TEST_F(FinScreen, AWriteShowsItsFiguresInTheTilesOnScreen)
{
    add(QStringLiteral("Salary"), QStringLiteral("Income"), at(2026, 5, 2), 3000);
    add(QStringLiteral("Rent"), QStringLiteral("Expense"), at(2026, 5, 3), 1000);
    FinancesScreen *s = open();
    auto tile = [&](const char *name) { return s->figures()->findChild<FinStatTile *>(QString::fromLatin1(name)); };
    auto value = [&](const char *name) { return tile(name) ? tile(name)->value() : QStringLiteral("<no tile>"); };
    // This pointer turns null if its tile is deleted, so the later comparison can't match a new
    // tile that happens to get the same address.
    const QPointer<FinStatTile> expenses = tile("finStatExpenses");
    ASSERT_TRUE(expenses);
    EXPECT_EQ(value("finStatExpenses"), Money::fmt(1000, 2));

    add(QStringLiteral("Groceries"), QStringLiteral("Expense"), at(2026, 5, 4), 250);
    settle();
    // 1000 + 250 = 1250 spent, and 3000 - 1250 = 1750 net; income has no new entry and keeps its
    // figure.
    EXPECT_EQ(value("finStatExpenses"), Money::fmt(1250, 2));
    EXPECT_EQ(value("finStatNet"), Money::fmt(1750, 2));
    EXPECT_EQ(value("finStatIncome"), Money::fmt(3000, 2));
    EXPECT_EQ(expenses.data(), tile("finStatExpenses")); // the same tile, showing the new sum
    auto *bars = s->figures()->findChild<FinTrendBars *>();
    ASSERT_TRUE(bars);
    // The last bar is the month shown, so the chart has to follow the same write.
    EXPECT_EQ(bars->months().last().expense, 1250);

    EXPECT_EQ(tile("finStatHouse")->label(), QStringLiteral("House (tap to add)"));
    // Only the worth is set, with no loan to take off, so the equity is the full 250000.
    blockOn(settings::set(fin::kHouseWorth, 250000.0));
    settle();
    EXPECT_EQ(tile("finStatHouse")->label(), QStringLiteral("House worth \u00B7 equity ") + Money::fmt(250000, 2));
    EXPECT_EQ(value("finStatHouse"), Money::fmt(250000, 2));
    EXPECT_EQ(value("finStatExpenses"), Money::fmt(1250, 2));
}

// In the light palette every tile's figure reads on its tile as body text does (4.5:1): the
// Invested figures were pale yellow on near-white, Savings a pale blue, House a pale orange.
// Measured on the picture: the tile's fill beside the ink of its figure.
TEST_F(FinScreen, EveryFigureReadsOnItsTileInTheLightPalette)
{
    add(QStringLiteral("Salary"), QStringLiteral("Income"), at(2026, 5, 2), 3000);
    add(QStringLiteral("Rent"), QStringLiteral("Expense"), at(2026, 5, 3), 1000);
    add(QStringLiteral("ETF"), QStringLiteral("Investment"), at(2026, 5, 6), 500);
    blockOn(settings::set(fin::kSavings, 14250.0));
    blockOn(settings::set(fin::kHouseWorth, 250000.0));
    switchPalette(true);
    // The palette is shared by all widgets. The guard restores it even when an ASSERT leaves the
    // test early.
    const auto dark = qScopeGuard([] { switchPalette(false); });
    FinancesScreen *s = open(1280);
    // Gives the screen time to lay out and paint before the picture is taken.
    QTest::qWait(100);
    const QImage shown = s->grab().toImage();
    const QList<FinStatTile *> tiles = s->figures()->findChildren<FinStatTile *>();
    QStringList seen;
    for (FinStatTile *t : tiles) {
        // A hidden tile leaves no pixels in the picture to measure.
        if (!t->isVisible())
            continue;
        seen << t->objectName();
        const QPoint at = t->mapTo(s, QPoint(0, 0));
        // Three pixels below the top edge, in the middle: clear of the rounded corners and above
        // the text.
        const QColor fill = shown.pixelColor(at + QPoint(t->width() / 2, 3));
        auto *value = t->findChild<MoneyText *>();
        ASSERT_TRUE(value);
        const QRect ink(value->mapTo(s, QPoint(0, 0)), value->size());
        // Starts at 1, the lowest possible ratio. Smoothed edges of the letters blend with the
        // fill and score lower, so the highest ratio found is that of the full ink colour.
        double best = 1;
        for (int y = ink.top(); y <= ink.bottom(); ++y)
            for (int x = ink.left(); x <= ink.right(); ++x)
                best = std::max(best, contrastRatio(fill, shown.pixelColor(x, y)));
        EXPECT_GE(best, 4.5) << t->objectName().toStdString() << " " << value->text().toStdString() << " on "
                             << fill.name().toStdString();
    }
    // Without this the loop would also pass if it had met no tiles at all.
    for (const char *name : {"finStatInvested", "finStatSavings", "finStatHouse", "finStatIncome", "finStatSubs"})
        EXPECT_TRUE(seen.contains(QString::fromLatin1(name))) << name;
}

TEST_F(FinScreen, ASwitchOfBookThatCannotBeStoredGoesBackAndSaysWhy)
{
    const qint64 side = addProfile(QStringLiteral("Side Gig"));
    FinancesScreen *s = open();
    // Refused only now, because the profile has to be stored and the screen loaded first.
    blockOn(store().refuseWrites(QStringLiteral("the data folder is being moved")));
    s->selectProfile(side);
    // The switch shows at once and the refusal comes later, so the test waits for the message
    // before it checks that the old book is back.
    ASSERT_TRUE(test::waitFor([&] { return !snackText(s).isEmpty(); }));
    EXPECT_TRUE(snackText(s).startsWith(QStringLiteral("Could not switch the book: ")));
    EXPECT_EQ(s->profileId(), std::nullopt);
    auto *personal = static_cast<VFilterChip *>(s->top()->findChild<QWidget *>(QStringLiteral("finProfilePersonal")));
    ASSERT_TRUE(personal);
    // The chips must follow as well, or the row would mark a book whose entries aren't shown.
    EXPECT_TRUE(personal->isSelected());
    blockOn(store().allowWrites());
}

TEST_F(FinScreen, TheBusinessActionsReadAsTheyShould)
{
    const qint64 side = addProfile(QStringLiteral("Side Gig"));
    FinancesScreen *s = open();
    auto *addChip = qobject_cast<QAbstractButton *>(s->top()->findChild<QWidget *>(QStringLiteral("finAddBusiness")));
    ASSERT_TRUE(addChip);
    EXPECT_EQ(addChip->text(), QStringLiteral("Add business"));

    FinProfile p = s->snapshot()->profiles.first();
    auto *ed = new FinProfileEditor(s, p, side);
    ed->show();
    bool done = false;
    // The lambda captures nothing and gets its pointers as parameters: the closure is gone when
    // this statement ends, while parameters are kept in the coroutine until it finishes.
    runLogged([](FinProfileEditor *e, bool *flag) -> QCoro::Task<> {
        co_await e->remove();
        *flag = true;
    }(ed, &done));
    QWidget *ask = nullptr;
    // The assignment inside the condition keeps the dialog once it is found, so no second search
    // is needed.
    ASSERT_TRUE(
        test::waitFor([&] { return (ask = s->window()->findChild<QWidget *>(QStringLiteral("confirmDialog"))); }));
    QStringList buttons;
    QPushButton *keep = nullptr;
    for (QPushButton *b : ask->findChildren<QPushButton *>()) {
        buttons << b->text();
        if (b->text() == QLatin1String("Keep"))
            keep = b;
    }
    // The list compares the order too: Keep comes before Delete.
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("Keep"), QStringLiteral("Delete")}));
    ASSERT_TRUE(keep);
    keep->click();
    // The coroutine must have finished before the editor is deleted below, as it still uses it
    // until then.
    ASSERT_TRUE(test::waitFor([&] { return done; }));
    EXPECT_EQ(blockOn(ops::finProfiles(store())).size(), 1); // kept
    EXPECT_TRUE(ed->isVisible());                            // the editor stays open
    delete ed;
}

TEST_F(FinScreen, ALongAmountIsShownWhole)
{
    FinEntry big = add(QStringLiteral("Lottery"), QStringLiteral("Income"), at(2026, 5, 2), 123456789012.34);
    FinancesScreen *s = open(700);
    const QString text = finEntryAmountText(big);
    // The width the full amount needs in the rows' bold font, against which the column is
    // compared.
    const int whole = QFontMetrics(vFont(14, QFont::ExtraBold)).horizontalAdvance(text);
    const int rowWidth = s->entryList()->viewport()->width();
    EXPECT_GE(FinEntryDelegate::amountWidth(big, rowWidth), whole); // the column grows
    // Where even that is too narrow, the amount is drawn smaller, never cut.
    const QFont f = vFont(14, QFont::ExtraBold);
    // Half the needed width forces a smaller font. With one pixel to spare the font comes back
    // unchanged.
    const QFont fitted = moneyFitFont(f, text, whole / 2);
    EXPECT_LE(QFontMetrics(fitted).horizontalAdvance(text), whole / 2);
    EXPECT_EQ(moneyFitFont(f, text, whole + 1), f);
    auto *income = s->figures()->findChild<FinStatTile *>(QStringLiteral("finStatIncome"));
    ASSERT_TRUE(income);
    EXPECT_EQ(income->value(), Money::fmt(123456789012.34, 2));
    auto *value = income->findChild<MoneyText *>();
    ASSERT_TRUE(value);
    // The tile's own figure follows the same rule: it gets at least its minimum width, and the
    // font fitted to that width holds the whole text.
    EXPECT_GE(value->width(), value->minimumSizeHint().width());
    EXPECT_LE(QFontMetrics(moneyFitFont(value->font(), value->text(), value->width())).horizontalAdvance(value->text()),
              value->width());
}

} // namespace

namespace {

// Optional preview for a look by eye: VEXO_FIN_SHOTS=<folder> writes the cash-flow tab wide and
// narrow in both palettes, and the entry editor.
TEST_F(FinScreen, PreviewShots)
{
    const QByteArray dir = qgetenv("VEXO_FIN_SHOTS");
    // In a normal run the variable isn't set, so the test is skipped and writes no files.
    if (dir.isEmpty())
        GTEST_SKIP() << "set VEXO_FIN_SHOTS to write previews";
    installVexoTheme();
    const qint64 side = addProfile(QStringLiteral("Side Gig"));
    FinProfile shop;
    shop.name = QStringLiteral("Webshop with a rather long business name");
    shop.colorValue = 0xFFE78B4E;
    blockOn(ops::saveFinProfile(store(), shop));
    add(QStringLiteral("Salary"), QStringLiteral("Income"), at(2026, 5, 1), 3200);
    add(QStringLiteral("Rent"), QStringLiteral("Expense"), at(2026, 4, 1), 1200, std::nullopt, true);
    FinEntry e = add(QStringLiteral("Groceries at the big market across the river, with a long title"),
                     QStringLiteral("Expense"), at(2026, 5, 6), 86.4);
    e.category = QStringLiteral("Household");
    e.invoicePath = QStringLiteral("/x/invoices/receipt.pdf");
    // Saved a second time to add the category and the invoice. The id is taken from the save,
    // because the same entry is opened in the editor further down.
    e.id = blockOn(ops::saveFinEntry(store(), e));
    add(QStringLiteral("ETF"), QStringLiteral("Investment"), at(2026, 5, 9), 500);
    add(QStringLiteral("Steam sale"), QStringLiteral("Expense"), at(2026, 5, 11), 39.99);
    add(QStringLiteral("Gig"), QStringLiteral("Income"), at(2026, 5, 8), 450, side);
    FinancesScreen *s = open(1280);
    for (bool light : {false, true}) {
        switchPalette(light);
        // Four pictures: each palette at 1280 and at 420 pixels wide. The 640 below only picks the
        // word for the file name.
        for (int w : {1280, 420}) {
            s->resize(w, 820);
            // Lets the new size and palette be laid out and painted before the grab.
            QTest::qWait(250);
            s->grab().save(QString::fromUtf8(dir) +
                           QStringLiteral("/fin_%1_%2.png")
                               .arg(w > 640 ? QStringLiteral("wide") : QStringLiteral("narrow"),
                                    light ? QStringLiteral("light") : QStringLiteral("dark")));
        }
    }
    switchPalette(false);
    s->resize(1280, 820);
    QTest::qWait(200);
    // June has no entries, which gives the picture of the empty month; the step back returns to
    // May for the editors.
    s->stepMonth(1);
    QTest::qWait(100);
    s->grab().save(QString::fromUtf8(dir) + QStringLiteral("/fin_empty.png"));
    s->stepMonth(-1);
    runLogged(s->editEntry(e));
    FinEntryEditor *ed = dialog<FinEntryEditor>();
    ASSERT_TRUE(ed);
    QTest::qWait(300);
    ed->grab().save(QString::fromUtf8(dir) + QStringLiteral("/fin_editor.png"));
    // Closing the dialog lets the waiting edit come to its end before the next editor is opened.
    ed->reject();
    runLogged(s->editProfile(std::nullopt));
    FinProfileEditor *pe = dialog<FinProfileEditor>();
    ASSERT_TRUE(pe);
    QTest::qWait(300);
    pe->grab().save(QString::fromUtf8(dir) + QStringLiteral("/fin_profile.png"));
    pe->reject();
    // Gives the last dialog time to finish closing before the test is torn down.
    QTest::qWait(100);
}

} // namespace

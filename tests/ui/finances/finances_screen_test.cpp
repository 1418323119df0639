#include "core/iso_time.h"
#include "core/money.h"
#include "core/ops/finance_ops.h"
#include "core/records/finance_rules.h"
#include "core/settings/finance_settings.h"
#include "core/settings/setting_store.h"
#include "services/error_log.h"
#include "ui/finances/entry_editor.h"
#include "ui/finances/entry_list.h"
#include "ui/finances/fin_figures.h"
#include "ui/finances/finances_keys.h"
#include "ui/finances/finances_platform.h"
#include "ui/finances/finances_screen.h"
#include "ui/finances/profile_editor.h"
#include "ui/finances/stat_tile.h"
#include "ui/finances/trend_chart.h"
#include "ui/kit/screen_binding.h"
#include "ui/kit/theme.h"
#include "ui/kit/tone_color.h"
#include "ui/screen_test.h"
#include "ui/widgets/filter_chip.h"
#include "ui/widgets/money_text.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace vexo;
using test::snackText;
using test::waitFor;

namespace {

QDateTime at(int y, int m, int d, int h = 12) { return QDateTime(QDate(y, m, d), QTime(h, 0)); }

// The newest message at the bottom of the window (an older one is still being removed).
class FinScreen : public test::ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        fixClock(at(2026, 5, 14));
        m_saved = finPlatform();
    }
    void TearDown() override
    {
        // Writes the screen started (the selected book) finish before the store goes.
        if (m_screen)
            settle();
        m_screen.reset();
        finPlatform() = m_saved;
        ScreenTest::TearDown();
    }
    FinEntry add(QString title, QString kind, QDateTime date, double amount = 10, std::optional<qint64> profile = {},
                 bool recurring = false)
    {
        FinEntry e;
        e.title = title;
        e.kind = kind;
        e.date = date;
        e.amount = amount;
        e.profileId = profile;
        e.recurring = recurring;
        e.id = blockOn(ops::saveFinEntry(store(), e));
        return e;
    }
    qint64 addProfile(QString name, int sortOrder = 0)
    {
        FinProfile p;
        p.name = name;
        p.sortOrder = sortOrder;
        p.id = blockOn(ops::saveFinProfile(store(), p));
        return *p.id;
    }
    FinancesScreen *open(int width = 1100)
    {
        m_screen = std::make_unique<FinancesScreen>();
        m_screen->resize(width, 760);
        m_screen->show();
        settle();
        return m_screen.get();
    }
    // Waits until a load has been applied and no further load starts or is pending for a while.
    void settle()
    {
        ASSERT_TRUE(settleReload([&] { return m_screen->applied(); }, *m_screen->binding()->live(),
                                 [&] { return m_screen->loading(); }));
        ASSERT_TRUE(m_screen->snapshot());
    }
    template <typename T>
    T *dialog()
    {
        T *d = nullptr;
        (void)QTest::qWaitFor([&] { return (d = m_screen->findChild<T *>()) != nullptr; }, 3000);
        return d;
    }
    std::optional<FinEntry> byTitle(const QString &title)
    {
        for (const FinEntry &e : blockOn(ops::finEntries(store())))
            if (e.title == title)
                return e;
        return std::nullopt;
    }

    std::unique_ptr<FinancesScreen> m_screen;
    FinPlatform m_saved;
};

TEST(FinRows, SubtitleSignAndColour)
{
    FinEntry e;
    e.kind = QStringLiteral("Expense");
    e.date = at(2026, 5, 5);
    EXPECT_EQ(finEntrySubtitle(e), QStringLiteral("Expense · 5 May"));
    e.category = QStringLiteral("Home");
    EXPECT_EQ(finEntrySubtitle(e), QStringLiteral("Expense · Home · 5 May"));
    e.kind = QStringLiteral("Investment");
    e.amount = 100;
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
    EXPECT_EQ(s->entryList()->entryModel()->rowCount(), 2);
    EXPECT_EQ(s->view().income, 3000);
    s->setKindFilter(QStringLiteral("Expense"));
    EXPECT_EQ(s->entryList()->entryModel()->rowCount(), 1);
    EXPECT_EQ(s->view().income, 3000);
    s->setKindFilter(std::nullopt);
    s->stepMonth(1);
    EXPECT_EQ(s->month(), QDate(2026, 6, 1));
    EXPECT_EQ(s->findChild<QLabel *>(QStringLiteral("finEmpty"))->text(),
              QStringLiteral("No entries in June \u2014 add revenue, expenses or investments."));
    EXPECT_TRUE(s->findChild<QLabel *>(QStringLiteral("finEmpty"))->isVisible());
    s->stepMonth(-8);
    EXPECT_EQ(s->month(), QDate(2025, 10, 1));
}

TEST_F(FinScreen, AStoredProfileThatIsGoneSelectsPersonal)
{
    addProfile(QStringLiteral("Side"));
    add(QStringLiteral("Orphan"), QStringLiteral("Income"), at(2026, 5, 2), 10);
    sql([](Sql &q) { q.exec(QStringLiteral("UPDATE fin_entries SET profileId = 7")); });
    test::storeText(fin::kProfile, QStringLiteral("7"));
    FinancesScreen *s = open();
    EXPECT_EQ(s->profileId(), std::nullopt);
    EXPECT_EQ(s->view().profileName, QStringLiteral("Personal"));
    EXPECT_EQ(s->entryList()->entryModel()->rowCount(), 0);
}

TEST_F(FinScreen, TwentyOverlappingLoadsLeaveOneCopy)
{
    add(QStringLiteral("Rent"), QStringLiteral("Expense"), at(2026, 4, 5), 900, std::nullopt, true);
    FinancesScreen *s = open();
    for (int i = 0; i < 20; ++i)
        s->binding()->reloadNow();
    settle();
    int copies = 0;
    for (const FinEntry &e : blockOn(ops::finEntries(store())))
        copies += sameMonth(e.date, at(2026, 5, 1)) ? 1 : 0;
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(s->entryList()->entryModel()->rowCount(), 1);
}

// The Tools menu runs its own loop inside the button's press. A tab picked while it is open
// rebuilds the header that holds the button and the menu; nothing may be freed under them.
TEST_F(FinScreen, ATabPickedWhileTheToolsMenuIsOpenRebuildsTheHeaderSafely)
{
    add(QStringLiteral("A"), QStringLiteral("Income"), at(2026, 5, 2), 1);
    FinancesScreen *s = open();
    for (const QString &tab : {QStringLiteral("Debts"), QStringLiteral("Cashflow")}) {
        auto *tools = s->findChild<QToolButton *>(QStringLiteral("finTools"));
        ASSERT_TRUE(tools);
        bool picked = false;
        QTimer::singleShot(50, s, [&] {
            for (QPushButton *b : s->findChildren<QPushButton *>())
                if (b->text() == tab && b->isVisible()) {
                    b->click();
                    picked = true;
                    break;
                }
            if (QWidget *menu = QApplication::activePopupWidget())
                menu->close();
        });
        QTest::mouseClick(tools, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return picked; }, 2000)) << tab.toStdString();
        QTest::qWait(50);
        EXPECT_TRUE(s->findChild<QToolButton *>(QStringLiteral("finTools"))) << tab.toStdString();
    }
    // Each of its entries, then a tab at once, while what the entry started is still running.
    QTemporaryDir dir;
    finPlatform().savePath = [&](QWidget *, const QString &, const QString &name) { return dir.filePath(name); };
    for (const QString &entry : {QStringLiteral("budgets"), QStringLiteral("csv_month"), QStringLiteral("csv_all")}) {
        auto *tools = s->findChild<QToolButton *>(QStringLiteral("finTools"));
        ASSERT_TRUE(tools);
        QTimer::singleShot(50, s, [&] {
            for (QAction *a : tools->findChild<QMenu *>()->actions())
                if (a->data().toString() == entry)
                    a->trigger();
            if (QWidget *menu = QApplication::activePopupWidget())
                menu->close();
            for (QPushButton *b : s->findChildren<QPushButton *>())
                if (b->text() == QStringLiteral("Debts") && b->isVisible()) {
                    b->click();
                    break;
                }
        });
        QTest::mouseClick(tools, Qt::LeftButton);
        QTest::qWait(200);
        QTest::keyClick(s, Qt::Key_Escape);
        QTest::qWait(50);
        s->repaint();
        EXPECT_TRUE(s->findChild<QToolButton *>(QStringLiteral("finTools"))) << entry.toStdString();
    }
}

// A click the way the window system delivers it: to the window at a point, events processed after.
void clickInWindow(QWidget *w)
{
    QTest::mouseClick(w->window()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      w->mapTo(w->window(), w->rect().center()));
}

// The Tools menu opens without holding the button's press: a reload or a tab picked right after
// it rebuilds the header (button included) while nothing of the old one is still running.
TEST_F(FinScreen, TheToolsMenuOpensWithoutALoopInsideTheButton)
{
    add(QStringLiteral("A"), QStringLiteral("Income"), at(2026, 5, 2), 1);
    FinancesScreen *s = open();
    for (const QString &tab : {QStringLiteral("Debts"), QStringLiteral("Cashflow"), QStringLiteral("Debts")}) {
        auto *tools = s->findChild<QToolButton *>(QStringLiteral("finTools"));
        ASSERT_TRUE(tools);
        // Were the menu to run its own loop, this would close it from inside and the check below
        // would find no menu open.
        QTimer::singleShot(300, s, [] {
            if (QWidget *menu = QApplication::activePopupWidget())
                menu->close();
        });
        clickInWindow(tools);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu) << tab.toStdString();
        EXPECT_FALSE(menu->actions().isEmpty());
        menu->close();
        QPushButton *pick = nullptr;
        for (QPushButton *b : s->findChildren<QPushButton *>())
            if (b->text() == tab && b->isVisible())
                pick = b;
        ASSERT_TRUE(pick) << tab.toStdString();
        clickInWindow(pick);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::qWait(350);
        EXPECT_TRUE(s->findChild<QToolButton *>(QStringLiteral("finTools"))) << tab.toStdString();
    }
}

// An export picked in the Tools menu: its file picker runs a loop of its own, in which a reload
// rebuilds the header and deletes the menu. The picker must not run inside the menu's click, or
// the menu's code goes on in freed memory when it returns.
TEST_F(FinScreen, AnExportsPickerRunsAfterTheMenusClickAndSurvivesARebuild)
{
    add(QStringLiteral("A"), QStringLiteral("Income"), at(2026, 5, 2), 1);
    FinancesScreen *s = open();
    QTemporaryDir dir;
    bool clickReturned = false, picked = false;
    finPlatform().savePath = [&](QWidget *, const QString &, const QString &name) {
        picked = true;
        EXPECT_TRUE(clickReturned) << "the picker ran inside the menu's click";
        s->setTab(QStringLiteral("debts")); // what a reload in the picker's loop does to the header
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return dir.filePath(name);
    };
    auto *tools = s->findChild<QToolButton *>(QStringLiteral("finTools"));
    ASSERT_TRUE(tools);
    clickInWindow(tools);
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    QAction *month = nullptr;
    for (QAction *a : menu->actions())
        if (a->data().toString() == QStringLiteral("csv_month"))
            month = a;
    ASSERT_TRUE(month);
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(month).center());
    clickReturned = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return picked && snackText(s).startsWith(QStringLiteral("Exported")); }, 3000));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("vexo-finances-personal-2026-05.csv"))));
    EXPECT_TRUE(s->findChild<QToolButton *>(QStringLiteral("finTools")));
}

TEST_F(FinScreen, ExportsTheBookOfTheMonthOrEverything)
{
    const qint64 side = addProfile(QStringLiteral("Side Gig"));
    add(QStringLiteral("A"), QStringLiteral("Income"), at(2026, 5, 2), 1);
    add(QStringLiteral("B"), QStringLiteral("Expense"), at(2026, 5, 3), 2);
    add(QStringLiteral("C"), QStringLiteral("Investment"), at(2026, 5, 4), 3);
    add(QStringLiteral("D"), QStringLiteral("Expense"), at(2026, 3, 4), 4);
    add(QStringLiteral("E"), QStringLiteral("Expense"), at(2026, 5, 4), 5, side);
    QTemporaryDir dir;
    QStringList offered;
    finPlatform().savePath = [&](QWidget *, const QString &title, const QString &name) {
        EXPECT_EQ(title, QStringLiteral("Export finances CSV"));
        offered << name;
        return dir.filePath(name);
    };
    FinancesScreen *s = open();
    s->setKindFilter(QStringLiteral("Income")); // does not narrow the export
    EXPECT_EQ(blockOn(s->exportCsv(false)), 3);
    EXPECT_EQ(snackText(s), QStringLiteral("Exported 3 entries."));
    QFile f(dir.filePath(QStringLiteral("vexo-finances-personal-2026-05.csv")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("date,kind,category,title,amount,notes,invoice\n2026-05-04,Investment,"));
    EXPECT_FALSE(bytes.contains('\r'));
    EXPECT_EQ(blockOn(s->exportCsv(true)), 4);
    // Every month of this book, newest first, and nothing of the other book.
    QFile every(dir.filePath(QStringLiteral("vexo-finances-personal-all.csv")));
    ASSERT_TRUE(every.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = every.readAll().split('\n');
    ASSERT_EQ(lines.size(), 6); // the header, four entries and the empty end
    QStringList dates;
    for (qsizetype i = 1; i < 5; ++i)
        dates << QString::fromUtf8(lines.at(i).left(10));
    EXPECT_EQ(dates, (QStringList{QStringLiteral("2026-05-04"), QStringLiteral("2026-05-03"),
                                  QStringLiteral("2026-05-02"), QStringLiteral("2026-03-04")}));
    EXPECT_EQ(lines.at(2), QByteArray("2026-05-03,Expense,\"\",\"B\",2.00,\"\",\"\""));
    s->selectProfile(side);
    s->stepMonth(1);
    EXPECT_EQ(blockOn(s->exportCsv(false)), 0);
    // Its message follows the ones still shown.
    EXPECT_TRUE(waitFor([&] { return snackText(s) == QStringLiteral("Exported 0 entries."); }))
        << snackText(s).toStdString();
    EXPECT_EQ(offered, (QStringList{QStringLiteral("vexo-finances-personal-2026-05.csv"),
                                    QStringLiteral("vexo-finances-personal-all.csv"),
                                    QStringLiteral("vexo-finances-side-gig-2026-06.csv")}));
    QFile empty(dir.filePath(offered.last()));
    ASSERT_TRUE(empty.open(QIODevice::ReadOnly));
    EXPECT_EQ(empty.readAll(), QByteArray("date,kind,category,title,amount,notes,invoice\n"));
    // Cancelled: nothing written, nothing said.
    finPlatform().savePath = [](QWidget *, const QString &, const QString &) { return QString(); };
    EXPECT_EQ(blockOn(s->exportCsv(false)), std::nullopt);
}

TEST_F(FinScreen, EditorReadsAmountsAndRefusesWhatIsNotOne)
{
    FinancesScreen *s = open();
    runLogged(s->editEntry(std::nullopt));
    FinEntryEditor *ed = dialog<FinEntryEditor>();
    ASSERT_TRUE(ed);
    EXPECT_EQ(ed->findChild<QComboBox *>(QStringLiteral("booksBox")), nullptr); // no business: no "Books:" row
    EXPECT_EQ(ed->kind(), QStringLiteral("Income"));
    ed->findChild<QLineEdit *>(QStringLiteral("titleEdit"))->setText(QStringLiteral("Lunch"));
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
    EXPECT_EQ(byTitle(QStringLiteral("Lunch")), std::nullopt);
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
        FinEntryEditor ed(s, precise, std::nullopt, s->snapshot()->profiles);
        EXPECT_EQ(ed.findChild<QLineEdit *>(QStringLiteral("entryAmount"))->text(),
                  QStringLiteral("12.3450")); // "12.345" would read as 12345
        blockOn(ed.save());
        EXPECT_EQ(byTitle(QStringLiteral("Precise"))->amount, 12.345);
    }
    {
        FinEntry half = precise;
        half.amount = 12.5;
        FinEntryEditor ed(s, half, std::nullopt, s->snapshot()->profiles);
        EXPECT_EQ(ed.findChild<QLineEdit *>(QStringLiteral("entryAmount"))->text(), QStringLiteral("12.50"));
    }
    s->selectProfile(side);
    {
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
        EXPECT_EQ(byTitle(QStringLiteral("Mine"))->profileId, std::nullopt);
    }
}

TEST_F(FinScreen, AFailedWriteIsShownAndKeepsWhatWasTyped)
{
    FinEntry stored = add(QStringLiteral("Kept"), QStringLiteral("Expense"), at(2026, 5, 2), 20);
    FinancesScreen *s = open();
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
        EXPECT_EQ(ed.findChild<QLineEdit *>(QStringLiteral("entryAmount"))->text(), QStringLiteral("4,5"));
        EXPECT_NE(ed.result(), QDialog::Accepted);
    }
    {
        FinEntryEditor ed(s, stored, std::nullopt, {});
        blockOn(ed.remove());
        EXPECT_TRUE(ed.findChild<QLabel *>(QStringLiteral("editorError"))
                        ->text()
                        .startsWith(QStringLiteral("Could not delete the entry: ")));
    }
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
    finPlatform().pickInvoice = [&](QWidget *) { return src; };
    QStringList opened;
    finPlatform().open = [&](QWidget *, QString path) -> QCoro::Task<> {
        opened << path;
        co_return;
    };
    FinancesScreen *s = open();
    FinEntryEditor ed(s, std::nullopt, std::nullopt, {});
    ed.findChild<QLineEdit *>(QStringLiteral("titleEdit"))->setText(QStringLiteral("Dinner & Café (work)"));
    ed.attachInvoice();
    EXPECT_TRUE(QFileInfo(ed.invoicePath()).fileName().startsWith(QStringLiteral("Dinner__Caf_work_20260514-")));
    EXPECT_EQ(QFileInfo(ed.invoicePath()).absolutePath(),
              QFileInfo(AppDb::subDir(QStringLiteral("invoices"))).canonicalFilePath());
    blockOn(openFinInvoice(s, ed.invoicePath()));
    EXPECT_EQ(opened.size(), 1);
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
    EXPECT_FALSE(s->top()->findChild<QWidget *>(QStringLiteral("finEditBusiness")));

    {
        FinProfileEditor ed(s, std::nullopt, s->profileId());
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
    EXPECT_EQ(s->profileId(), made.id);
    EXPECT_TRUE(s->top()->findChild<QWidget *>(QStringLiteral("finEditBusiness")));

    add(QStringLiteral("Gig"), QStringLiteral("Income"), at(2026, 5, 3), 50, made.id);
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
    EXPECT_EQ(byTitle(QStringLiteral("Gig"))->profileId, made.id);
    EXPECT_EQ(s->profileId(), made.id);

    {
        FinProfileEditor ed(s, renamed, s->profileId());
        bool asked = false;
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
    EXPECT_EQ(byTitle(QStringLiteral("Gig"))->profileId, std::nullopt);
    EXPECT_EQ(test::storedText(fin::kProfile).value_or(QStringLiteral("?")), QString());
}

// Reads a CSV file the way Python's csv module does (the reader spreadsheet imports follow):
// one list of cells per record.
QList<QStringList> readCsvWithPython(const QString &path)
{
    QProcess py;
    py.start(QStringLiteral("python3"), {QStringLiteral("-c"),
                                         QStringLiteral("import csv, json, sys\n"
                                                        "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                                                        "    print(json.dumps(list(csv.reader(f))))\n"),
                                         path});
    if (!py.waitForFinished(30000) || py.exitCode() != 0) {
        ADD_FAILURE() << "python3 could not read the file: " << py.readAllStandardError().toStdString();
        return {};
    }
    QList<QStringList> rows;
    for (const QJsonValue &row : QJsonDocument::fromJson(py.readAllStandardOutput()).array()) {
        QStringList cells;
        for (const QJsonValue &c : row.toArray())
            cells << c.toString();
        rows << cells;
    }
    return rows;
}

TEST_F(FinScreen, AnExportedTitleThatLooksLikeAFormulaReadsBackAsText)
{
    add(QStringLiteral("=1+1"), QStringLiteral("Expense"), at(2026, 5, 5), 1);
    add(QStringLiteral("+31 6 123"), QStringLiteral("Income"), at(2026, 5, 4), 2.5);
    add(QStringLiteral("@SUM(A1)"), QStringLiteral("Expense"), at(2026, 5, 3), 3);
    FinEntry refund = add(QStringLiteral("-5 refund"), QStringLiteral("Income"), at(2026, 5, 2), 5);
    refund.category = QStringLiteral("\tTab");
    refund.notes = QStringLiteral("\rreturn, and \"quoted\"");
    blockOn(ops::saveFinEntry(store(), refund));
    QTemporaryDir dir;
    finPlatform().savePath = [&](QWidget *, const QString &, const QString &name) { return dir.filePath(name); };
    FinancesScreen *s = open();
    ASSERT_EQ(blockOn(s->exportCsv(false)), 4);

    const QList<QStringList> rows =
        readCsvWithPython(dir.filePath(QStringLiteral("vexo-finances-personal-2026-05.csv")));
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[0], QStringLiteral("date,kind,category,title,amount,notes,invoice").split(QLatin1Char(',')));
    const QStringList titles{QStringLiteral("'=1+1"), QStringLiteral("'+31 6 123"), QStringLiteral("'@SUM(A1)"),
                             QStringLiteral("'-5 refund")};
    const QStringList amounts{QStringLiteral("1.00"), QStringLiteral("2.50"), QStringLiteral("3.00"),
                              QStringLiteral("5.00")};
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(rows[i + 1].size(), 7) << i; // one cell each, nothing split
        EXPECT_EQ(rows[i + 1][3], titles[i]);
        EXPECT_EQ(rows[i + 1][4], amounts[i]); // amounts stay plain numbers
    }
    EXPECT_EQ(rows[4][2], QStringLiteral("'\tTab"));
    EXPECT_EQ(rows[4][5], QStringLiteral("'\rreturn, and \"quoted\""));
}

TEST_F(FinScreen, WhileAmountsAreHiddenNoTooltipTellsOne)
{
    add(QStringLiteral("Salary"), QStringLiteral("Income"), at(2026, 5, 2), 3000);
    add(QStringLiteral("Rent"), QStringLiteral("Expense"), at(2026, 5, 3), 1000);
    test::storeText(fin::kSavings, QStringLiteral("6000.0"));
    FinancesScreen *s = open();
    auto tip = [&](const char *tile) {
        auto *t = s->figures() ? s->figures()->findChild<QWidget *>(QString::fromLatin1(tile)) : nullptr;
        return t ? t->toolTip() : QStringLiteral("<no tile>");
    };
    EXPECT_TRUE(tip("finStatRate").contains(Money::fmt(3000, 2)));
    EXPECT_TRUE(tip("finStatRunway").contains(Money::fmt(6000, 2)));
    blockOn(Money::setHidden(true));
    EXPECT_EQ(tip("finStatRate"), kFinAmountsHiddenTip);
    EXPECT_EQ(tip("finStatRunway"), kFinAmountsHiddenTip);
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
    const QPointer<FinStatTile> expenses = tile("finStatExpenses");
    ASSERT_TRUE(expenses);
    EXPECT_EQ(value("finStatExpenses"), Money::fmt(1000, 2));

    add(QStringLiteral("Groceries"), QStringLiteral("Expense"), at(2026, 5, 4), 250);
    settle();
    EXPECT_EQ(value("finStatExpenses"), Money::fmt(1250, 2));
    EXPECT_EQ(value("finStatNet"), Money::fmt(1750, 2));
    EXPECT_EQ(value("finStatIncome"), Money::fmt(3000, 2));
    EXPECT_EQ(expenses.data(), tile("finStatExpenses")); // the same tile, showing the new sum
    auto *bars = s->figures()->findChild<FinTrendBars *>();
    ASSERT_TRUE(bars);
    EXPECT_EQ(bars->months().last().expense, 1250);

    EXPECT_EQ(tile("finStatHouse")->label(), QStringLiteral("House (tap to add)"));
    blockOn(settings::set(fin::kHouseWorth, 250000.0));
    settle();
    EXPECT_EQ(tile("finStatHouse")->label(), QStringLiteral("House worth \u00B7 equity ") + Money::fmt(250000, 2));
    EXPECT_EQ(value("finStatHouse"), Money::fmt(250000, 2));
    EXPECT_EQ(value("finStatExpenses"), Money::fmt(1250, 2));
}

TEST_F(FinScreen, ASwitchOfBookThatCannotBeStoredGoesBackAndSaysWhy)
{
    const qint64 side = addProfile(QStringLiteral("Side Gig"));
    FinancesScreen *s = open();
    blockOn(store().refuseWrites(QStringLiteral("the data folder is being moved")));
    s->selectProfile(side);
    ASSERT_TRUE(test::waitFor([&] { return !snackText(s).isEmpty(); }));
    EXPECT_TRUE(snackText(s).startsWith(QStringLiteral("Could not switch the book: ")));
    EXPECT_EQ(s->profileId(), std::nullopt);
    auto *personal = static_cast<VFilterChip *>(s->top()->findChild<QWidget *>(QStringLiteral("finProfilePersonal")));
    ASSERT_TRUE(personal);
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
    runLogged([](FinProfileEditor *e, bool *flag) -> QCoro::Task<> {
        co_await e->remove();
        *flag = true;
    }(ed, &done));
    QWidget *ask = nullptr;
    ASSERT_TRUE(
        test::waitFor([&] { return (ask = s->window()->findChild<QWidget *>(QStringLiteral("confirmDialog"))); }));
    QStringList buttons;
    QPushButton *keep = nullptr;
    for (QPushButton *b : ask->findChildren<QPushButton *>()) {
        buttons << b->text();
        if (b->text() == QLatin1String("Keep"))
            keep = b;
    }
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("Keep"), QStringLiteral("Delete")}));
    ASSERT_TRUE(keep);
    keep->click();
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
    const int whole = QFontMetrics(vFont(14, QFont::ExtraBold)).horizontalAdvance(text);
    const int rowWidth = s->entryList()->viewport()->width();
    EXPECT_GE(FinEntryDelegate::amountWidth(big, rowWidth), whole); // the column grows
    // Where even that is too narrow, the amount is drawn smaller, never cut.
    const QFont f = vFont(14, QFont::ExtraBold);
    const QFont fitted = moneyFitFont(f, text, whole / 2);
    EXPECT_LE(QFontMetrics(fitted).horizontalAdvance(text), whole / 2);
    EXPECT_EQ(moneyFitFont(f, text, whole + 1), f);
    auto *income = s->figures()->findChild<FinStatTile *>(QStringLiteral("finStatIncome"));
    ASSERT_TRUE(income);
    EXPECT_EQ(income->value(), Money::fmt(123456789012.34, 2));
    auto *value = income->findChild<MoneyText *>();
    ASSERT_TRUE(value);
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
    e.id = blockOn(ops::saveFinEntry(store(), e));
    add(QStringLiteral("ETF"), QStringLiteral("Investment"), at(2026, 5, 9), 500);
    add(QStringLiteral("Steam sale"), QStringLiteral("Expense"), at(2026, 5, 11), 39.99);
    add(QStringLiteral("Gig"), QStringLiteral("Income"), at(2026, 5, 8), 450, side);
    FinancesScreen *s = open(1280);
    for (bool light : {false, true}) {
        switchPalette(light);
        for (int w : {1280, 420}) {
            s->resize(w, 820);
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
    s->stepMonth(1);
    QTest::qWait(100);
    s->grab().save(QString::fromUtf8(dir) + QStringLiteral("/fin_empty.png"));
    s->stepMonth(-1);
    runLogged(s->editEntry(e));
    FinEntryEditor *ed = dialog<FinEntryEditor>();
    ASSERT_TRUE(ed);
    QTest::qWait(300);
    ed->grab().save(QString::fromUtf8(dir) + QStringLiteral("/fin_editor.png"));
    ed->reject();
    runLogged(s->editProfile(std::nullopt));
    FinProfileEditor *pe = dialog<FinProfileEditor>();
    ASSERT_TRUE(pe);
    QTest::qWait(300);
    pe->grab().save(QString::fromUtf8(dir) + QStringLiteral("/fin_profile.png"));
    pe->reject();
    QTest::qWait(100);
}

} // namespace

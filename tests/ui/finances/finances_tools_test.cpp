// The Finances Tools menu and what its entries start: the CSV exports and their file picker.
#include "ui/finances/fin_screen_fixture.h"

using namespace vexo;
using test::snackText;
using test::waitFor;

namespace {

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

} // namespace

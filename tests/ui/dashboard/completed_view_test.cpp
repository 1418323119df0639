// The progress block's list of completed to-dos: an in-window card that reads its rows a page
// at a time, however many there are.
#include "core/iso_time.h"
#include "core/ops/dashboard_ops.h"
#include "core/ops/project_ops.h"
#include "services/error_log.h"
#include "support/test_env.h"
#include "ui/dashboard/blocks/completed_dialog.h"
#include "ui/dashboard/blocks/stats_block.h"

#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QTest>

using namespace vexo;

namespace {

class CompletedView : public test::StoreTest {
protected:
    // `n` to-dos completed on `day`, one minute apart from 9:00, titled "Done <i>".
    void seedCompleted(int n, QDate day, std::optional<qint64> project = std::nullopt)
    {
        sql([&](Sql &s) {
            Transaction tx(s);
            for (int i = 0; i < n; ++i)
                s.exec(QStringLiteral("INSERT INTO todos (title, projectId, priority, sortOrder, completedAt, "
                                      "createdAt) VALUES (?, ?, 0, 0, ?, ?)"),
                       {QStringLiteral("Done %1").arg(i), project ? QVariant(*project) : QVariant(),
                        localIso(QDateTime(day, QTime(9, 0)).addSecs(60 * (i % 600))),
                        localIso(QDateTime(day, QTime(8, 0)))});
            tx.commit();
        });
    }

    CompletedDialog *openOver(QWidget &host, QDateTime from, QDateTime to, QHash<qint64, Project> projects = {})
    {
        runLogged(CompletedDialog::show(&host, QStringLiteral("Completed this year"), from, to, projects));
        CompletedDialog *dlg = nullptr;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                dlg = host.findChild<CompletedDialog *>();
                return dlg && dlg->isVisible();
            },
            5000));
        return dlg;
    }
};

// Rows that share a completion time are still paged without overlap or gaps: the order breaks
// ties by id.
TEST_F(CompletedView, PagesOfEqualCompletionTimesNeitherOverlapNorSkip)
{
    const QDate day(2026, 2, 3);
    sql([&](Sql &s) {
        Transaction tx(s);
        for (int i = 0; i < 250; ++i)
            s.exec(QStringLiteral("INSERT INTO todos (title, priority, sortOrder, completedAt, createdAt) "
                                  "VALUES (?, 0, 0, ?, ?)"),
                   {QStringLiteral("T%1").arg(i), localIso(QDateTime(day, QTime(9, i % 3))),
                    localIso(QDateTime(day, QTime(8, 0)))});
        tx.commit();
    });
    const QDateTime from(day, QTime(0, 0)), to(day.addDays(1), QTime(0, 0));
    QSet<qint64> seen;
    QString previous = QStringLiteral("~");
    for (int offset = 0; offset < 250; offset += 40) {
        const CompletedPage page = blockOn(ops::completedPage(store(), from, to, offset, 40, offset == 0));
        if (offset == 0)
            EXPECT_EQ(page.total, 250);
        else
            EXPECT_EQ(page.total, -1);
        for (const Todo &t : page.rows) {
            EXPECT_FALSE(seen.contains(*t.id)) << "row " << *t.id << " on two pages";
            seen.insert(*t.id);
            const QString at = localIso(*t.completedAt);
            EXPECT_LE(at, previous); // newest first
            previous = at;
        }
    }
    EXPECT_EQ(seen.size(), 250);
    // The end of the period is not part of it.
    EXPECT_EQ(blockOn(ops::completedPage(store(), from, QDateTime(day, QTime(9, 1)), 0, 10, true)).total, 84);
}

// Opening a year of 5,000 completions reads one page; the rows are painted, not widgets, and
// scrolling from the top to the end reads the pages it passes and keeps only a few of them.
TEST_F(CompletedView, AYearOfCompletionsOpensWithOnePageAndScrollsWithoutKeepingThemAll)
{
    seedCompleted(5000, QDate(2026, 2, 3));
    fixClock(QDateTime(QDate(2026, 3, 1), QTime(12, 0)));
    QWidget host;
    host.resize(900, 800);
    host.show();
    CompletedDialog *dlg =
        openOver(host, QDateTime(QDate(2026, 1, 1), QTime(0, 0)), QDateTime(QDate(2026, 3, 2), QTime(12, 0)));
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->parentWidget(), &host); // over the window, not a window of its own
    EXPECT_EQ(dlg->findChild<QLabel *>(QStringLiteral("completedCount"))->text(), QStringLiteral("5,000"));
    ASSERT_NE(dlg->list(), nullptr);
    EXPECT_EQ(dlg->list()->model()->rowCount(), 5000);
    EXPECT_EQ(dlg->model()->pagesRead(), 1);
    EXPECT_LE(dlg->findChildren<QWidget *>().size(), 40);
    EXPECT_LE(dlg->card()->height(), 620);
    EXPECT_EQ(dlg->model()->todo(0)->title, QStringLiteral("Done 4799")); // newest first

    QScrollBar *bar = dlg->list()->verticalScrollBar();
    for (int v = 0; v <= bar->maximum(); v += bar->maximum() / 60) {
        bar->setValue(v);
        dlg->list()->viewport()->repaint();
        QCoreApplication::processEvents();
    }
    bar->setValue(bar->maximum());
    const int last = 4999;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            dlg->list()->viewport()->repaint();
            return dlg->model()->todo(last) != nullptr;
        },
        5000));
    EXPECT_LE(dlg->model()->keptPages(), CompletedModel::kKeptPages);
    EXPECT_LE(dlg->model()->pagesRead(), 5000 / CompletedModel::kPage + 1);
    EXPECT_EQ(dlg->model()->data(dlg->model()->index(last), Qt::DisplayRole).toString().left(5),
              QStringLiteral("Done "));

    QTest::keyClick(dlg, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return host.findChild<CompletedDialog *>() == nullptr; }, 5000));
}

TEST_F(CompletedView, AnEmptyPeriodSaysSoWithTheCountZero)
{
    QWidget host;
    host.resize(900, 800);
    host.show();
    CompletedDialog *dlg =
        openOver(host, QDateTime(QDate(2026, 1, 1), QTime(0, 0)), QDateTime(QDate(2026, 1, 8), QTime(0, 0)));
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->findChild<QLabel *>(QStringLiteral("completedCount"))->text(), QStringLiteral("0"));
    ASSERT_NE(dlg->findChild<QLabel *>(QStringLiteral("completedEmpty")), nullptr);
    EXPECT_EQ(dlg->findChild<QLabel *>(QStringLiteral("completedEmpty"))->text(),
              QStringLiteral("Nothing completed in this period."));
    EXPECT_EQ(dlg->list(), nullptr);
}

// A tap on "This year" opens the list of the year up to now, titled as the tile says.
TEST_F(CompletedView, TheYearTileOpensTheYearsList)
{
    seedCompleted(3, QDate(2026, 2, 3));
    seedCompleted(2, QDate(2025, 12, 30)); // last year: not in it
    fixClock(QDateTime(QDate(2026, 3, 4), QTime(12, 0)));
    QWidget host;
    host.resize(900, 600);
    auto *block = new StatsBlock(&host);
    block->setGeometry(0, 0, 800, 100);
    auto s = std::make_shared<DashSnapshot>();
    s->now = Clock::current();
    s->doneYear = 3;
    s->perDay = QList<int>(7, 0);
    block->apply(s);
    host.show();
    QWidget *tile = nullptr;
    for (QWidget *w : block->findChildren<QWidget *>())
        if (w->toolTip() == QStringLiteral("This year"))
            tile = w;
    ASSERT_NE(tile, nullptr);
    QTest::mouseClick(tile, Qt::LeftButton, Qt::NoModifier, tile->rect().center());
    CompletedDialog *dlg = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            dlg = host.findChild<CompletedDialog *>();
            return dlg && dlg->isVisible();
        },
        5000));
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Completed this year"));
    EXPECT_EQ(dlg->findChild<QLabel *>(QStringLiteral("completedCount"))->text(), QStringLiteral("3"));
}

// A project's tag shows on its rows; a row whose project was deleted has none.
TEST_F(CompletedView, RowsOfADeletedProjectCarryNoTag)
{
    Project p;
    p.name = QStringLiteral("Pixel Forge");
    p.colorValue = 0xFFE7C84E;
    p.id = blockOn(ops::saveProject(store(), p));
    seedCompleted(1, QDate(2026, 2, 3), *p.id);
    seedCompleted(1, QDate(2026, 2, 4), 999);
    QWidget host;
    host.resize(900, 600);
    host.show();
    CompletedDialog *dlg = openOver(host, QDateTime(QDate(2026, 1, 1), QTime(0, 0)),
                                    QDateTime(QDate(2026, 3, 1), QTime(0, 0)), {{*p.id, p}});
    ASSERT_NE(dlg, nullptr);
    ASSERT_NE(dlg->list(), nullptr);
    // Rows are painted: the tag's colour is on the project's row and not on the other.
    const QImage shot = dlg->list()->viewport()->grab().toImage();
    auto hasTagColour = [&](int row) {
        const QRect r = dlg->list()->visualRect(dlg->model()->index(row));
        for (int x = r.left(); x < r.right(); ++x)
            for (int y = r.top(); y < r.bottom(); ++y) {
                const QColor c = shot.pixelColor(x, y);
                if (qAbs(c.red() - 0xE7) < 12 && qAbs(c.green() - 0xC8) < 12 && qAbs(c.blue() - 0x4E) < 12)
                    return true;
            }
        return false;
    };
    EXPECT_EQ(dlg->model()->todo(0)->projectId, std::optional<qint64>(999));
    EXPECT_FALSE(hasTagColour(0));
    EXPECT_TRUE(hasTagColour(1));
}

} // namespace

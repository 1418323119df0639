// The dashboard at the narrow widths the window allows: every figure of its blocks stands whole
// (a smaller font or a wrap, never a cut), and scrolling past a drop-down changes nothing.
#include "core/settings/dashboard_settings.h"
#include "ui/dash_seed.h"
#include "ui/dashboard/blocks/stat_tile.h"
#include "ui/dashboard/dash_grid.h"
#include "ui/dashboard/dashboard_screen.h"
#include "ui/kit/theme.h"
#include "ui/screen_test.h"
#include "ui/shots.h"
#include "ui/widgets/money_text.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollArea>
#include <QWheelEvent>

using namespace vexo;
using namespace vexo::test;

namespace {

// Wednesday 11 March 2026.
const QDateTime kNow(QDate(2026, 3, 11), QTime(9, 0));

class DashNarrow : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        fixClock(kNow);
    }
    std::unique_ptr<DashboardScreen> open(int width, int height = 900)
    {
        auto s = std::make_unique<DashboardScreen>();
        s->resize(width, height);
        s->show();
        EXPECT_TRUE(waitFor([&] { return s->applied() > 0; }));
        QTest::qWait(100);
        return s;
    }
    // One to-do done today, as a new user has: 1 this week, month and year.
    void completeOne()
    {
        sql([](Sql &s) {
            s.exec(QStringLiteral("INSERT INTO todos (title, createdAt, completedAt) VALUES ('first', ?, ?)"),
                   {QStringLiteral("2026-03-11T08:00:00.000"), QStringLiteral("2026-03-11T08:30:00.000")});
        });
    }
    // 103 to-dos done this week, 3,801 this month, 59,857 this year.
    void completeMany()
    {
        sql([](Sql &s) {
            Transaction tx(s);
            const QString insert =
                QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                               "INSERT INTO todos (title, createdAt, completedAt) SELECT 'done ' || i, ?, ? FROM n");
            for (const auto &[count, day] :
                 {std::pair{103, "2026-03-10"}, std::pair{3698, "2026-03-05"}, std::pair{56056, "2026-02-01"}})
                s.exec(insert, {count, QStringLiteral("2026-01-01T08:00:00.000"),
                                QString::fromLatin1(day) + QStringLiteral("T10:00:00.000")});
            tx.commit();
        });
    }
};

// What a label shows on one line must fit the room it has.
bool cut(const QLabel *l)
{
    if (l->wordWrap() || l->textFormat() == Qt::RichText || l->text().contains(QLatin1Char('<')))
        return false;
    const QRect room = l->contentsRect();
    int widest = 0;
    for (const QString &line : l->text().split(QLatin1Char('\n')))
        widest = std::max(widest, l->fontMetrics().horizontalAdvance(line));
    return widest > room.width() + 1;
}

} // namespace

TEST_F(DashNarrow, TheProgressBlockShowsEveryCountWholeAtEveryNarrowWidth)
{
    completeMany();
    for (int width : {500, 420, 360}) {
        SCOPED_TRACE(width);
        auto screen = open(width);
        DashCard *card = screen->grid()->card(QStringLiteral("stats"));
        ASSERT_NE(card, nullptr);
        QList<StatTile *> tiles;
        for (StatTile *t : card->findChildren<StatTile *>())
            if (t->isVisibleTo(card))
                tiles << t;
        ASSERT_EQ(tiles.size(), 3);
        QStringList counts;
        for (StatTile *t : tiles) {
            counts << t->countText();
            EXPECT_LE(QFontMetrics(t->countFont()).horizontalAdvance(t->countText()), t->countRect().width())
                << t->countText().toStdString();
            const QRect onCard(t->mapTo(card, QPoint()), t->size());
            EXPECT_TRUE(card->rect().contains(onCard)) << t->countText().toStdString();
        }
        EXPECT_EQ(counts, (QStringList{"103", "3,801", "59,857"}));
    }
}

// The Progress tiles keep the room their label and a readable count need, at every narrow width
// whether the window opened there or was narrowed while open: they wrap to fewer a row instead of
// shrinking (they were squeezed to 40 px, "1 / T…" three times, counts drawn 1-2 px high).
TEST_F(DashNarrow, ProgressTilesWrapRatherThanShrink)
{
    struct Case {
        bool many;
        QStringList counts;
    };
    for (const Case &c : {Case{false, {"1", "1", "1"}}, Case{true, {"103", "3,801", "59,857"}}}) {
        sql([](Sql &s) { s.exec(QStringLiteral("DELETE FROM todos")); });
        if (c.many)
            completeMany();
        else
            completeOne();
        for (bool narrowedWhileOpen : {false, true}) {
            for (int width : {600, 500, 360}) {
                SCOPED_TRACE(testing::Message() << c.counts.last().toStdString() << " at " << width
                                                << (narrowedWhileOpen ? " narrowed from 1600" : " opened narrow"));
                auto screen = open(narrowedWhileOpen ? 1600 : width);
                if (narrowedWhileOpen) {
                    screen->resize(width, 900);
                    QTest::qWait(150);
                }
                DashCard *card = screen->grid()->card(QStringLiteral("stats"));
                ASSERT_NE(card, nullptr);
                QList<StatTile *> tiles;
                for (StatTile *t : card->findChildren<StatTile *>())
                    if (t->isVisibleTo(card))
                        tiles << t;
                ASSERT_EQ(tiles.size(), 3);
                QStringList counts;
                QList<QRect> boxes;
                for (StatTile *t : tiles) {
                    counts << t->countText();
                    EXPECT_FALSE(t->shownLabel().contains(QChar(0x2026))) << t->shownLabel().toStdString();
                    EXPECT_TRUE(t->shownLabel().startsWith(t->toolTip())) << t->shownLabel().toStdString();
                    const QFont f = t->countFont();
                    EXPECT_GE(f.pixelSize(), StatTile::kMinCountPx) << t->countText().toStdString();
                    EXPECT_LE(QFontMetrics(f).horizontalAdvance(t->countText()), t->countRect().width());
                    // Whole inside the card's body: not cut at the card's bottom or right edge.
                    const QRect onBody(t->mapTo(card->bodyHost(), QPoint()), t->size());
                    EXPECT_TRUE(card->bodyHost()->rect().contains(onBody)) << t->countText().toStdString();
                    for (const QRect &other : std::as_const(boxes))
                        EXPECT_FALSE(other.intersects(onBody));
                    boxes << onBody;
                }
                EXPECT_EQ(counts, c.counts);
            }
        }
    }
}

// Every figure a block shows in a label stands whole at the narrowest window.
TEST_F(DashNarrow, NoFigureOfAnyBlockIsCutAtTheNarrowestWindow)
{
    test::seedDashboard();
    completeMany();
    static const QRegularExpression digit(QStringLiteral("\\d"));
    for (int width : {500, 360}) {
        SCOPED_TRACE(width);
        auto screen = open(width, 4000); // every block laid out at once
        QTest::qWait(300);
        for (const DashBlock &b : screen->grid()->blocks()) {
            DashCard *card = screen->grid()->card(b.id);
            if (!card || !card->isVisible())
                continue;
            for (QLabel *l : card->findChildren<QLabel *>())
                if (l->isVisibleTo(card) && l->text().contains(digit))
                    EXPECT_FALSE(cut(l)) << b.id.toStdString() << ": " << l->text().toStdString();
            for (MoneyText *m : card->findChildren<MoneyText *>())
                if (m->isVisibleTo(card))
                    EXPECT_LE(QFontMetrics(moneyFitFont(m->font(), m->text(), m->width())).horizontalAdvance(m->text()),
                              m->width())
                        << b.id.toStdString();
        }
    }
}

// Scrolling the dashboard past the to-do block's order leaves the order as it was.
TEST_F(DashNarrow, AWheelTurnOverTheToDoOrderChangesNothing)
{
    auto screen = open(1400);
    auto *sort = screen->findChild<QComboBox *>(QStringLiteral("todoSort"));
    ASSERT_NE(sort, nullptr);
    const QString before = sort->currentData().toString();
    for (int notches : {-1, -1, 1}) {
        const QPointF at = QRectF(sort->rect()).center();
        QWheelEvent e(at, sort->mapToGlobal(at), QPoint(), QPoint(0, notches * 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(sort, &e);
    }
    EXPECT_EQ(sort->currentData().toString(), before);
    QTest::qWait(200);
    EXPECT_FALSE(test::storedText(dash_settings::kTodoSort).has_value());
}

class DashNarrowShots : public WithShots<DashNarrow> {};

// The narrow dashboard over the seeded store with large counts, both palettes.
// The Progress block alone, small counts (a new user's one to-do) and large ones, at the narrow
// widths, opened there and narrowed from 1600 while open.
TEST_F(DashNarrowShots, ProgressSmallAndLargeCounts)
{
    for (bool many : {false, true}) {
        sql([](Sql &s) { s.exec(QStringLiteral("DELETE FROM todos")); });
        if (many)
            completeMany();
        else
            completeOne();
        for (int width : {600, 500, 360}) {
            for (bool narrowed : {false, true}) {
                auto screen = open(narrowed ? 1600 : width);
                if (narrowed) {
                    screen->resize(width, 900);
                    QTest::qWait(200);
                }
                shoot(screen->grid()->card(QStringLiteral("stats")), QStringLiteral("dash_progress_%1_%2_%3")
                                                                         .arg(many ? "large" : "small")
                                                                         .arg(width)
                                                                         .arg(narrowed ? "narrowed" : "opened"));
            }
        }
    }
}

TEST_F(DashNarrowShots, NarrowDashboard)
{
    test::seedDashboard();
    completeMany();
    for (bool light : {false, true}) {
        for (int width : {500, 360}) {
            auto screen = open(width, 1400);
            switchPalette(light);
            QTest::qWait(300);
            const QString name = QStringLiteral("dash_narrow_%1_%2").arg(light ? "light" : "dark").arg(width);
            shoot(screen.get(), name, 200);
            shoot(screen->grid()->card(QStringLiteral("stats")), name + QStringLiteral("_progress"));
            if (!light && width == 360) {
                // Every block, one under another, in pieces a person can look at.
                const QPixmap all = screen->grid()->canvas()->grab();
                for (int y = 0, i = 0; y < all.height(); y += 1400, ++i)
                    all.copy(0, y, all.width(), std::min(1400, int(all.height()) - y))
                        .save(QDir(m_dir).filePath(QStringLiteral("%1_all_%2.png").arg(name).arg(i)));
            }
            switchPalette(false);
        }
    }
}

// The dashboard's edit mode: every shown card gets its controls (those in view at once, the rest
// soon after), the controls of one edit serve the next unless what they show changed, and the
// empty cells that take drops are exactly the cells no card covers.
#include "ui/dashboard/dash_grid.h"
#include "ui/dashboard/dashboard_screen.h"
#include "ui/screen_test.h"

#include <QPushButton>
#include <QToolButton>

using namespace vexo;
using namespace vexo::test;

namespace {

QToolButton *control(DashCard *card, const QString &tip)
{
    for (auto *b : card->findChildren<QToolButton *>())
        if (b->toolTip() == tip)
            return b;
    return nullptr;
}

QList<DashCard *> shownCards(DashGrid *grid)
{
    QList<DashCard *> out;
    for (const auto &b : grid->blocks())
        if (b.visible)
            out << grid->card(b.id);
    return out;
}

bool everyCardHasItsControls(DashGrid *grid)
{
    for (DashCard *c : shownCards(grid))
        if (auto *hide = control(c, QStringLiteral("Hide")); !hide || !hide->isVisible())
            return false;
    return true;
}

class DashEdit : public ScreenTest {
protected:
    std::unique_ptr<DashboardScreen> open(int width)
    {
        return showScreen<DashboardScreen>(QSize(width, 900), [](DashboardScreen &s) { return s.applied() > 0; });
    }
    static void toggle(DashboardScreen &s) { s.findChild<QPushButton *>(QStringLiteral("dashEdit"))->click(); }
};

} // namespace

TEST_F(DashEdit, EveryCardGetsItsControlsAndTheNextEditKeepsThem)
{
    auto screen = open(1200);
    DashGrid *grid = screen->grid();
    toggle(*screen);
    // The cards in view show theirs with the first frame; the others follow.
    int inView = 0;
    for (DashCard *c : shownCards(grid)) {
        if (c->visibleRegion().isEmpty())
            continue;
        ++inView;
        auto *hide = control(c, QStringLiteral("Hide"));
        EXPECT_TRUE(hide && hide->isVisible()) << c->key().toStdString();
    }
    EXPECT_GT(inView, 0);
    ASSERT_TRUE(waitFor([&] { return everyCardHasItsControls(grid); }));
    QHash<QString, QToolButton *> wider;
    for (DashCard *c : shownCards(grid))
        wider.insert(c->key(), control(c, QStringLiteral("Wider")));

    toggle(*screen);
    ASSERT_FALSE(screen->editing());
    for (DashCard *c : shownCards(grid))
        EXPECT_FALSE(control(c, QStringLiteral("Wider"))->isVisible()) << c->key().toStdString();

    toggle(*screen);
    for (DashCard *c : shownCards(grid)) {
        EXPECT_EQ(control(c, QStringLiteral("Wider")), wider.value(c->key())) << c->key().toStdString();
        EXPECT_TRUE(wider.value(c->key())->isVisible()) << c->key().toStdString();
    }

    // Made narrow between two edits: the kept controls were for the wide grid and never show.
    toggle(*screen);
    screen->resize(560, 900);
    QCoreApplication::processEvents();
    toggle(*screen);
    ASSERT_TRUE(waitFor([&] { return everyCardHasItsControls(grid); }));
    for (DashCard *c : shownCards(grid))
        EXPECT_EQ(control(c, QStringLiteral("Wider")), nullptr) << c->key().toStdString();
}

TEST_F(DashEdit, TheCellsThatTakeDropsAreThoseNoCardCovers)
{
    auto screen = open(1400);
    DashGrid *grid = screen->grid();
    grid->hideBlock(QStringLiteral("journal")); // a hole in the grid
    grid->resizeBlock(QStringLiteral("stats"), 1, 1);
    toggle(*screen);
    QCoreApplication::processEvents();
    const int rows = dashgrid::rowsOf(grid->blocks(), true);
    const int width = grid->canvas()->width();
    // Below the tray of hidden blocks: where the stats card stands against where its cell is.
    const auto stats = std::find_if(grid->blocks().begin(), grid->blocks().end(),
                                    [](const DashBlock &b) { return b.id == QLatin1String("stats"); });
    const int top = grid->card(stats->id)->geometry().top() -
                    dashgrid::cellRect(width, stats->x, stats->y, stats->w, stats->h).toRect().top();
    const QList<DashCard *> cards = shownCards(grid);
    int free = 0;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < dashgrid::kColumns; ++x) {
            const QRect place = dashgrid::cellRect(width, x, y, 1, 1).translated(0, top).toRect();
            const bool covered =
                std::any_of(cards.begin(), cards.end(), [&](DashCard *c) { return c->geometry().intersects(place); });
            auto *cell = grid->canvas()->findChild<QWidget *>(QStringLiteral("dashCell_%1_%2").arg(x).arg(y));
            const bool takesDrops = cell && cell->isVisible() && cell->geometry() == place;
            EXPECT_EQ(takesDrops, !covered) << x << "," << y;
            free += !covered;
        }
    }
    EXPECT_GE(free, dashgrid::kColumns); // the row below everything at least
}

#include "core/schema.h"
#include "ui/kit/theme.h"
#include "ui/workout/exercise_frames.h"
#include "ui/workout/kg_graph.h"
#include "ui/workout/muscle_map.h"

#include <QFile>
#include <QImageReader>
#include <QScrollArea>
#include <QTest>
#include <gtest/gtest.h>

using namespace vexo;

namespace {

QVariantMap logRow(const QString &day, std::optional<double> kg)
{
    return {{"day", day}, {"exerciseId", 1}, {"kg", kg ? QVariant(*kg) : QVariant()}};
}

} // namespace

TEST(MuscleMapRules, ColoursByCount)
{
    Vexo::use(false);
    const QColor two = MuscleMap::fillFor(2);
    EXPECT_EQ(two.rgb(), QColor::fromRgba(0xFFFF9F43).rgb());
    EXPECT_NEAR(two.alphaF(), 0.88, 0.005);
    EXPECT_EQ(MuscleMap::fillFor(5).rgb(), Vexo::err.rgb());
    EXPECT_EQ(MuscleMap::fillFor(3).rgb(), Vexo::err.rgb());
    EXPECT_EQ(MuscleMap::fillFor(1).rgb(), Vexo::ok.rgb());
    EXPECT_NEAR(MuscleMap::fillFor(0).alphaF(), 0.45, 0.005);
    EXPECT_EQ(MuscleMap::fillFor(0).rgb(), Vexo::bg2.rgb());
}

namespace {
// Counts the map's resizes; past a bound the scroll area stops fitting it, which ends a loop of bar on,
// narrower, shorter, bar off, wider, taller, so that a failing run fails instead of overflowing.
struct ResizeCount : QObject {
    QScrollArea *scroll = nullptr;
    int count = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Resize && ++count == 200)
            scroll->setWidgetResizable(false);
        return false;
    }
};
} // namespace

// In a scroll area that fits it to its width, the map's height follows its width. At a height
// where the map just needs the scroll bar at one width and not at the width left beside the bar,
// its layout settles after a few steps: it must not go on turning the bar on and off (a crash,
// the stack spent, on a window resize of the workout page).
TEST(MuscleMapLayout, AScrollAreaFittingItToItsWidthSettles)
{
    for (int width = 160; width <= 300; width += 7) {
        for (int height = 150; height <= 420; height += 3) {
            QScrollArea scroll;
            scroll.setWidgetResizable(true);
            scroll.setFrameShape(QFrame::NoFrame);
            scroll.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            auto *map = new MuscleMap;
            scroll.setWidget(map);
            ResizeCount resizes;
            resizes.scroll = &scroll;
            map->installEventFilter(&resizes);
            scroll.resize(width, height);
            scroll.show();
            QCoreApplication::processEvents();
            ASSERT_LT(resizes.count, 20) << width << "x" << height;
            // The map shows whole: as tall as its width asks, the bar there only when needed.
            const int needed = map->heightForWidth(map->width());
            EXPECT_GE(map->height(), needed) << width << "x" << height;
            const auto *bodies = map->findChild<QWidget *>(QStringLiteral("bodies"));
            ASSERT_TRUE(bodies);
            EXPECT_EQ(bodies->height(), bodies->heightForWidth(bodies->width())) << width << "x" << height;
        }
    }
}

TEST(MuscleMapRules, HitTestUsesTheUnrotatedEllipseAndTheFirstRegion)
{
    EXPECT_EQ(MuscleMap::regions(false).size(), 20);
    EXPECT_EQ(MuscleMap::regions(true).size(), 20);
    // Centre of front region 3 (chest at 30,42 20×16).
    EXPECT_EQ(MuscleMap::muscleAt({1.3 * 40, 280.0 / 220 * 50}, false), QStringLiteral("chest"));
    // Shoulders (19..36) and chest (30..50) overlap around x = 33, y = 44: the table's first wins.
    EXPECT_EQ(MuscleMap::muscleAt({1.3 * 33, 280.0 / 220 * 45}, false), QStringLiteral("shoulders"));
    // Just outside the ellipse of the first abs region but within the bound 1.15.
    const double cx = 1.3 * 44.5, rx = 1.3 * 5.5, cy = 280.0 / 220 * 67;
    EXPECT_EQ(MuscleMap::muscleAt({cx - rx * 1.05, cy}, false), QStringLiteral("abs"));
    EXPECT_EQ(MuscleMap::muscleAt({2, 2}, false), std::nullopt);
    // Back traps at the top; triceps only on the back.
    EXPECT_EQ(MuscleMap::muscleAt({1.3 * 50, 280.0 / 220 * 36}, true), QStringLiteral("traps"));
    EXPECT_EQ(MuscleMap::muscleAt({1.3 * 22, 280.0 / 220 * 66}, true), QStringLiteral("triceps"));
    EXPECT_EQ(MuscleMap::muscleAt({1.3 * 22, 280.0 / 220 * 66}, false), QStringLiteral("biceps"));
}

TEST(MuscleMapView, HoverNamesTheMuscleAndLeavingClearsIt)
{
    installVexoTheme();
    MuscleMap map;
    map.resize(300, 380);
    map.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&map));
    auto *bodies = map.findChild<QWidget *>("bodies");
    ASSERT_NE(bodies, nullptr);
    const double scale = std::min(1.0, bodies->width() / 278.0);
    const double x0 = (bodies->width() - 278 * scale) / 2;
    QTest::mouseMove(bodies, QPoint(int(x0 + 1.3 * 40 * scale), int(280.0 / 220 * 50 * scale)));
    EXPECT_EQ(map.hovered(), QStringLiteral("chest"));
    EXPECT_EQ(map.hoveredText(), "Chest");
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(bodies, &leave);
    EXPECT_EQ(map.hovered(), std::nullopt);
    EXPECT_EQ(map.hoveredText(), "");
}

TEST(KgGraphLayout, SinglePointAndThreePoints)
{
    const double w = 420, h = 150, p = h - 24;
    KgGraphLayout one = KgGraph::layout({logRow("2026-01-01", 60.0), logRow("2026-01-02", std::nullopt)}, w, h);
    ASSERT_EQ(one.points.size(), 1);
    EXPECT_DOUBLE_EQ(one.points.first().x(), w / 2);
    EXPECT_DOUBLE_EQ(one.points.first().y(), 6 + p / 2);
    EXPECT_EQ(one.hiLabel, "61 kg");
    EXPECT_EQ(one.loLabel, "59 kg");

    KgGraphLayout three =
        KgGraph::layout({logRow("2026-01-01", 60.0), logRow("2026-01-02", 62.5), logRow("2026-01-03", 65.0)}, w, h);
    ASSERT_EQ(three.points.size(), 3);
    EXPECT_DOUBLE_EQ(three.points.at(0).x(), 8);
    EXPECT_DOUBLE_EQ(three.points.at(1).x(), w / 2);
    EXPECT_DOUBLE_EQ(three.points.at(2).x(), w - 8);
    EXPECT_DOUBLE_EQ(three.points.at(2).y(), 6);
    EXPECT_DOUBLE_EQ(three.points.at(0).y(), 6 + p);
    EXPECT_EQ(three.hiLabel, "65 kg");
    EXPECT_EQ(three.loLabel, "60 kg");

    EXPECT_TRUE(KgGraph::layout({logRow("2026-01-01", std::nullopt)}, w, h).points.isEmpty());
    // A day's weight of 0 is a point.
    EXPECT_EQ(KgGraph::layout({logRow("2026-01-01", 0.0)}, w, h).points.size(), 1);
}

TEST(ExerciseFramesView, EveryCatalogueAssetHasBothFrames)
{
    int assets = 0;
    for (const auto &row : schema::exerciseCatalog()) {
        if (row.asset.isEmpty())
            continue;
        ++assets;
        for (int frame : {0, 1}) {
            const QString path = ExerciseFrames::path(row.asset, frame);
            EXPECT_FALSE(
                ExerciseFrames::framePixmap(row.asset, frame, QSize(44, 44), ExerciseFrames::Fit::cover, 1).isNull())
                << path.toStdString();
        }
    }
    EXPECT_GT(assets, 90);
    EXPECT_TRUE(ExerciseFrames::framePixmap("no_such_asset", 0, QSize(44, 44), ExerciseFrames::Fit::cover, 1).isNull());
}

TEST(ExerciseFramesView, FlipsOnItsTimerAndKeepsTimerOnAssetChange)
{
    installVexoTheme();
    ExerciseFrames f("squats", {44, {}, ExerciseFrames::Fit::cover, true, 40, 7});
    EXPECT_EQ(f.size(), QSize(44, 44));
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    EXPECT_FALSE(f.frame());
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.frame(); }, 3000));
    f.setAsset("plank"); // back to frame 0, the timer keeps running
    EXPECT_FALSE(f.frame());
    EXPECT_TRUE(f.timerActive());
    f.setAnimate(false);
    EXPECT_FALSE(f.timerActive());

    ExerciseFrames still("squats", {34, {}, ExerciseFrames::Fit::cover, false, 40, 6});
    still.show();
    QTest::qWait(150);
    EXPECT_FALSE(still.frame());
    ExerciseFrames wide("squats", {480, 520, ExerciseFrames::Fit::contain, true, 1100, 12});
    EXPECT_EQ(wide.sizeHint(), QSize(520, 480));
}

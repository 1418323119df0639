/*
 * Checks the dashboard layout as plain data, without creating a widget. One group covers the
 * stored text: the default blocks, their encoding, and how decoding merges a saved list with the
 * defaults or gives it up as a whole. The other covers the grid of four columns, where
 * normalizing, dropping, resizing, hiding and showing change a list of blocks in place. A position
 * of -1, -1 means not placed yet; normalizing turns it into the first free spot, searched row by
 * row from the top and left to right. List order matters in both groups, since earlier blocks keep
 * their cells and later ones move.
 */
#include "core/settings/dashboard_settings.h"
#include "ui/dashboard/dash_layout.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace vexo;
namespace g = vexo::dashgrid;

namespace {

// The result points into the list passed in, so look it up again after a call that changes or
// sorts that list. Callers dereference it directly, so the id must be present.
const DashBlock *byId(const QList<DashBlock> &list, const QString &id)
{
    for (const auto &b : list)
        if (b.id == id)
            return &b;
    return nullptr;
}

// Keeps list order and repeats, so callers can check sorting and count duplicates.
QStringList ids(const QList<DashBlock> &list)
{
    QStringList out;
    for (const auto &b : list)
        out << b.id;
    return out;
}

// Takes position before size, while DashBlock itself is filled with size, visibility, then
// position. Expected values written through this helper therefore read x, y, w, h.
DashBlock blk(const char *id, int x, int y, int w, int h, bool visible = true)
{
    return DashBlock{QString::fromLatin1(id), w, h, visible, x, y};
}

// No two visible blocks share a cell and every one sits inside the columns.
void expectTidy(const QList<DashBlock> &list)
{
    for (int i = 0; i < list.size(); ++i) {
        const auto &a = list[i];
        if (!a.visible)
            continue;
        // An unplaced block still holds -1 here, so these two checks also prove that each visible
        // block was given a place.
        EXPECT_GE(a.x, 0) << a.id.toStdString();
        EXPECT_GE(a.y, 0) << a.id.toStdString();
        EXPECT_LE(a.x + a.w, 4) << a.id.toStdString();
        // Starting after i compares each pair once and never a block with itself.
        for (int j = i + 1; j < list.size(); ++j) {
            if (list[j].visible) {
                EXPECT_FALSE(g::overlaps(a, list[j])) << a.id.toStdString() << " / " << list[j].id.toStdString();
            }
        }
    }
}

} // namespace

TEST(DashLayout, DefaultHoldsTheTwentySixBlocksVisibleAndUnplaced)
{
    const auto d = defaultDashLayout();
    ASSERT_EQ(d.size(), 26);
    EXPECT_EQ(d.first(), (DashBlock{QStringLiteral("stats"), 4, 1, true, -1, -1}));
    EXPECT_EQ(d.last(), (DashBlock{QStringLiteral("timer"), 1, 1, true, -1, -1}));
    EXPECT_EQ(dashBlockTitle(QStringLiteral("media")), QStringLiteral("Movies & Series"));
    // An unknown id is no error: it gets a generic icon, and its title is the id itself.
    EXPECT_EQ(dashBlockIcon(QStringLiteral("nope")), QStringLiteral("widgets_rounded"));
    EXPECT_EQ(dashBlockTitle(QStringLiteral("nope")), QStringLiteral("nope"));
}

TEST(DashLayout, EncodeWritesAllSixKeysAndDecodesBackBothKeys)
{
    auto blocks = defaultDashLayout();
    // One block is made to differ from the defaults, so that the comparison after decoding can't
    // pass by falling back to them.
    blocks[3].visible = false;
    blocks[3].x = 2;
    blocks[3].y = 5;
    const QString text = DashBlock::encode(blocks);
    const auto first = QJsonDocument::fromJson(text.toUtf8()).array().at(0).toObject();
    // QJsonObject returns its keys sorted, so this proves which keys are written, not their order
    // in the text.
    EXPECT_EQ(first.keys(), (QStringList{"h", "id", "v", "w", "x", "y"}));
    EXPECT_EQ(DashBlock::decode(text, defaultDashLayout()), blocks);
    // The phone key holds the same form under its own name.
    EXPECT_EQ(dash_settings::kLayout.name(), QStringLiteral("dash_layout_v1"));
    EXPECT_EQ(dash_settings::kLayoutMobile.name(), QStringLiteral("dash_layout_mobile_v1"));
}

TEST(DashLayout, DecodeDropsUnknownAndRepeatedKeysAndAppendsMissingOnes)
{
    auto stored = defaultDashLayout();
    stored.removeIf([](const DashBlock &b) { return b.id == QLatin1String("ratings"); });
    stored[1].x = 0;
    stored[1].y = 2;
    stored.insert(0, blk("weather", 0, 0, 2, 2));
    stored.append(blk("todo", 3, 9, 1, 1)); // second "todo": dropped
    const auto out = DashBlock::decode(DashBlock::encode(stored), defaultDashLayout());
    ASSERT_EQ(out.size(), 26);
    EXPECT_FALSE(ids(out).contains(QStringLiteral("weather")));
    EXPECT_EQ(out.last(), (DashBlock{QStringLiteral("ratings"), 2, 2, true, -1, -1}));
    const auto *todo = byId(out, QStringLiteral("todo"));
    EXPECT_EQ(todo->x, 0);
    EXPECT_EQ(todo->y, 2);
    EXPECT_EQ(ids(out).count(QStringLiteral("todo")), 1);
}

struct DecodeCase {
    const char *name;
    const char *stored;
    bool fallsBack;
};

class DashDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DashDecode, UnusableTextGivesTheDefaultsWhole)
{
    const auto out = DashBlock::decode(QString::fromUtf8(GetParam().stored), defaultDashLayout());
    EXPECT_EQ(out == defaultDashLayout(), GetParam().fallsBack) << GetParam().name;
}

// One bad element discards the whole list, even after a good one. Sizes and positions must be
// written as integers, so 2.0 and 1e0 are refused although their values are whole; a fraction
// under an unknown key does no harm.
INSTANTIATE_TEST_SUITE_P(Cases, DashDecode,
                         ::testing::Values(DecodeCase{"empty", "", true}, DecodeCase{"not json", "{oops", true},
                                           DecodeCase{"object", "{\"id\":\"todo\"}", true},
                                           DecodeCase{"empty list", "[]", true},
                                           DecodeCase{"only unknown", "[{\"id\":\"weather\"}]", true},
                                           DecodeCase{"element not object", "[{\"id\":\"todo\"},3]", true},
                                           DecodeCase{"no id", "[{\"w\":2}]", true},
                                           DecodeCase{"id not text", "[{\"id\":5}]", true},
                                           DecodeCase{"fraction width", "[{\"id\":\"todo\",\"w\":2.0}]", true},
                                           DecodeCase{"exponent x", "[{\"id\":\"todo\",\"x\":1e0}]", true},
                                           DecodeCase{"fraction elsewhere", "[{\"id\":\"todo\",\"note\":0.5}]", false},
                                           DecodeCase{"text width", "[{\"id\":\"todo\",\"w\":\"2\"}]", true},
                                           DecodeCase{"flag visible", "[{\"id\":\"todo\",\"v\":true}]", true},
                                           DecodeCase{"usable", "[{\"id\":\"todo\",\"w\":1}]", false}),
                         [](const auto &info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "not json" becomes "not_json". Case names must stay
                             // distinct after this replacement.
                             std::string n = info.param.name;
                             for (auto &c : n)
                                 if (!isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return n;
                         });

TEST(DashLayout, MissingKeysTakeDefaultsAndOtherVisibleIntegersHide)
{
    const auto out = DashBlock::decode(
        QStringLiteral("[{\"id\":\"todo\"},{\"id\":\"notes\",\"v\":2,\"w\":null},{\"id\":\"money\",\"v\":0}]"),
        defaultDashLayout());
    // A missing key and a null both take the block's default, as the width of "notes" shows. For
    // "v", only 1 or no key at all means visible: 2 hides just as 0 does.
    EXPECT_EQ(out[0], (DashBlock{QStringLiteral("todo"), 2, 3, true, -1, -1}));
    EXPECT_EQ(out[1].id, QStringLiteral("notes"));
    EXPECT_FALSE(out[1].visible);
    EXPECT_EQ(out[1].w, 2);
    EXPECT_FALSE(out[2].visible);
}

TEST(DashGridModel, DefaultLayoutPlacesFirstFitInTableOrder)
{
    auto blocks = defaultDashLayout();
    g::normalize(blocks);
    expectTidy(blocks);
    EXPECT_EQ(*byId(blocks, "stats"), (DashBlock{"stats", 4, 1, true, 0, 0}));
    EXPECT_EQ(byId(blocks, "todo")->x, 0);
    EXPECT_EQ(byId(blocks, "todo")->y, 1);
    EXPECT_EQ(byId(blocks, "reminders")->x, 2);
    EXPECT_EQ(byId(blocks, "reminders")->y, 1);
    EXPECT_EQ(byId(blocks, "notes")->y, 4);
    // The two 1 × 1 blocks share the first row with room left.
    const auto *countdown = byId(blocks, "countdown");
    const auto *timer = byId(blocks, "timer");
    EXPECT_EQ(countdown->y, timer->y);
    EXPECT_EQ(timer->x, countdown->x + 1);
}

TEST(DashGridModel, NormalizeClampsSizesKeepsEarlierAndMovesLater)
{
    QList<DashBlock> blocks{blk("a", 0, 0, 0, 2), blk("b", 3, 0, 2, 1), blk("c", 0, 0, 7, 9),
                            blk("h", 0, 0, 4, 4, false)};
    g::normalize(blocks);
    EXPECT_EQ(blocks[0], blk("a", 0, 0, 1, 2));
    EXPECT_EQ(blocks[1], blk("b", 2, 0, 2, 1));        // x = 3 with w = 2 slides to 2
    EXPECT_EQ(blocks[2], blk("c", 0, 2, 4, 4));        // overlapped "a": first free cell under it
    EXPECT_EQ(blocks[3], blk("h", 0, 0, 4, 4, false)); // hidden: untouched
}

TEST(DashGridModel, SlidingLeftIntoAnOccupiedSpotFallsBackToFirstFit)
{
    QList<DashBlock> blocks{blk("a", 2, 0, 1, 1), blk("b", 3, 0, 2, 1)};
    g::normalize(blocks);
    EXPECT_EQ(blocks[1], blk("b", 0, 0, 2, 1)); // x = 2 is taken: first free cell instead
}

TEST(DashGridModel, FitsRejectsOverlapsButNotTouchingEdges)
{
    const DashBlock a = blk("a", 0, 0, 2, 2);
    const DashBlock probe = blk("p", -1, -1, 2, 1);
    // The probe's own -1, -1 is not used; the position to test is passed separately.
    EXPECT_TRUE(g::fits(probe, 2, 0, {&a}));
    EXPECT_TRUE(g::fits(probe, 0, 2, {&a}));
    EXPECT_FALSE(g::fits(probe, 1, 1, {&a}));
    // With no other blocks the edges alone decide: 3 + 2 passes column 4, and row -1 lies above
    // the grid.
    EXPECT_FALSE(g::fits(probe, 3, 0, {}));
    EXPECT_FALSE(g::fits(probe, 0, -1, {}));
}

TEST(DashGridModel, DropDisplacesOverlappedBlocksAndSortsByPosition)
{
    QList<DashBlock> blocks{blk("a", 0, 0, 2, 1), blk("b", 2, 0, 2, 2), blk("c", 0, 1, 2, 1),
                            blk("h", 0, 0, 1, 1, false)};
    // The dropped block keeps its target and the others give way. "a" lands on 2, 1 and hits the
    // lower half of "b", which needs two free rows: rows 0 and 1 are blocked by "c" and "a", so it
    // goes to 0, 2.
    g::dropAt(blocks, "a", 3, 1); // x clamped to 4 - 2
    expectTidy(blocks);
    EXPECT_EQ(*byId(blocks, "a"), blk("a", 2, 1, 2, 1));
    EXPECT_EQ(*byId(blocks, "b"), blk("b", 0, 2, 2, 2)); // re-placed by first fit after "c"
    EXPECT_EQ(*byId(blocks, "c"), blk("c", 0, 1, 2, 1));
    // Ordered by row, then column. "h" comes last despite its 0, 0 because hidden blocks follow
    // the visible ones.
    EXPECT_EQ(ids(blocks), (QStringList{"c", "a", "b", "h"}));
}

TEST(DashGridModel, TallerPushesTheBlockBelowToTheFirstFreeCell)
{
    QList<DashBlock> blocks{blk("a", 0, 0, 2, 1), blk("b", 0, 1, 2, 1)};
    // The last two arguments are changes in width and height, not new sizes.
    g::resize(blocks, "a", 0, 1);
    EXPECT_EQ(*byId(blocks, "a"), blk("a", 0, 0, 2, 2));
    EXPECT_EQ(*byId(blocks, "b"), blk("b", 2, 0, 2, 1)); // beside, in the free spot above its old row
}

TEST(DashGridModel, WiderAtTheRightEdgeMovesLeftAndSizesStayInRange)
{
    QList<DashBlock> blocks{blk("a", 2, 0, 2, 1)};
    // A width of 3 at x = 2 would end at column 5, so x drops to 1. The calls below build on this
    // result: 3 + 5 is cut to 4, then 4 - 9 is raised to 1.
    g::resize(blocks, "a", 1, 0);
    EXPECT_EQ(blocks[0], blk("a", 1, 0, 3, 1));
    g::resize(blocks, "a", 5, 5);
    EXPECT_EQ(blocks[0].w, 4);
    EXPECT_EQ(blocks[0].h, 4);
    g::resize(blocks, "a", -9, -9);
    EXPECT_EQ(blocks[0].w, 1);
    EXPECT_EQ(blocks[0].h, 1);
}

TEST(DashGridModel, HideKeepsPositionAndShowUnplaces)
{
    QList<DashBlock> blocks{blk("a", 1, 2, 1, 1), blk("b", 0, 0, 1, 1)};
    g::hide(blocks, "a");
    EXPECT_EQ(blocks[0], blk("a", 1, 2, 1, 1, false));
    g::sortByPosition(blocks);
    EXPECT_EQ(ids(blocks), (QStringList{"b", "a"}));
    // Showing discards the position that hiding kept, so the block is placed anew instead of
    // claiming cells that may be taken by now.
    g::show(blocks, "a");
    EXPECT_EQ(*byId(blocks, "a"), blk("a", -1, -1, 1, 1));
    g::sortByPosition(blocks); // unplaced sorts before placed in the narrow list
    EXPECT_EQ(ids(blocks), (QStringList{"a", "b"}));
}

TEST(DashGridModel, Geometry)
{
    EXPECT_DOUBLE_EQ(g::columnWidth(600), 139.5);
    // Columns are 139.5 wide and rows 132 high with gaps of 14: x is 139.5 + 14, y is 2 × 146, and
    // each span of two includes the gap between.
    EXPECT_EQ(g::cellRect(600, 1, 2, 2, 2), QRectF(153.5, 292, 293, 278));
    QList<DashBlock> none{blk("a", 0, 0, 1, 1, false)};
    EXPECT_EQ(g::rowsOf(none, false), 0);
    EXPECT_EQ(g::areaHeight(g::rowsOf(none, false)), 0);
    // With the flag set, even a grid without visible blocks has three rows: 3 × 132 + 2 × 14 =
    // 424.
    EXPECT_EQ(g::areaHeight(g::rowsOf(none, true)), 424);
    EXPECT_EQ(g::narrowCardHeight(1), 166);
    EXPECT_EQ(g::narrowCardHeight(2), 294);
    // Not a fixed step per row: the second row adds 128, but four rows give 440 rather than 550.
    EXPECT_EQ(g::narrowCardHeight(4), 440);
}

// What a new file is seeded with, and how seeding again treats what the user changed.
#include "core/schema.h"
#include "core/sqlite.h"

#include <gtest/gtest.h>

using namespace vexo;

namespace {

// Holds the columns of a tags row that the first test compares. The colour is 64-bit because
// values such as 4294942531 are above the largest signed 32-bit number, 2147483647.
struct TagRow {
    QString kind, value, label;
    qint64 color;
    int sortOrder;
};

// Reads the built-in tags in the order they were inserted. Ordering by sortOrder instead would mix
// the kinds, since that number starts again at 0 for each kind.
QList<TagRow> builtInTags(Sql &db)
{
    QList<TagRow> out;
    for (const Row &r : db.query(QStringLiteral("SELECT kind, value, label, colorValue, sortOrder FROM tags "
                                                "WHERE builtIn = 1 ORDER BY rowid")))
        out.append({r.text(u"kind"), r.text(u"value"), r.text(u"label"), r.integer(u"colorValue"),
                    int(r.integer(u"sortOrder"))});
    return out;
}

} // namespace

TEST(Seeds, ANewFileHoldsTheBuiltInVocabulariesInOrder)
{
    Sql db(QStringLiteral(":memory:"));
    schema::create(db);
    // Rows are matched by position, so the order of kinds counts as well as the order within a
    // kind: 4 categories, 7 game statuses and 5 media statuses, 16 rows in all.
    const QList<TagRow> expected = {
        {"project_category", "game", "Game", 4288499421, 0},
        {"project_category", "app", "App", 4283344871, 1},
        {"project_category", "tool", "Tool", 4294942531, 2},
        {"project_category", "third_party", "Third Party", 4281257073, 3},
        {"game_status", "Backlog", "Backlog", 4288499421, 0},
        {"game_status", "In Progress", "In Progress", 4288499421, 1},
        {"game_status", "Finished", "Finished", 4288499421, 2},
        {"game_status", "Endless", "Endless", 4288499421, 3},
        {"game_status", "On Hold", "On Hold", 4288499421, 4},
        {"game_status", "Abandoned", "Abandoned", 4288499421, 5},
        {"game_status", "Wishlist", "Wishlist", 4288499421, 6},
        {"media_status", "To Watch", "To Watch", 4283344871, 0},
        {"media_status", "Watching", "Watching", 4283344871, 1},
        {"media_status", "Completed", "Completed", 4283344871, 2},
        {"media_status", "Continuing", "Continuing", 4283344871, 3},
        {"media_status", "Dropped", "Dropped", 4283344871, 4},
    };
    const QList<TagRow> got = builtInTags(db);
    // A wrong size must end the test here, because the loop indexes both lists by the size of got.
    ASSERT_EQ(got.size(), expected.size());
    for (int i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].kind, expected[i].kind);
        EXPECT_EQ(got[i].value, expected[i].value);
        EXPECT_EQ(got[i].label, expected[i].label);
        EXPECT_EQ(got[i].color, expected[i].color);
        EXPECT_EQ(got[i].sortOrder, expected[i].sortOrder);
    }
}

// Seeding looks at whether a kind has rows, not at whether they are built in: one row with builtIn
// 0 is enough to hold back that kind's built-ins.
TEST(Seeds, AKindWithAnyTagGetsNoBuiltIns)
{
    Sql db(QStringLiteral(":memory:"));
    schema::create(db);
    db.execScript(QStringLiteral("DELETE FROM tags WHERE kind = 'game_status'"));
    db.exec(QStringLiteral("INSERT INTO tags (kind, value, label, colorValue, sortOrder, builtIn) "
                           "VALUES ('game_status', 'Replaying', 'Replaying', 0, 0, 0)"));
    // create has already seeded once, so this is the second run. Had it put the seven game
    // statuses back beside 'Replaying', the count would be 8, not 1.
    schema::_seedTags(db);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM tags WHERE kind = 'game_status'")).toInt(), 1);
}

TEST(Seeds, SeedingTheCatalogueAgainKeepsAssetsTheUserSet)
{
    Sql db(QStringLiteral(":memory:"));
    schema::create(db);
    // Plank has two columns changed because seeding again treats them differently: the asset
    // stays, the measure does not.
    db.execScript(QStringLiteral("UPDATE exercises SET asset = 'my_plank', measure = 'reps' WHERE name = 'Plank';"
                                 "UPDATE exercises SET asset = 'my_burpee' WHERE name = 'Burpees';"));
    schema::_seedCatalog(db);
    // The result is dereferenced unchecked, so the name must be one that the catalogue holds.
    auto one = [&](const char *name) {
        return *db.queryOne(QStringLiteral("SELECT asset, measure FROM exercises WHERE name = ?"),
                            {QString::fromLatin1(name)});
    };
    EXPECT_EQ(one("Plank").text(u"asset"), QStringLiteral("my_plank"));
    // The measure belongs to the catalogue, so the 'reps' set above goes back to 'time'.
    EXPECT_EQ(one("Plank").text(u"measure"), QStringLiteral("time"));
    EXPECT_EQ(one("Burpees").text(u"asset"), QStringLiteral("my_burpee"));
    // Seeding again must find the existing row by its name and not add a second.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM exercises WHERE name = 'Burpees'")).toInt(), 1);

    // The catalogue itself brings Burpees without a picture.
    Sql fresh(QStringLiteral(":memory:"));
    // A second database is needed, since Burpees in the first one already carries the user's
    // asset.
    schema::create(fresh);
    // Null and empty text both pass, as QString compares them equal.
    EXPECT_EQ(fresh.scalar(QStringLiteral("SELECT asset FROM exercises WHERE name = 'Burpees'")).toString(), QString());
}

// Categories found in the inventory become tags numbered from 100. "Tools" takes 100, "tools" is
// dropped as the same word in another case but still uses up 101, and "Garden" gets 102.
TEST(Seeds, TheHarvestCounterAdvancesOverASkippedDuplicate)
{
    Sql db(QStringLiteral(":memory:"));
    schema::create(db);
    // The duplicate stands between the other two so that the gap it leaves shows in the last
    // number.
    for (const char *c : {"Tools", "tools", "Garden"})
        db.exec(QStringLiteral("INSERT INTO inventory (name, category) VALUES ('x', ?)"), {QString::fromLatin1(c)});
    schema::_seedTags(db);
    QList<QPair<QString, int>> got;
    for (const Row &r : db.query(QStringLiteral("SELECT value, sortOrder, builtIn, colorValue FROM tags "
                                                "WHERE kind = 'inventory_category' ORDER BY sortOrder"))) {
        got.append({r.text(u"value"), int(r.integer(u"sortOrder"))});
        EXPECT_EQ(r.integer(u"builtIn"), 0);
        // Each harvested tag gets this same colour. The LL suffix keeps the comparison in signed
        // 64-bit.
        EXPECT_EQ(r.integer(u"colorValue"), 0xFF6C7086LL);
    }
    const QList<QPair<QString, int>> expected = {{QStringLiteral("Tools"), 100}, {QStringLiteral("Garden"), 102}};
    EXPECT_EQ(got, expected);
}

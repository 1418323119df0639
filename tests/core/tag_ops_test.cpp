/*
 * Checks how a typed label becomes a stored tag, how tags are listed, found, renamed, deleted and
 * counted, and how launchers are saved and read back. Adding a tag trims the label and derives its
 * value from it; lookups and usage counts go by the value, so a rename changes only the label. The
 * tag tests share a counter of change notices naming the tags table, which tells an operation that
 * wrote from one that only read. Where a test needs a particular sort order or value, it writes
 * the row directly instead of going through the operations.
 */
#include "core/ops/launcher_ops.h"
#include "core/ops/tag_ops.h"
#include "core/store_changes.h"
#include "support/case_name.h"
#include "support/test_env.h"

using namespace vexo;

struct SlugCase {
    const char *name;
    const char *label;
    const char *want;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SlugCase; without it a failing case would be printed as raw bytes.
void PrintTo(const SlugCase &c, std::ostream *os) { *os << '"' << c.label << '"'; }

class TagSlug : public ::testing::TestWithParam<SlugCase> {};

TEST_P(TagSlug, Derives)
{
    // The labels contain accented letters, so they are read as UTF-8; as Latin-1 each such letter
    // would become two characters.
    EXPECT_EQ(tagSlug(QString::fromUtf8(GetParam().label)), QString::fromUtf8(GetParam().want));
}

// A run of characters other than ASCII letters and digits becomes one underscore, and none is left
// at the ends. In "2D -- Platformer!" the run " -- " gives a single underscore and the "!"
// nothing; in "Café Über" the run "é Ü" does the same, giving "caf_ber".
INSTANTIATE_TEST_SUITE_P(Cases, TagSlug,
                         ::testing::Values(SlugCase{"two_words", "Third Party", "third_party"},
                                           SlugCase{"dash_and_ampersand", "Sci-Fi & Fantasy", "sci_fi_fantasy"},
                                           SlugCase{"only_marks", "!!!", ""},
                                           SlugCase{"blanks_around", "  RPG  ", "rpg"},
                                           SlugCase{"digits_and_dashes", "2D -- Platformer!", "2d_platformer"},
                                           SlugCase{"accented_letters", "Café Über", "caf_ber"},
                                           SlugCase{"empty", "", ""}),
                         vexo::test::caseName);

class TagOps : public vexo::test::StoreTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the connection below uses store().
        StoreTest::SetUp();
        // Views of the vocabularies follow the store's change notices that name "tags".
        QObject::connect(&store().changed, &ObservableInt::valueChanged, &m_watch, [this] {
            if (lastTouchedTables().contains(QStringLiteral("tags")))
                ++tagNotices;
        });
    }
    void putTag(const QString &kind, const QString &value, const QString &label, int sortOrder)
    {
        sql([=](Sql &s) {
            s.exec(QStringLiteral("INSERT INTO tags (kind, value, label, sortOrder) VALUES (?, ?, ?, ?)"),
                   {kind, value, label, sortOrder});
        });
    }
    QList<Tag> list(const QString &kind) { return blockOn(ops::tags(store(), kind)); }
    // GoogleTest builds a new fixture for each test, so the count starts at zero every time.
    int tagNotices = 0;

private:
    // Context object of the connection made in SetUp. Destroying it disconnects the lambda, and as
    // the last member it goes before tagNotices, which the lambda writes.
    QObject m_watch;
};

TEST_F(TagOps, AddTakesColourAndOrderFromTheLargestSortOrder)
{
    const QString k = QStringLiteral("test_kind");
    Tag first = blockOn(ops::addTag(store(), k, QStringLiteral("  Sci-Fi & Fantasy ")));
    ASSERT_TRUE(first.id.has_value());
    EXPECT_EQ(first.value, QStringLiteral("sci_fi_fantasy"));
    EXPECT_EQ(first.label, QStringLiteral("Sci-Fi & Fantasy"));
    // With no entry of this kind the largest sort order counts as 0, giving the first palette
    // colour and the order 0 + 1 = 1.
    EXPECT_EQ(first.colorValue, 0xFF9D4EDDLL);
    EXPECT_EQ(first.sortOrder, 1);
    EXPECT_FALSE(first.builtIn);
    EXPECT_EQ(tagNotices, 1);
    EXPECT_EQ(list(k), QList<Tag>{first});

    // The gap matters: only two entries exist afterwards, so an order taken from their number
    // would be 3 instead of 11.
    putTag(k, QStringLiteral("x"), QStringLiteral("X"), 10);
    Tag next = blockOn(ops::addTag(store(), k, QStringLiteral("Horror")));
    EXPECT_EQ(next.colorValue, 0xFFFF9F43LL); // 10 mod 8 = 2
    EXPECT_EQ(next.sortOrder, 11);
}

TEST_F(TagOps, AddMatchesTheTypedLabelAgainstStoredValues)
{
    // Statuses store their labels as values, so typing one again finds it and writes nothing.
    const int changed = store().changed.value();
    // The label is trimmed and compared without regard to case, so " backlog " finds the built-in
    // "Backlog".
    auto found = blockOn(ops::addTag(store(), QStringLiteral("game_status"), QStringLiteral(" backlog ")));
    EXPECT_EQ(found.value, QStringLiteral("Backlog"));
    EXPECT_TRUE(found.builtIn);
    // An unchanged counter shows that the match was answered without any write.
    EXPECT_EQ(store().changed.value(), changed);
    EXPECT_EQ(tagNotices, 0);

    // A label whose slug differs from it matches nothing, so a second add stores a second entry.
    const QString k = QStringLiteral("test_kind");
    blockOn(ops::addTag(store(), k, QStringLiteral("Sci Fi")));
    blockOn(ops::addTag(store(), k, QStringLiteral("Sci Fi")));
    // Blank and symbol-only labels are stored with an empty value, and never match.
    blockOn(ops::addTag(store(), k, QStringLiteral("   ")));
    blockOn(ops::addTag(store(), k, QStringLiteral("!!!")));
    blockOn(ops::addTag(store(), k, QStringLiteral("!!!")));
    const auto tags = list(k);
    // Two "Sci Fi", one blank and two "!!!" make five. Each add took the next sort order, so the
    // list keeps the order of the calls.
    ASSERT_EQ(tags.size(), 5);
    EXPECT_EQ(tags[0].value, QStringLiteral("sci_fi"));
    EXPECT_EQ(tags[1].value, QStringLiteral("sci_fi"));
    EXPECT_EQ(tags[2].label, QString());
    EXPECT_EQ(tags[3].value, QString());
    EXPECT_EQ(tags[4].label, QStringLiteral("!!!"));
}

TEST_F(TagOps, ListOrdersBySortOrderThenLabelIgnoringCase)
{
    const QString k = QStringLiteral("test_kind");
    putTag(k, QStringLiteral("b"), QStringLiteral("beta"), 1);
    putTag(k, QStringLiteral("a"), QStringLiteral("Alpha"), 1);
    putTag(k, QStringLiteral("z"), QStringLiteral("zed"), 0);
    QStringList labels;
    for (const Tag &t : list(k))
        labels << t.label;
    // "zed" leads with order 0; the other two tie at 1 and are settled by label.
    EXPECT_EQ(labels, (QStringList{QStringLiteral("zed"), QStringLiteral("Alpha"), QStringLiteral("beta")}));
    // The lookup trims and ignores case, and it compares the value "b", not the label "beta".
    EXPECT_EQ(blockOn(ops::findTag(store(), k, QStringLiteral(" B "))).value().label, QStringLiteral("beta"));
    EXPECT_FALSE(blockOn(ops::findTag(store(), k, QStringLiteral("  "))).has_value());
    EXPECT_FALSE(blockOn(ops::findTag(store(), QStringLiteral("other"), QStringLiteral("b"))).has_value());
}

TEST_F(TagOps, OptionsAddsOneEntryPerMissingValue)
{
    const QString k = QStringLiteral("test_kind");
    putTag(k, QStringLiteral("action"), QStringLiteral("Action"), 0);
    // Of the five values, "rpg" repeats "RPG" and "Action" matches the stored "action" when case
    // is ignored, and the blank one is skipped. That leaves "RPG" and the trimmed "indie" beside
    // the stored entry, so 3 in all.
    const auto opts = blockOn(ops::tagOptions(store(), k,
                                              {QStringLiteral("RPG"), QStringLiteral("rpg"), QStringLiteral("Action"),
                                               QStringLiteral(" "), QStringLiteral(" indie ")}));
    ASSERT_EQ(opts.size(), 3);
    EXPECT_EQ(opts[0].value, QStringLiteral("action"));
    EXPECT_EQ(opts[1].label, QStringLiteral("indie")); // unsaved entries sorted by lower-cased label
    // The first spelling met is the one kept. The entry has no id because it exists only in this
    // answer, not in the table.
    EXPECT_EQ(opts[2].value, QStringLiteral("RPG"));
    EXPECT_FALSE(opts[2].id.has_value());
    EXPECT_EQ(opts[2].sortOrder, 9999);
    EXPECT_EQ(opts[2].colorValue, kTagMutedDark);
    EXPECT_EQ(opts[2].kind, k);
}

TEST_F(TagOps, RenameKeepsValueAndUsageCountsByIt)
{
    sql([](Sql &s) {
        for (const char *g : {"Rogue-like", "rogue-like", "Rogue-like, RPG"})
            s.exec(QStringLiteral("INSERT INTO backlog (name, genre) VALUES ('g', ?)"), {QString::fromLatin1(g)});
        s.exec(QStringLiteral("INSERT INTO projects (name, category, platform) VALUES ('p', 'game', 'windows')"));
    });
    Tag t = blockOn(ops::addTag(store(), QStringLiteral("game_genre"), QStringLiteral("Rogue-like")));
    blockOn(ops::renameTag(store(), *t.id, QStringLiteral("  Roguelike  ")));
    auto renamed = blockOn(ops::findTag(store(), QStringLiteral("game_genre"), t.value)).value();
    EXPECT_EQ(renamed.label, QStringLiteral("Roguelike"));
    EXPECT_EQ(renamed.value, t.value);
    // The slug is what the vocabulary stores; the whole column is compared, so a list of
    // genres counts toward none of them.
    EXPECT_EQ(blockOn(ops::tagUsageCount(store(), QStringLiteral("game_genre"), QStringLiteral("Rogue-like"))), 2);
    // The comparison ignores case: the project stores 'game'.
    EXPECT_EQ(blockOn(ops::tagUsageCount(store(), QStringLiteral("project_category"), QStringLiteral("GAME"))), 1);
    // The project above does store 'windows', yet this kind counts 0, just as an unknown kind
    // does.
    EXPECT_EQ(blockOn(ops::tagUsageCount(store(), QStringLiteral("project_platform"), QStringLiteral("windows"))), 0);
    EXPECT_EQ(blockOn(ops::tagUsageCount(store(), QStringLiteral("no_such_kind"), QStringLiteral("x"))), 0);
    // With its table gone, a known kind has to answer 0 as well instead of throwing.
    sql([](Sql &s) { s.exec(QStringLiteral("DROP TABLE media")); });
    EXPECT_EQ(blockOn(ops::tagUsageCount(store(), QStringLiteral("media_genre"), QStringLiteral("x"))), 0);

    blockOn(ops::deleteTag(store(), *t.id));
    EXPECT_FALSE(blockOn(ops::findTag(store(), QStringLiteral("game_genre"), t.value)).has_value());
    // Deleting a tag removes only the vocabulary entry; the backlog rows keep their genre text and
    // are still counted.
    EXPECT_EQ(blockOn(ops::tagUsageCount(store(), QStringLiteral("game_genre"), QStringLiteral("rogue-like"))), 2);
    // One notice each for the add, the rename and the delete; lookups, counts and the writes to
    // other tables add none.
    EXPECT_EQ(tagNotices, 3);
}

// ---- launchers ----

class LauncherStore : public vexo::test::StoreTest {};

TEST_F(LauncherStore, SavesReadsByNameAndFillsNulls)
{
    Launcher b{std::nullopt, QStringLiteral("beta"), QStringLiteral("C:/b.exe")};
    // The returned id goes back into the record, which turns the second save of b further down
    // into an update. The total of 3 launchers then shows that no extra row was made.
    b.id = blockOn(ops::saveLauncher(store(), b));
    ASSERT_TRUE(b.id.has_value());
    Launcher a{std::nullopt,       QStringLiteral("Alpha"), QStringLiteral("steam://run/1"),
               0xFF112233,         QStringLiteral("x.png"), QStringLiteral("steam"),
               QStringLiteral("1")};
    a.id = blockOn(ops::saveLauncher(store(), a));
    b.target = QStringLiteral("shell:AppsFolder");
    b.id = blockOn(ops::saveLauncher(store(), b));
    sql([](Sql &s) {
        s.exec(QStringLiteral("INSERT INTO launchers (name, target, colorValue, imagePath, source, appId) "
                              "VALUES ('gamma', 'g', NULL, NULL, NULL, NULL)"));
    });
    const auto all = blockOn(ops::launchers(store()));
    ASSERT_EQ(all.size(), 3);
    // Alpha was saved after beta but comes first, because the list goes by name.
    EXPECT_EQ(all[0], a);
    EXPECT_EQ(all[1], b);
    // 4288499421 is 0xFF9D4EDD in decimal, the colour that a NULL column reads as.
    EXPECT_EQ(all[2].colorValue, 4288499421LL);
    EXPECT_EQ(all[2].source, QStringLiteral("manual"));
    EXPECT_EQ(all[2].imagePath, QString());
    blockOn(ops::deleteLauncher(store(), *a.id));
    EXPECT_EQ(blockOn(ops::launchers(store())).size(), 2);
}

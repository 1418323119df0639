/*
 * Checks the inventory, backlog, book and media records at two levels. The first tests work on
 * plain values: price text, ownership, derived figures, and the conversion to and from a Row with
 * well-formed and badly formed columns. The last fixture saves records through the async ops into
 * a test store and reads them back as lists. There blockOn runs each task to its end, so a save is
 * finished before the next step reads or deletes.
 */
#include "core/ops/collection_ops.h"
#include "core/records/collections.h"
#include "support/case_name.h"
#include "support/test_env.h"

using namespace vexo;

struct EuroCase {
    const char *name;
    const char *text;
    double value;
};
class ParseEuro : public ::testing::TestWithParam<EuroCase> {};
TEST_P(ParseEuro, Value)
{
    EXPECT_DOUBLE_EQ(InventoryItem::parseEuro(QString::fromUtf8(GetParam().text)), GetParam().value);
}
// A comma is read by what follows it. In "€1,299" three digits follow, so it groups thousands and
// gives 1299; in "12,50" two follow, so it is a decimal mark and gives 12.5. "1,2,3" fits neither
// form. Text that does not fit, and "inf", give 0 instead of an error, so a caller cannot tell
// them from a real zero.
INSTANTIATE_TEST_SUITE_P(Cases, ParseEuro,
                         ::testing::Values(EuroCase{"sign_and_comma_groups", "€1,299.50", 1299.5},
                                           EuroCase{"blanks_around_sign", " € 40 ", 40},
                                           EuroCase{"words", "about ten", 0}, EuroCase{"empty", "", 0},
                                           EuroCase{"infinity", "inf", 0}, EuroCase{"bad_groups", "1,2,3", 0},
                                           EuroCase{"comma_decimal", "12,50", 12.5},
                                           EuroCase{"lone_group", "€1,299", 1299}),
                         vexo::test::caseName);

struct OwnedCase {
    const char *name;
    double bought, sold;
    std::optional<bool> flag;
    bool owned;
};
class Owned : public ::testing::TestWithParam<OwnedCase> {};
TEST_P(Owned, Rule)
{
    InventoryItem i;
    i.boughtFor = GetParam().bought;
    i.soldFor = GetParam().sold;
    i.ownedFlag = GetParam().flag;
    EXPECT_EQ(i.owned(), GetParam().owned);
}
// The rule has an order. A sold price decides first, even against a set flag; then a flag that is
// set wins over the bought price (25 with false is not owned); with no flag, a bought price is
// enough.
INSTANTIATE_TEST_SUITE_P(Cases, Owned,
                         ::testing::Values(OwnedCase{"sold_despite_flag", 0, 40, true, false},
                                           OwnedCase{"no_price_no_flag", 0, 0, std::nullopt, false},
                                           OwnedCase{"bought_no_flag", 25, 0, std::nullopt, true},
                                           OwnedCase{"bought_flag_off", 25, 0, false, false},
                                           OwnedCase{"flag_on", 0, 0, true, true}),
                         vexo::test::caseName);

TEST(CollectionRecords, DerivedValuesAndColumnForms)
{
    // Zero has no decimals setting at all, which differs from the 0 decimals of a whole amount.
    EXPECT_EQ(InventoryItem::euroDecimals(0), std::nullopt);
    EXPECT_EQ(InventoryItem::euroDecimals(25), 0);
    EXPECT_EQ(InventoryItem::euroDecimals(25.5), 2);
    // A bad column does not fail the row: the unreadable date becomes an empty soldAt, and the
    // flag 2 reads as a set false, neither true nor unset.
    const InventoryItem inv =
        InventoryItem::fromRow(Row::fromMap({{"name", "LP"}, {"soldAt", "last week"}, {"ownedFlag", 2}}));
    EXPECT_FALSE(inv.soldAt);
    EXPECT_EQ(inv.ownedFlag, false);
    // An unset flag must be written as null; writing false would turn "not stated" into "not
    // owned" on the next read.
    EXPECT_EQ(InventoryItem{}.toRow().value("ownedFlag"), QVariant());

    BacklogGame g;
    // The blank after the comma is trimmed and the empty parts at the end are dropped.
    g.genre = QStringLiteral("RPG, Action,,");
    EXPECT_EQ(g.genreTags(), QStringList({"RPG", "Action"}));
    EXPECT_EQ(BacklogGame::statusColor(QStringLiteral("Endless")), ToneColor::fixedColor(0xFF4EE7C8));
    EXPECT_EQ(BacklogGame::statusColor(QStringLiteral("Backlog")), ToneColor::palette(Tone::faint));
    EXPECT_EQ(MediaItem::statusColor(QStringLiteral("Dropped")), ToneColor::palette(Tone::err));

    Book b;
    // No page count yet gives 0, not a division by zero. 450 of 300 would be 1.5, but is capped at
    // 1.
    EXPECT_EQ(b.progress(), 0);
    b.pages = 300;
    b.pagesRead = 450;
    EXPECT_EQ(b.progress(), 1);
    // The set has no order of its own, so the column text is sorted to come out the same each
    // time.
    b.formats = {QStringLiteral("physical"), QStringLiteral("audio")};
    EXPECT_EQ(b.toRow().value("formats"), QStringLiteral("audio,physical"));
    // Empty parts are dropped here too, but blanks stay: " audio" is kept as it is, unlike a genre
    // tag.
    EXPECT_EQ(Book::fromRow(Row::fromMap({{"title", "T"}, {"formats", ",digital,, audio"}})).formats,
              QSet<QString>({"digital", " audio"}));
}

TEST(CollectionRecords, SeasonLogSkipsBadMembersAndAFilmWritesAnEmptyObject)
{
    // "two" is not a season number and "someday" is not a moment. Each costs just its own entry,
    // so 1 and 4 remain.
    const auto log = MediaItem::decodeSeasonLog(QStringLiteral(
        R"({"1":"2025-01-02T20:00:00.000","two":"2025-02-01T20:00:00.000","3":"someday","4":"2025-03-01T21:15:00.000"})"));
    ASSERT_EQ(log.keys(), QList<int>({1, 4}));
    EXPECT_EQ(log.value(4), QDateTime(QDate(2025, 3, 1), QTime(21, 15)));
    // An array is valid JSON but has no season keys, and a number is not text; both give an empty
    // log.
    EXPECT_TRUE(MediaItem::decodeSeasonLog(QStringLiteral("[1,2]")).isEmpty());
    EXPECT_TRUE(MediaItem::decodeSeasonLog(QVariant(5)).isEmpty());
    MediaItem film;
    film.name = QStringLiteral("Heat");
    EXPECT_EQ(film.toRow().value("seasonLog"), QStringLiteral("{}"));
    MediaItem series = MediaItem::fromRow(
        Row::fromMap({{"name", "S"}, {"type", "Series"}, {"currentSeason", 2}, {"totalSeasons", 3}}));
    EXPECT_TRUE(series.hasNewSeason());
    series.currentSeason = 3;
    EXPECT_FALSE(series.hasNewSeason());
}

class CollectionStore : public vexo::test::StoreTest {};

TEST_F(CollectionStore, BooksSortCaseSensitivelyTheOthersDoNot)
{
    for (const char *t : {"zen", "Alpha", "beta", "Zulu"}) {
        Book b;
        b.title = QString::fromLatin1(t);
        blockOn(ops::saveBook(store(), b));
        BacklogGame g;
        g.name = QString::fromLatin1(t);
        blockOn(ops::saveBacklogGame(store(), g));
    }
    QStringList books, games;
    for (const Book &b : blockOn(ops::books(store())))
        books << b.title;
    for (const BacklogGame &g : blockOn(ops::backlog(store())))
        games << g.name;
    // By character code capitals come before small letters, so "Zulu" precedes "beta". Without
    // case, "zen" precedes "Zulu" because e comes before u.
    EXPECT_EQ(books, QStringList({"Alpha", "Zulu", "beta", "zen"}));
    EXPECT_EQ(games, QStringList({"Alpha", "beta", "zen", "Zulu"}));

    MediaItem m;
    m.name = QStringLiteral("Dark");
    m.type = QStringLiteral("Series");
    m.seasonLog.insert(2, QDateTime(QDate(2026, 1, 5), QTime(21, 0)));
    // The id from the save is put in the record because the delete below needs it.
    m.id = blockOn(ops::saveMediaItem(store(), m));
    EXPECT_EQ(blockOn(ops::media(store())).value(0).seasonLog, m.seasonLog);
    blockOn(ops::deleteMediaItem(store(), *m.id));
    EXPECT_TRUE(blockOn(ops::media(store())).isEmpty());
}

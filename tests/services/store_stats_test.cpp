/*
 * Checks how rating, rating count and download figures are read from a Play page and an Apple
 * lookup answer, and how they are cached as one JSON setting per project. The first tests work on
 * plain text: the page parser, the building of the Play address, and the stored document written
 * and read back. The StoreStatsFetch tests run whole fetches against a local HTTP server that
 * answers for both stores, under a clock that moves when a test advances it. They judge a fetch by
 * the result returned, the requests the server has recorded and the text left in the setting.
 */
#include "core/settings/projects_settings.h"
#include "services/local_http_server.h"
#include "services/store_stats.h"
#include "support/case_name.h"
#include "support/test_env.h"

#include <QFile>

using namespace vexo;
using vexo::test::LocalHttpServer;

namespace {

QByteArray playPage()
{
    QFile f(test::fixturePath(QStringLiteral("play_store_page.html")));
    // An ASSERT cannot be used in a function that returns a value, so a page that does not open is
    // recorded as a failure and empty bytes go on to the caller.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// The trackId is the number at the end of appleUrl(), and the fetch test expects exactly these two
// figures back as ir and ic.
const QByteArray kLookup =
    R"({"resultCount":1,"results":[{"trackId":389801252,"averageUserRating":4.71,"userRatingCount":20931}]})";

} // namespace

TEST(PlayPageParser, ReadsRatingCountAndDownloadsFromSavedPage)
{
    const PlayFigures f = StoreStats::parsePlay(QString::fromUtf8(playPage()));
    // Comparing the optional with a plain value also fails when it is empty, so no separate check
    // for presence is needed.
    EXPECT_EQ(f.rating, 4.6);
    EXPECT_EQ(f.count, 12873);
    EXPECT_EQ(f.downloads, QStringLiteral("500K+"));
}

// An expected std::nullopt means the parser must leave that figure out, so a case also proves what
// is not read.
struct PlayCase {
    const char *name;
    const char *page;
    std::optional<double> rating;
    std::optional<qint64> count;
    std::optional<QString> downloads;
};

class PlayParserCases : public ::testing::TestWithParam<PlayCase> {};

TEST_P(PlayParserCases, Parses)
{
    const PlayCase c = GetParam();
    const PlayFigures f = StoreStats::parsePlay(QString::fromUtf8(c.page));
    EXPECT_EQ(f.rating, c.rating) << c.page;
    EXPECT_EQ(f.count, c.count) << c.page;
    EXPECT_EQ(f.downloads, c.downloads) << c.page;
}

// The capitalised key costs both figures although ratingCount is spelled right there, whereas a
// recognised ratingValue with the bad number 4.1.2 loses just the rating and still gives the count
// 8. Download texts are kept as written, commas and plus sign included.
INSTANTIATE_TEST_SUITE_P(
    Pages, PlayParserCases,
    ::testing::Values(PlayCase{"unquoted_with_blanks", R"(ratingValue: 3.9 , ratingCount :17)", 3.9, 17, std::nullopt},
                      // a rating that is no number leaves the rating out but keeps the count
                      PlayCase{"rating_not_a_number", R"("ratingValue":"4.1.2","ratingCount":"8")", std::nullopt, 8,
                               std::nullopt},
                      PlayCase{"capitalised_key", R"("RatingValue":"4.1","ratingCount":"8")", std::nullopt,
                               std::nullopt, std::nullopt},
                      PlayCase{"downloads", R"(<div>1,000,000+</div><div class="x">Downloads</div>)", std::nullopt,
                               std::nullopt, QStringLiteral("1,000,000+")},
                      PlayCase{"downloads_without_plus", R"(<div>5B</div> <div>Downloads</div>)", std::nullopt,
                               std::nullopt, std::nullopt}),
    vexo::test::caseName);

struct AddressCase {
    const char *name;
    const char *given;
    const char *sent;
};

class PlayAddress : public ::testing::TestWithParam<AddressCase> {};

TEST_P(PlayAddress, AddsLanguageOnlyWhenMissing)
{
    EXPECT_EQ(StoreStats::playAddress(QString::fromLatin1(GetParam().given)), QString::fromLatin1(GetParam().sent));
}

// The separator depends on the address: "&" when it already has a query, "?" when it has none. A
// language that is already given wins, so hl=de is not replaced by hl=en.
INSTANTIATE_TEST_SUITE_P(
    Addresses, PlayAddress,
    ::testing::Values(AddressCase{"with_query", "https://p.test/d?id=a.b", "https://p.test/d?id=a.b&hl=en"},
                      AddressCase{"without_query", "https://p.test/d", "https://p.test/d?hl=en"},
                      AddressCase{"language_given", "https://p.test/d?id=a&hl=de", "https://p.test/d?id=a&hl=de"}),
    vexo::test::caseName);

TEST(StoreStatsJson, WritesMembersInOrderAndReadsBack)
{
    StoreStatsData d;
    d.pr = 4.5;
    d.pc = 120;
    d.pi = QStringLiteral("1,000+");
    d.at = QDateTime(QDate(2026, 3, 2), QTime(9, 30));
    // The whole text is compared, so the order of the members counts too. Figures that are not set
    // are written as null rather than left out, and the time carries milliseconds but no zone.
    EXPECT_EQ(
        d.toJson(),
        QStringLiteral(R"({"pr":4.5,"pc":120,"pi":"1,000+","ir":null,"ic":null,"at":"2026-03-02T09:30:00.000"})"));
    const auto back = StoreStatsData::fromJsonText(d.toJson());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pr, 4.5);
    EXPECT_EQ(back->pc, 120);
    EXPECT_EQ(back->pi, QStringLiteral("1,000+"));
    EXPECT_FALSE(back->ir);
    EXPECT_EQ(back->at, d.at);

    // Counts must be whole numbers, the download text must be text; a missing time is stale.
    EXPECT_FALSE(StoreStatsData::fromJsonText(QStringLiteral(R"({"pc":1.5})")));
    EXPECT_FALSE(StoreStatsData::fromJsonText(QStringLiteral(R"({"pi":3})")));
    // A single member of the wrong type refuses the whole text, not just that member, and so does
    // a top level that is not an object.
    EXPECT_FALSE(StoreStatsData::fromJsonText(QStringLiteral("[1]")));
    EXPECT_EQ(StoreStatsData::fromJsonText(QStringLiteral(R"({"ir":4})"))->at,
              QDateTime(QDate(2000, 1, 1), QTime(0, 0)));

    // Counts alone are no result: with pc 3 and ic 4 hasAny() stays false, and a download text
    // that is set but empty changes nothing. The text "10+" is enough to turn it true.
    StoreStatsData counts;
    counts.pc = 3;
    counts.ic = 4;
    EXPECT_FALSE(counts.hasAny());
    counts.pi = QString();
    EXPECT_FALSE(counts.hasAny());
    counts.pi = QStringLiteral("10+");
    EXPECT_TRUE(counts.hasAny());
}

class StoreStatsFetch : public test::StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        server = std::make_unique<LocalHttpServer>();
        // Just the Apple lookup needs redirecting, because the Play address is handed in by the
        // caller and playUrl() already points at this server.
        StoreStats::setLookupBase(server->url());
        server->answer("/store/apps/details", {200, "text/html; charset=utf-8", playPage()});
        server->answer("/lookup", {200, "application/json", kLookup});
        clock = fixClock(QDateTime(QDate(2026, 5, 4), QTime(8, 0)));
    }
    void TearDown() override
    {
        // The lookup base is static and outlives the fixture, so without this a later test in the
        // same process would ask a server that is gone.
        StoreStats::setLookupBase(QUrl(QStringLiteral("https://itunes.apple.com")));
        server.reset();
        StoreTest::TearDown();
    }
    QString playUrl() const
    {
        return server->url(QStringLiteral("/store/apps/details?id=com.example.ledger")).toString();
    }
    static QString appleUrl() { return QStringLiteral("https://apps.apple.test/us/app/pocket-ledger/id389801252"); }
    // Uses project 7 unless told otherwise, the same default as stored(), so the two speak of the
    // same setting.
    std::optional<StoreStatsData> get(bool force = false, qint64 id = 7)
    {
        return blockOn(StoreStats::get(id, playUrl(), appleUrl(), force));
    }
    std::optional<QString> stored(qint64 id = 7) { return test::storedText(projects::kStoreStats(id)); }

    std::unique_ptr<LocalHttpServer> server;
    std::shared_ptr<FixedClock> clock;
};

TEST_F(StoreStatsFetch, FetchesBothStoresAndCachesTheResult)
{
    const auto r = get();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->pr, 4.6);
    EXPECT_EQ(r->pc, 12873);
    EXPECT_EQ(r->pi, QStringLiteral("500K+"));
    EXPECT_EQ(r->ir, 4.71);
    EXPECT_EQ(r->ic, 20931);
    EXPECT_EQ(r->at, clock->now());

    // The size is asserted before indexing. The order matters as well: the Play page is asked for
    // first, the Apple lookup second.
    ASSERT_EQ(server->requests().size(), 2);
    const auto &play = server->requests()[0];
    EXPECT_EQ(play.target, QByteArray("/store/apps/details?id=com.example.ledger&hl=en"));
    EXPECT_EQ(play.headers.value("user-agent"), StoreStats::kUserAgent.toLatin1());
    EXPECT_EQ(server->requests()[1].target, QByteArray("/lookup?id=389801252"));

    EXPECT_EQ(stored(), r->toJson());
}

TEST_F(StoreStatsFetch, CachedForTwentyHoursThenFetchedAgain)
{
    ASSERT_TRUE(get());
    ASSERT_EQ(server->requests().size(), 2);

    // 20 * 3600 - 1 is 71999 seconds, one second short of the limit, so the first result must
    // still be served with its original time.
    clock->advanceMs((20 * 3600 - 1) * 1000LL);
    const auto cached = get();
    ASSERT_TRUE(cached);
    EXPECT_EQ(server->requests().size(), 2) << "a result younger than 20 hours is not fetched again";
    EXPECT_EQ(cached->at, QDateTime(QDate(2026, 5, 4), QTime(8, 0)));

    // This makes the age exactly 20 hours, which already counts as expired: two more requests
    // bring the total from 2 to 4.
    clock->advanceMs(1000);
    const auto fresh = get();
    ASSERT_TRUE(fresh);
    EXPECT_EQ(server->requests().size(), 4);
    EXPECT_EQ(fresh->at, clock->now());
    EXPECT_EQ(StoreStatsData::fromJsonText(*stored())->at, clock->now());

    // The result is of age zero here, so just the force flag can explain the two further requests.
    ASSERT_TRUE(get(/*force*/ true));
    EXPECT_EQ(server->requests().size(), 6);
}

TEST_F(StoreStatsFetch, DamagedOrTimelessCacheIsFetchedAgain)
{
    // The three texts are no JSON, a count that is text, and a document without a time, which
    // reads as the year 2000 and so is expired. Each get() leaves a good cache behind, so the next
    // bad text has to be stored over it.
    for (const QString &bad :
         {QStringLiteral("{not json"), QStringLiteral(R"({"pr":4.0,"pc":"many"})"), QStringLiteral(R"({"pr":4.0})")}) {
        test::storeText(projects::kStoreStats(7), bad);
        const int before = int(server->requests().size());
        ASSERT_TRUE(get()) << bad.toStdString();
        EXPECT_EQ(server->requests().size(), before + 2) << bad.toStdString();
    }
}

TEST_F(StoreStatsFetch, NothingFoundKeepsTheOlderCacheAndGivesNone)
{
    // Three days older than the fixture's clock, so the cache is expired and both stores are
    // really asked.
    const QString old =
        QStringLiteral(R"({"pr":3.0,"pc":null,"pi":null,"ir":null,"ic":null,"at":"2026-05-01T08:00:00.000"})");
    test::storeText(projects::kStoreStats(7), old);
    server->answer("/store/apps/details", {503, "text/html", "busy"});
    // Counts without a rating do not make a result.
    server->answer("/lookup", {200, "application/json", R"({"results":[{"userRatingCount":5}]})"});
    // The expired figures are not handed out instead, and the setting keeps its old time, so it
    // stays expired.
    EXPECT_FALSE(get());
    EXPECT_EQ(stored(), old);
}

TEST_F(StoreStatsFetch, OnlyDownloadsIsStoredAndAnAppleAddressWithoutIdAsksNothing)
{
    server->answer("/store/apps/details",
                   {200, "text/html", R"(<div class="a">10K+</div><div class="b">Downloads</div>)"});
    const auto r = blockOn(StoreStats::get(9, playUrl(), QStringLiteral("https://apps.apple.test/app/ledger"), false));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->pi, QStringLiteral("10K+"));
    EXPECT_FALSE(r->pr);
    EXPECT_EQ(server->count("/lookup"), 0);
    EXPECT_TRUE(stored(9));
}

TEST_F(StoreStatsFetch, UnreadableAppleCountKeepsTheRating)
{
    server->answer("/lookup",
                   {200, "application/json", R"({"results":[{"averageUserRating":4,"userRatingCount":"x"}]})"});
    // An empty Play address skips that store altogether, which the request count at the end
    // confirms.
    const auto r = blockOn(StoreStats::get(3, QString(), appleUrl(), false));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->ir, 4.0);
    EXPECT_FALSE(r->ic);
    EXPECT_EQ(server->count("/store/apps/details"), 0);
}

TEST_F(StoreStatsFetch, ProjectWithoutAddressesOrIdWritesNothing)
{
    EXPECT_FALSE(blockOn(StoreStats::get(4, QString(), QString(), false)));
    EXPECT_TRUE(server->requests().isEmpty());

    // An unsaved project is fetched but leaves no setting behind.
    ASSERT_TRUE(blockOn(StoreStats::get(std::nullopt, playUrl(), QString(), false)));
    EXPECT_TRUE(blockOn(StoreStats::cachedAll()).isEmpty());
    get();
    const auto all = blockOn(StoreStats::cachedAll());
    ASSERT_EQ(all.size(), 1);
    // The one entry comes from the get() just above; neither project 4 nor the unsaved project
    // left any.
    EXPECT_EQ(all.firstKey(), 7);
}

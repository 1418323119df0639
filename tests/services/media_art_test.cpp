/*
 * Runs poster search, download and season look-ups against three local servers: one for the film
 * database, one for its pictures and one for the catalogue that is searched when no key is stored.
 * The fixture points the base address settings at them and installs a credential store held in
 * memory. Tests set answers by path, run a call to its end with blockOn, then check the hits, the
 * files on disk, the saved items and the requests received. The batch tests also watch the store's
 * change counters: fetching posters must leave them as they were, while a saved season result
 * raises one.
 */
#include "core/ops/collection_ops.h"
#include "core/settings/backup_settings.h"
#include "core/settings/films_settings.h"
#include "local_http_server.h"
#include "services/credential_store.h"
#include "services/media_art.h"
#include "services/media_batches.h"
#include "support/test_env.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace vexo;
using test::LocalHttpServer;

namespace {

LocalHttpServer::Answer reply(int status, const QByteArray &type, const QByteArray &body)
{
    LocalHttpServer::Answer a;
    a.status = status;
    a.contentType = type;
    a.body = body;
    return a;
}

LocalHttpServer::Answer json(const QByteArray &body) { return reply(200, "application/json", body); }

// A file that cannot be opened reads as empty, so callers compare with bytes that are not empty.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed ASSERT leaves only this helper, and the calling test goes on. The file is closed on
// return, so the bytes are there for the next reader.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

class MediaArtTest : public test::StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // The fixture keeps its own pointer to the store, because tests set and read its secrets
        // directly.
        m_secrets = std::make_shared<MemoryCredentialStore>();
        CredentialStore::setInstance(m_secrets);
        // The servers listen from their construction on, so their ports are known by now.
        setBase(films_settings::kTmdbBase, tmdb.url());
        setBase(films_settings::kTmdbImageBase, images.url());
        setBase(films_settings::kItunesBase, itunes.url());
    }
    void TearDown() override
    {
        CredentialStore::setInstance(nullptr);
        StoreTest::TearDown();
    }
    void setBase(const settings::Setting<QString> &base, const QUrl &url) { test::writeSetting(base, url.toString()); }
    // Calling this decides where a search goes: with a key to the database, without one to the
    // catalogue.
    void setKey(const QString &k) { m_secrets->secrets.insert(QStringLiteral("tmdb_key"), k); }
    // The returned item carries the id it was saved under, so saving it again updates the same
    // entry instead of adding a second.
    MediaItem saved(const QString &name, const QString &type = QStringLiteral("Movie"))
    {
        MediaItem m;
        m.name = name;
        m.type = type;
        m.id = blockOn(ops::saveMediaItem(store(), m));
        return m;
    }

    LocalHttpServer tmdb;
    LocalHttpServer images;
    LocalHttpServer itunes;
    std::shared_ptr<MemoryCredentialStore> m_secrets;
};

TEST_F(MediaArtTest, PosterFileNames)
{
    // Each character that is not kept turns into one underscore, without merging: the space and
    // the bracket before 2005 give two.
    EXPECT_EQ(QFileInfo(MediaArt::destFor(QStringLiteral("Series"), QStringLiteral("Doctor Who (2005)"))).fileName(),
              QStringLiteral("media_series_Doctor_Who__2005_.jpg"));
    // The replacement works on UTF-16 units. The emoji takes two of them, so with the space before
    // it the name ends in three underscores.
    EXPECT_EQ(
        QFileInfo(MediaArt::destFor(QStringLiteral("Movie"), QString::fromUtf8("Am\u00e9lie \U0001F3AC"))).fileName(),
        QStringLiteral("media_movie_Am_lie___.jpg"));
    // The folder must exist as soon as the path is handed out, since callers write to it directly.
    EXPECT_TRUE(QFileInfo(QFileInfo(MediaArt::destFor(QStringLiteral("Movie"), QStringLiteral("x"))).path()).isDir());
}

TEST_F(MediaArtTest, NormaliseAndBestMatch)
{
    // Punctuation and accented letters are dropped without leaving a space, so "Spider-Man:"
    // becomes "spiderman". Runs of white space shrink to one space.
    EXPECT_EQ(MediaArt::_norm(QStringLiteral("Spider-Man: No Way Home")), QStringLiteral("spiderman no way home"));
    EXPECT_EQ(MediaArt::_norm(QString::fromUtf8("Am\u00e9lie")), QStringLiteral("amlie"));
    EXPECT_EQ(MediaArt::_norm(QStringLiteral("  A \t\n B  ")), QStringLiteral("a b"));
    auto hit = [](const char *t) { return MediaHit{QString::fromLatin1(t), std::nullopt, {}, {}, 0}; };
    const QList<MediaHit> office = {hit("The Office Christmas"), hit("The Office"), hit("Home Office")};
    // An equal title beats an earlier one that merely starts with the search text.
    EXPECT_EQ(MediaArt::bestMatch(QStringLiteral("the office"), office)->title, QStringLiteral("The Office"));
    const QList<MediaHit> alien = {hit("Aliens"), hit("Alien 3"), hit("Prometheus")};
    // "aliens" starts with "alien" too and comes first: the earlier hit wins the tie.
    EXPECT_EQ(MediaArt::bestMatch(QStringLiteral("alien"), alien)->title, QStringLiteral("Aliens"));
    const QList<MediaHit> alien3 = {hit("Prometheus"), hit("Alien 3")};
    EXPECT_EQ(MediaArt::bestMatch(QStringLiteral("alien"), alien3)->title, QStringLiteral("Alien 3"));
    // When nothing matches, the first hit is taken, so only an empty list gives no result.
    EXPECT_EQ(MediaArt::bestMatch(QStringLiteral("zzz"), alien3)->title, QStringLiteral("Prometheus"));
    EXPECT_FALSE(MediaArt::bestMatch(QStringLiteral("x"), {}).has_value());
}

TEST_F(MediaArtTest, DatabaseSearchAsksInOrderAndReadsHits)
{
    setKey(QStringLiteral(" k3y "));
    // Of the five results, 12 and 13 are dropped for having no poster. A short date or a missing
    // id does not drop a result: 14 stays without a year and the last one stays with id 0, which
    // leaves three.
    tmdb.answer("/3/search/tv", json(R"({"results":[
        {"id":11,"name":"Doctor Who","first_air_date":"2005-03-26","poster_path":"/dw.jpg"},
        {"id":12,"title":"No poster","poster_path":null},
        {"id":13,"title":"Empty poster","poster_path":""},
        {"id":14,"title":"Short date","release_date":"20","poster_path":"/s.jpg"},
        {"title":"No id","poster_path":"/n.jpg"}]})"));
    const QList<MediaHit> hits =
        blockOn(MediaArt::search(QStringLiteral("Doctor Who (2005)"), QStringLiteral("Series"), 10));
    ASSERT_EQ(tmdb.requests().size(), 1);
    EXPECT_EQ(tmdb.requests()[0].target,
              QByteArray("/3/search/tv?api_key=k3y&query=Doctor%20Who%20(2005)&include_adult=false"));
    EXPECT_TRUE(itunes.requests().isEmpty());
    ASSERT_EQ(hits.size(), 3);
    // The year is the start of first_air_date, and the one poster path gives two addresses, w500
    // for the poster and w185 for the thumbnail.
    EXPECT_EQ(hits[0],
              (MediaHit{QStringLiteral("Doctor Who"), 2005, images.url(QStringLiteral("/t/p/w500/dw.jpg")).toString(),
                        images.url(QStringLiteral("/t/p/w185/dw.jpg")).toString(), 11}));
    EXPECT_EQ(hits[1].year, std::nullopt);
    EXPECT_EQ(hits[2].tmdbId, 0);

    // The limit counts results before any are skipped.
    EXPECT_EQ(blockOn(MediaArt::search(QStringLiteral("x"), QStringLiteral("Series"), 2)).size(), 1);
    EXPECT_EQ(tmdb.requests().last().target.left(15), QByteArray("/3/search/tv?ap"));
    blockOn(MediaArt::search(QStringLiteral("x"), QStringLiteral("Movie"), 2));
    EXPECT_EQ(tmdb.requests().last().target.split('?').first(), QByteArray("/3/search/movie"));
}

TEST_F(MediaArtTest, TenResultsWithoutPosterGiveNothing)
{
    setKey(QStringLiteral("k"));
    QByteArray body = "{\"results\":[";
    // These entries have no poster_path at all, which must count the same as null or empty text.
    for (int i = 0; i < 10; ++i)
        body += QByteArray(i ? "," : "") + "{\"id\":" + QByteArray::number(i + 1) + ",\"title\":\"T\"}";
    tmdb.answer("/3/search/movie", json(body + "]}"));
    EXPECT_TRUE(blockOn(MediaArt::search(QStringLiteral("T"), QStringLiteral("Movie"), 10)).isEmpty());
}

TEST_F(MediaArtTest, MalformedAnswersGiveNothing)
{
    setKey(QStringLiteral("k"));
    // An answer is taken whole or not at all. In the third and fourth bodies the first entry is
    // fine, yet the stray 3 or the id 1.5 after it must discard that one too.
    const char *bodies[] = {
        "not json",
        R"({"results":{}})",
        R"({"results":[{"id":1,"title":"A","poster_path":"/a.jpg"}, 3]})",
        R"({"results":[{"id":1,"title":"A","poster_path":"/a.jpg"},{"id":1.5,"title":"B","poster_path":"/b"}]})",
        R"({"results":[{"id":1,"title":"A","poster_path":7}]})",
    };
    for (const char *b : bodies) {
        tmdb.answer("/3/search/movie", json(b));
        EXPECT_TRUE(blockOn(MediaArt::search(QStringLiteral("A"), QStringLiteral("Movie"), 10)).isEmpty()) << b;
    }
    tmdb.answer("/3/search/movie", reply(500, "application/json", R"({"results":[]})"));
    EXPECT_TRUE(blockOn(MediaArt::search(QStringLiteral("A"), QStringLiteral("Movie"), 10)).isEmpty());
}

TEST_F(MediaArtTest, NoKeyAsksTheCatalogueAndNoSeasons)
{
    // No key is set here. The second entry has only a collectionName, which then serves as the
    // title, and the third is dropped because it has no picture.
    itunes.answer("/search", json(R"({"results":[
        {"trackName":"Alien 3","releaseDate":"1992-05-22T07:00:00Z","artworkUrl100":"https://x/a/100x100bb.jpg"},
        {"collectionName":"Alien, Season 1","artworkUrl100":"https://x/b/100x100bb-60.jpg"},
        {"trackName":"No art"}]})"));
    const QList<MediaHit> hits =
        blockOn(MediaArt::search(QString::fromUtf8("Alien 3 & \u00e9"), QStringLiteral("Series"), 20));
    ASSERT_EQ(itunes.requests().size(), 1);
    // The ampersand in the title must be sent as %26, or it would end the term and start a new
    // parameter. The accented letter goes out as its two UTF-8 bytes.
    EXPECT_EQ(itunes.requests()[0].target,
              QByteArray("/search?term=Alien%203%20%26%20%C3%A9&media=tvShow&entity=tvSeason&limit=20"));
    ASSERT_EQ(hits.size(), 2);
    // Larger pictures are had by rewriting the size within the address: 100x100 becomes 600x600
    // for the poster and 200x200 for the thumbnail.
    EXPECT_EQ(hits[0].posterUrl, QStringLiteral("https://x/a/600x600bb.jpg"));
    EXPECT_EQ(hits[0].thumbUrl, QStringLiteral("https://x/a/200x200bb.jpg"));
    EXPECT_EQ(hits[0].year, 1992);
    EXPECT_EQ(hits[0].tmdbId, 0);
    EXPECT_EQ(hits[1].title, QStringLiteral("Alien, Season 1"));
    EXPECT_EQ(hits[1].year, std::nullopt);
    blockOn(MediaArt::search(QStringLiteral("x"), QStringLiteral("Movie"), 5));
    EXPECT_EQ(itunes.requests().last().target, QByteArray("/search?term=x&media=movie&entity=movie&limit=5"));

    // Even a stored id is of no use without a key, so the call gives up before sending anything.
    EXPECT_EQ(blockOn(MediaArt::seasonInfo(QStringLiteral("Alien"), 5)), std::nullopt);
    EXPECT_TRUE(tmdb.requests().isEmpty());
}

TEST_F(MediaArtTest, LeftoverKeyInSettingsMovesToTheCredentialStore)
{
    test::storeText(films_settings::kTmdbKey, QStringLiteral(" old "));
    EXPECT_EQ(blockOn(MediaArt::tmdbKey()), QStringLiteral("old"));
    // The text moves over unchanged, spaces included, and is trimmed only when read. The old
    // setting is removed, not just emptied.
    EXPECT_EQ(m_secrets->secrets.value(QStringLiteral("tmdb_key")), QStringLiteral(" old "));
    EXPECT_FALSE(test::storedText(films_settings::kTmdbKey).has_value());
}

TEST_F(MediaArtTest, SeasonInfoByStoredIdOrBestMatch)
{
    setKey(QStringLiteral("k"));
    tmdb.answer("/3/tv/42", json(R"({"id":42,"number_of_seasons":5})"));
    // A stored id is used whatever the title now says.
    EXPECT_EQ(blockOn(MediaArt::seasonInfo(QStringLiteral("Renamed"), 42)), (SeasonInfo{42, 5}));
    // One request shows that no search came before the look-up.
    ASSERT_EQ(tmdb.requests().size(), 1);
    EXPECT_EQ(tmdb.requests()[0].target, QByteArray("/3/tv/42?api_key=k"));

    // With id 0 the title is searched first. "Other" comes first, but "The Office" equals the
    // wanted title after normalising, so id 42 is looked up with the answer set above.
    tmdb.answer("/3/search/tv", json(R"({"results":[{"id":7,"name":"Other","poster_path":"/o.jpg"},
                                                     {"id":42,"name":"The Office","poster_path":"/x.jpg"}]})"));
    EXPECT_EQ(blockOn(MediaArt::seasonInfo(QStringLiteral("the office"), 0)), (SeasonInfo{42, 5}));
    // A reply without a season count gives 0 seasons, while a failed request gives no result at
    // all, so callers can tell the two apart.
    tmdb.answer("/3/tv/42", json(R"({"id":42})"));
    EXPECT_EQ(blockOn(MediaArt::seasonInfo(QStringLiteral("x"), 42)), (SeasonInfo{42, 0}));
    tmdb.answer("/3/tv/42", reply(404, "application/json", "{}"));
    EXPECT_EQ(blockOn(MediaArt::seasonInfo(QStringLiteral("x"), 42)), std::nullopt);
    // The hit is found but has no id, so there is nothing to look up.
    tmdb.answer("/3/search/tv", json(R"({"results":[{"name":"No id","poster_path":"/x.jpg"}]})"));
    EXPECT_EQ(blockOn(MediaArt::seasonInfo(QStringLiteral("No id"), 0)), std::nullopt);
}

TEST_F(MediaArtTest, DownloadKeepsOnlyWholePictures)
{
    // The size limit lies between these two: 1000 bytes are refused and 1001 accepted. The 404
    // body is well above it, so only its status can cause the refusal.
    images.answer("/small", reply(200, "image/jpeg", QByteArray(1000, 's')));
    images.answer("/big", reply(200, "image/jpeg", QByteArray(1001, 'b')));
    images.answer("/gone", reply(404, "image/jpeg", QByteArray(5000, 'g')));
    const QString dest = MediaArt::destFor(QStringLiteral("Movie"), QStringLiteral("Alien"));
    // A file is put there first to show that failed downloads leave it untouched.
    writeFile(dest, "old");
    EXPECT_EQ(blockOn(MediaArt::downloadTo(images.url(QStringLiteral("/small")).toString(), dest)), QString());
    EXPECT_EQ(blockOn(MediaArt::downloadTo(images.url(QStringLiteral("/gone")).toString(), dest)), QString());
    EXPECT_EQ(blockOn(MediaArt::downloadTo(QStringLiteral("::nonsense"), dest)), QString());
    EXPECT_EQ(fileBytes(dest), QByteArray("old"));
    EXPECT_EQ(blockOn(MediaArt::downloadTo(images.url(QStringLiteral("/big")).toString(), dest)), dest);
    EXPECT_EQ(fileBytes(dest), QByteArray(1001, 'b'));

    // A chosen picture that cannot be had keeps the poster there was.
    EXPECT_EQ(blockOn(MediaArt::setCoverFromUrl(QStringLiteral("Movie"), QStringLiteral("Alien"),
                                                images.url(QStringLiteral("/gone")).toString())),
              QString());
    EXPECT_EQ(fileBytes(dest), QByteArray(1001, 'b'));
    // The file name does not follow the content type: a PNG replaces the poster under the same
    // .jpg path.
    images.answer("/new", reply(200, "image/png", QByteArray(2000, 'n')));
    EXPECT_EQ(blockOn(MediaArt::setCoverFromUrl(QStringLiteral("Movie"), QStringLiteral("Alien"),
                                                images.url(QStringLiteral("/new")).toString())),
              dest);
    EXPECT_EQ(fileBytes(dest), QByteArray(2000, 'n'));
}

TEST_F(MediaArtTest, ResolveTakesTheFileThereIsOrTheBestHit)
{
    const QString dest = MediaArt::destFor(QStringLiteral("Movie"), QStringLiteral("Alien 3"));
    // Four bytes would be refused as a download, but a file already in place is taken as it is and
    // no search is made.
    writeFile(dest, "have");
    EXPECT_EQ(blockOn(MediaArt::resolve(QStringLiteral("Alien 3"), QStringLiteral("Movie"))), dest);
    EXPECT_TRUE(itunes.requests().isEmpty());
    // With the file gone, the next call has to search and download.
    QFile::remove(dest);

    setKey(QStringLiteral("k"));
    tmdb.answer("/3/search/movie", json(R"({"results":[{"id":1,"title":"Aliens","poster_path":"/1.jpg"},
                                                        {"id":2,"title":"Alien 3","poster_path":"/2.jpg"}]})"));
    // Only the second picture is answered. Had the first hit, "Aliens", been chosen, its download
    // would get a 404 and the call would fail.
    images.answer("/t/p/w500/2.jpg", reply(200, "image/jpeg", QByteArray(3000, '2')));
    EXPECT_EQ(blockOn(MediaArt::resolve(QStringLiteral("Alien 3"), QStringLiteral("Movie"))), dest);
    EXPECT_EQ(fileBytes(dest), QByteArray(3000, '2'));
    EXPECT_EQ(blockOn(MediaArt::resolve(QStringLiteral("Nothing"), QStringLiteral("Series"))), QString());
}

TEST_F(MediaArtTest, PosterBatchWritesPathsWithoutAChange)
{
    setKey(QStringLiteral("k"));
    MediaItem a = saved(QStringLiteral("Alien 3"));
    MediaItem b = saved(QStringLiteral("Nothing"), QStringLiteral("Series")); // its search is not answered
    const QString existing = MediaArt::destFor(QStringLiteral("Movie"), QStringLiteral("Have"));
    writeFile(existing, "x");
    MediaItem c = saved(QStringLiteral("Have"));
    c.imagePath = existing;
    blockOn(ops::saveMediaItem(store(), c));
    tmdb.answer("/3/search/movie", json(R"({"results":[{"id":2,"title":"Alien 3","poster_path":"/2.jpg"}]})"));
    images.answer("/t/p/w500/2.jpg", reply(200, "image/jpeg", QByteArray(3000, '2')));

    // "Have" is left out because its path is already saved, so two of the three items remain.
    const QList<MediaItem> missing = missingPosters(blockOn(ops::media(store())));
    ASSERT_EQ(missing.size(), 2);
    // Read after all the saves above, so any difference later comes from the batch alone.
    const int changed = store().changed.value();
    const int data = store().dataChanged.value();
    const auto rev = test::storedText(backup_settings::kDataRev);
    QList<QPair<int, int>> steps;
    BatchHooks hooks;
    hooks.step = [&](int done, int total) { steps << qMakePair(done, total); };
    // The result counts the titles worked through, not the posters found: "Nothing" has none and
    // still counts.
    EXPECT_EQ(blockOn(fetchPosters(missing, hooks)), 2);
    EXPECT_EQ(steps, (QList<QPair<int, int>>{{1, 2}, {2, 2}}));
    EXPECT_EQ(store().changed.value(), changed);
    EXPECT_EQ(store().dataChanged.value(), data);
    EXPECT_EQ(test::storedText(backup_settings::kDataRev), rev);
    const QList<MediaItem> after = blockOn(ops::media(store()));
    // The list does not come back in the order of saving: "Have" was saved last but stands at
    // index 1.
    EXPECT_EQ(after[0].imagePath, MediaArt::destFor(QStringLiteral("Movie"), QStringLiteral("Alien 3")));
    EXPECT_EQ(after[2].imagePath, QString()); // "Nothing": no hit, no path
    EXPECT_EQ(after[1].imagePath, existing);

    // Stopped before the first title: nothing is asked.
    const int asked = int(tmdb.requests().size());
    // The hook must be asked before the first request goes out, so a batch already stopped costs
    // no traffic.
    hooks.alive = [] { return false; };
    EXPECT_EQ(blockOn(fetchPosters(missing, hooks)), 0);
    EXPECT_EQ(tmdb.requests().size(), asked);
}

TEST_F(MediaArtTest, SeasonCheckSavesAndCounts)
{
    setKey(QStringLiteral("k"));
    MediaItem on2 = saved(QStringLiteral("Behind"), QStringLiteral("Series"));
    on2.currentSeason = 2;
    on2.tmdbId = 5;
    on2.id = blockOn(ops::saveMediaItem(store(), on2));
    MediaItem unknown = saved(QStringLiteral("Unknown"), QStringLiteral("Series"));
    tmdb.answer("/3/tv/5", json(R"({"number_of_seasons":3})"));
    tmdb.answer("/3/search/tv", json(R"({"results":[]})"));
    const int data = store().dataChanged.value();
    // "Behind" is on season 2 of 3 and counts as one. "Unknown" gets no search hit, so it is
    // neither counted nor saved, and the data counter rises by just one.
    EXPECT_EQ(blockOn(checkSeasons({on2, unknown}, {})), 1);
    EXPECT_EQ(store().dataChanged.value(), data + 1); // one saved series
    const QList<MediaItem> after = blockOn(ops::media(store()));
    EXPECT_EQ(after[0].totalSeasons, 3);
    EXPECT_EQ(after[0].tmdbId, 5);
    EXPECT_EQ(after[1].totalSeasons, 0);
    EXPECT_EQ(blockOn(checkSeasons({}, {})), 0);

    EXPECT_EQ(seasonCheckSummary(0),
              QStringLiteral("All caught up \u2014 no new seasons on the series you're tracking."));
    EXPECT_EQ(seasonCheckSummary(1), QStringLiteral("1 series has a new season to watch!"));
    EXPECT_EQ(seasonCheckSummary(2), QStringLiteral("2 series have a new season to watch!"));
}

TEST_F(MediaArtTest, AnEditSavedWhileTheSeasonCheckRunsSurvivesIt)
{
    setKey(QStringLiteral("k"));
    MediaItem series = saved(QStringLiteral("Behind"), QStringLiteral("Series"));
    series.currentSeason = 2;
    series.tmdbId = 5;
    blockOn(ops::saveMediaItem(store(), series));
    tmdb.answer("/3/tv/5", json(R"({"number_of_seasons":3})"));
    tmdb.hold(); // the check waits on its look-up

    // The task is not awaited yet. It gets as far as its request while the loop below turns the
    // event loop, and then hangs on the held server.
    auto check = checkSeasons({series}, {});
    // The time limit turns a request that never comes into a failed assertion instead of an
    // endless loop.
    QDeadlineTimer limit(10000);
    while (tmdb.requests().isEmpty() && !limit.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(tmdb.requests().size(), 1);
    // Meanwhile the user rates the series, notes something and moves on to season 3.
    MediaItem edited = series;
    edited.rating = 4;
    edited.notes = QStringLiteral("great");
    edited.currentSeason = 3;
    // This save falls between the request and its answer, so the copy handed to the check is now
    // out of date. Writing that copy back whole would lose the rating and the notes and return the
    // series to season 2.
    blockOn(ops::saveMediaItem(store(), edited));
    tmdb.release();

    // The count must also come from the item as now stored. The old copy, on season 2 of 3, would
    // have given 1.
    EXPECT_EQ(blockOn(std::move(check)), 0); // on season 3 of 3: nothing new to watch
    const MediaItem after = blockOn(ops::media(store())).first();
    EXPECT_EQ(after.rating, 4);
    EXPECT_EQ(after.notes, QStringLiteral("great"));
    EXPECT_EQ(after.currentSeason, 3);
    // Only what the look-up found is added to the edited item: the total goes to 3 beside the
    // user's own changes.
    EXPECT_EQ(after.totalSeasons, 3);
    EXPECT_EQ(after.tmdbId, 5);
}

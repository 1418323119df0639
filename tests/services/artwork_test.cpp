/*
 * Tests how game cover pictures are named, found, downloaded and stored, by running the artwork
 * code against two local HTTP servers and an in-memory credential store. The fixture points the
 * service and image base addresses at those servers, and each test registers canned answers, waits
 * for a call with blockOn, then checks the returned path, the file on disk and the requests the
 * servers recorded. Answers must be registered before the call that needs them, because a path
 * without one counts as a failed download. An empty string is the usual sign of "no cover", while
 * importing a missing file throws.
 */
#include "core/settings/gaming_settings.h"
#include "local_http_server.h"
#include "services/artwork.h"
#include "services/credential_store.h"
#include "support/test_env.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace vexo;
using test::LocalHttpServer;

namespace {

// The bytes are one repeated letter and not a real image, so the tests can tell covers apart only
// by length and letter.
QByteArray picture(int size, char fill = 'p') { return QByteArray(size, fill); }

LocalHttpServer::Answer reply(int status, const QByteArray &type, const QByteArray &body)
{
    LocalHttpServer::Answer a;
    a.status = status;
    a.contentType = type;
    a.body = body;
    return a;
}

LocalHttpServer::Answer json(const QByteArray &body) { return reply(200, "application/json", body); }

// A missing or unreadable file gives the same empty array as an empty one, so callers compare
// against non-empty content to prove that a file exists.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Each test gets its own servers and secrets. The credential store instance and the game store
// paths are global, so SetUp installs them and TearDown has to undo both, or one test's state
// would reach the next.
class ArtworkTest : public test::StoreTest {
protected:
    void SetUp() override
    {
        // The base class goes first because setBase below writes settings, which need the test
        // store to be in place.
        StoreTest::SetUp();
        m_secrets = std::make_shared<MemoryCredentialStore>();
        // The global instance and m_secrets share one object, so a test can plant a key or inspect
        // a moved one directly in its map.
        CredentialStore::setInstance(m_secrets);
        GameStorePaths::set({});
        setBase(gaming_settings::kSteamGridDbBase, sgdb.url());
        setBase(gaming_settings::kSteamImageBase, images.url());
    }
    void TearDown() override
    {
        // Globals are put back before the base class takes its own environment down, the reverse
        // of SetUp.
        GameStorePaths::reset();
        CredentialStore::setInstance(nullptr);
        StoreTest::TearDown();
    }
    void setBase(const settings::Setting<QString> &base, const QUrl &url) { test::writeSetting(base, url.toString()); }
    // Writes straight into the map, under the same name that the migration test expects the key to
    // be moved to.
    void setKey(const QString &k) { m_secrets->secrets.insert(QStringLiteral("steamgriddb_key"), k); }
    // A search answer for `path` (the part after autocomplete/) with one hit, and its grid.
    void oneHit(const QByteArray &encodedName, int id, const QByteArray &pictureUrl)
    {
        // The name must already be percent-encoded, since it is matched against the request target
        // as sent. With "Celeste" and 3, the search yields id 3 and the grids request for game 3
        // then yields the picture address.
        sgdb.answer("/api/v2/search/autocomplete/" + encodedName,
                    json(QStringLiteral(R"({"data":[{"id":%1,"name":"x"}]})").arg(id).toUtf8()));
        sgdb.answer("/api/v2/grids/game/" + QByteArray::number(id),
                    json(R"({"data":[{"url":")" + pictureUrl + R"("}]})"));
    }

    LocalHttpServer sgdb;
    LocalHttpServer images;
    std::shared_ptr<MemoryCredentialStore> m_secrets;
};

TEST_F(ArtworkTest, SafeNamesAndDestinations)
{
    // Each replaced character becomes its own underscore and runs are not merged: the colon and
    // the space after "2" give two. The hyphen stays.
    EXPECT_EQ(Artwork::_safe(QStringLiteral("Half-Life 2: Episode One")), QStringLiteral("Half-Life_2__Episode_One"));
    EXPECT_EQ(Artwork::_safe(QStringLiteral("a/b\\c é")), QStringLiteral("a_b_c__"));
    // The emoji lies outside the basic plane, so QString holds it as two UTF-16 units and it turns
    // into two underscores.
    EXPECT_EQ(Artwork::_safe(QString::fromUtf8("x\U0001F3AE")), QStringLiteral("x__"));
    const QString dest = Artwork::destFor(QStringLiteral("epic"), QStringLiteral("a:b"));
    EXPECT_EQ(QFileInfo(dest).fileName(), QStringLiteral("epic_a_b.jpg"));
    EXPECT_EQ(QFileInfo(dest).absolutePath(), QFileInfo(Artwork::_artDir()).absoluteFilePath());
}

TEST_F(ArtworkTest, EveryCoverNameIsOneComponentInTheArtFolder)
{
    const QString art = QFileInfo(Artwork::_artDir()).absoluteFilePath();
    // The pairs are a source and an id, and either one may carry separators or dots. Dots survive
    // the clean-up, but the joining underscore and the suffix keep the result an ordinary name:
    // ".." with ".." becomes ".._...jpg".
    const std::pair<const char *, const char *> cases[] = {
        {"../../victim", "1"}, {"..", ".."}, {"/etc", "passwd"}, {"C:\\Windows", "x"}, {"steam", "../../../x"}};
    for (const auto &[source, id] : cases) {
        const QString dest = Artwork::destFor(QString::fromUtf8(source), QString::fromUtf8(id));
        EXPECT_EQ(QFileInfo(dest).absolutePath(), art) << source << " " << id;
        EXPECT_FALSE(QFileInfo(dest).fileName().contains(QLatin1Char('/'))) << source;
    }
    EXPECT_EQ(QFileInfo(Artwork::destFor(QStringLiteral("../../victim"), QStringLiteral("1"))).fileName(),
              QStringLiteral(".._.._victim_1.jpg"));
}

TEST_F(ArtworkTest, AForcedSearchForAGameFromOutsideTouchesNoFileOutsideTheArtFolder)
{
    setKey(QStringLiteral("secret"));
    // This is where the cover would land if the source were joined to the art folder unchanged:
    // "../../victim" plus "_1.jpg", two levels up.
    const QString victim = QDir::cleanPath(QDir(Artwork::_artDir()).filePath(QStringLiteral("../../victim_1.jpg")));
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("mine");
    }
    ScannedGame g{QStringLiteral("Evil"), QStringLiteral("1"), QStringLiteral("../../victim"), QString()};
    // Nothing found: the forced search clears only its own file.
    EXPECT_EQ(blockOn(Artwork::steamGridDb(g, true)), QString());
    EXPECT_EQ(fileBytes(victim), QByteArray("mine"));
    // Found: written inside the art folder.
    oneHit("Evil", 7, images.url(QStringLiteral("/e.jpg")).toEncoded());
    images.answer("/e.jpg", reply(200, "image/jpeg", picture(1500)));
    const QString out = blockOn(Artwork::steamGridDb(g, true));
    EXPECT_EQ(QFileInfo(out).absolutePath(), QFileInfo(Artwork::_artDir()).absoluteFilePath());
    EXPECT_EQ(fileBytes(victim), QByteArray("mine"));
    // The server has no answer for this path, so this covers the failing branch of setting a
    // cover, which also removes a file.
    EXPECT_EQ(blockOn(Artwork::setCoverFromUrl(g.source, g.appId, images.url(QStringLiteral("/none")).toString())),
              QString());
    EXPECT_EQ(fileBytes(victim), QByteArray("mine"));
}

TEST_F(ArtworkTest, ASteamIdThatIsNotDigitsNeverReachesACachePathOrAnAddress)
{
    const QString root = QDir(dataDir()).filePath(QStringLiteral("Steam"));
    // Counted from Steam/appcache/librarycache, the id "../../.." leads three levels up to the
    // data directory, which is where this file sits. It is over a thousand bytes, so its size is
    // no reason to turn it down.
    const QString outside = QDir(dataDir()).filePath(QStringLiteral("library_600x900.jpg"));
    {
        QFile f(outside);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(picture(1500, 'o'));
    }
    GameStorePaths p;
    p.steamCandidates = {root};
    GameStorePaths::set(p);
    ScannedGame g{QStringLiteral("X"), QStringLiteral("../../.."), QStringLiteral("steam"), QString()};
    EXPECT_EQ(blockOn(Artwork::resolve(g)), QString()); // no key: the service is not asked either
    // No request at all means the id was not put into an image server address either.
    EXPECT_TRUE(images.requests().isEmpty());
}

TEST_F(ArtworkTest, ImportCustomKeepsTheExtensionCase)
{
    const QString src = QDir(dataDir()).filePath(QStringLiteral("Cover.PNG"));
    QFile f(src);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("png");
    f.close();
    const QString out = blockOn(Artwork::importCustom(src, 12));
    // The name is built from the number and the source's extension, with "PNG" kept in capitals.
    EXPECT_EQ(QFileInfo(out).fileName(), QStringLiteral("custom_12.PNG"));
    EXPECT_EQ(fileBytes(out), QByteArray("png"));
    // Again, over the same name.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("new");
    f.close();
    EXPECT_EQ(fileBytes(blockOn(Artwork::importCustom(src, 12))), QByteArray("new"));
    // Unlike a failed download, which gives an empty string, an unreadable source is reported by
    // an exception.
    EXPECT_THROW(blockOn(Artwork::importCustom(src + QStringLiteral(".missing"), 12)), ArtworkError);
}

TEST_F(ArtworkTest, BestMatch)
{
    const QList<SgdbGame> hits = {{1, QStringLiteral("The Witcher 3: Wild Hunt"), 2015},
                                  {2, QStringLiteral("The Witcher"), 2007}};
    // Both titles share the words "The Witcher", yet the longer query has to choose the first
    // entry. The next check shows that case and outer spaces do not matter.
    EXPECT_EQ(Artwork::bestMatch(QStringLiteral("The Witcher 3"), hits)->id, 1);
    EXPECT_EQ(Artwork::bestMatch(QStringLiteral(" the witcher "), hits)->id, 2);
    EXPECT_EQ(Artwork::bestMatch(QStringLiteral("Witcher"), hits)->id, 1); // nothing passes: the first
    // With no hits there is no first entry to fall back on, so the optional is empty and callers
    // must test it before use.
    EXPECT_FALSE(Artwork::bestMatch(QStringLiteral("x"), {}).has_value());
}

TEST_F(ArtworkTest, NoKeySendsNothing)
{
    // The source is "epic", so resolve has no Steam cache or Steam image to try and ends at the
    // service, which stays unasked without a key.
    ScannedGame g{QStringLiteral("Celeste"), QStringLiteral("Celeste"), QStringLiteral("epic"), QString()};
    EXPECT_TRUE(blockOn(Artwork::searchGames(QStringLiteral("Celeste"))).isEmpty());
    EXPECT_TRUE(blockOn(Artwork::gridsFor(5)).isEmpty());
    EXPECT_EQ(blockOn(Artwork::steamGridDb(g, true)), QString());
    EXPECT_EQ(blockOn(Artwork::resolve(g)), QString());
    EXPECT_TRUE(sgdb.requests().isEmpty());
}

TEST_F(ArtworkTest, LeftoverKeyInSettingsMovesToTheCredentialStore)
{
    test::storeText(gaming_settings::kSteamGridDbKey, QStringLiteral(" k "));
    // Asking for the headers is what triggers the move: the key is read from the settings, stored
    // as a credential and then deleted from the settings.
    const auto headers = blockOn(Artwork::_headers());
    ASSERT_EQ(headers.size(), 1);
    // The key is used untrimmed. One space belongs to "Bearer " and the second is the key's own,
    // hence two in a row.
    EXPECT_EQ(headers[0].second, QByteArray("Bearer  k "));
    EXPECT_EQ(m_secrets->secrets.value(QStringLiteral("steamgriddb_key")), QStringLiteral(" k "));
    EXPECT_FALSE(test::storedText(gaming_settings::kSteamGridDbKey).has_value());
}

TEST_F(ArtworkTest, SearchAndGrids)
{
    setKey(QStringLiteral("secret"));
    // The second element shows the lenient cases: a fractional id is cut to 8, a null name becomes
    // an empty string and an absent date leaves the year unset.
    sgdb.answer("/api/v2/search/autocomplete/Half-Life%202%3A%20Episode%20One",
                json(R"({"data":[{"id":7,"name":"Half-Life 2: Episode One","release_date":1149120000},
                                  {"id":8.9,"name":null}]})"));
    const auto hits = blockOn(Artwork::searchGames(QStringLiteral("Half-Life 2: Episode One")));
    ASSERT_EQ(hits.size(), 2);
    EXPECT_EQ(hits[0].id, 7);
    // The expected year goes through the same Qt conversion. The timestamp is 1 June 2006 in UTC,
    // so no time zone can shift it into another year.
    EXPECT_EQ(hits[0].year, QDateTime::fromSecsSinceEpoch(1149120000).date().year());
    EXPECT_EQ(hits[1], (SgdbGame{8, QString(), std::nullopt}));
    EXPECT_EQ(sgdb.requests().last().headers.value("authorization"), QByteArray("Bearer secret"));

    // One bad element drops the whole answer.
    sgdb.answer("/api/v2/search/autocomplete/bad", json(R"({"data":[{"id":1},{"name":"no id"}]})"));
    EXPECT_TRUE(blockOn(Artwork::searchGames(QStringLiteral("bad"))).isEmpty());

    // Twelve entries go in to show the cap of ten. The first has no thumb, so its full address
    // must serve as the thumb too.
    QJsonArray many;
    for (int i = 0; i < 12; ++i)
        many.append(i == 0 ? QJsonObject{{QStringLiteral("url"), QStringLiteral("u0")}}
                           : QJsonObject{{QStringLiteral("url"), QStringLiteral("u%1").arg(i)},
                                         {QStringLiteral("thumb"), QStringLiteral("t%1").arg(i)}});
    sgdb.answer("/api/v2/grids/game/7", json(QJsonDocument(QJsonObject{{QStringLiteral("data"), many}}).toJson()));
    const auto grids = blockOn(Artwork::gridsFor(7));
    ASSERT_EQ(grids.size(), 10);
    EXPECT_EQ(grids[0], (SgdbGrid{QStringLiteral("u0"), QStringLiteral("u0")}));
    // Index 9 holding "t9" shows that the first ten are kept in the order the service sent them.
    EXPECT_EQ(grids[9].thumb, QStringLiteral("t9"));
    // The answer was registered without a query, so the test server matches on the path alone, and
    // the size filter has to be checked here.
    EXPECT_EQ(sgdb.requests().last().target, QByteArray("/api/v2/grids/game/7?dimensions=600x900"));
}

TEST_F(ArtworkTest, DownloadNeedsMoreThanAThousandBytesAndNoKey)
{
    setKey(QStringLiteral("secret"));
    // These two sizes sit on either side of the limit: 1000 bytes is refused and 1001 accepted.
    // The 404 body is far larger, so only its status can cause the refusal.
    images.answer("/small", reply(200, "image/jpeg", picture(1000)));
    images.answer("/big", reply(200, "image/jpeg", picture(1001)));
    images.answer("/gone", reply(404, "image/jpeg", picture(5000)));
    const QString dest = Artwork::destFor(QStringLiteral("steam"), QStringLiteral("1"));
    EXPECT_FALSE(blockOn(Artwork::_download(images.url(QStringLiteral("/small")), dest)));
    // Must be checked before "/big" is fetched, because that download creates the file at the same
    // destination.
    EXPECT_FALSE(QFileInfo::exists(dest));
    EXPECT_FALSE(blockOn(Artwork::_download(images.url(QStringLiteral("/gone")), dest)));
    EXPECT_TRUE(blockOn(Artwork::_download(images.url(QStringLiteral("/big")), dest)));
    EXPECT_EQ(QFileInfo(dest).size(), 1001);
    EXPECT_FALSE(blockOn(Artwork::_download(QUrl(QStringLiteral("not a url")), dest)));

    // The service's picture address points at another host: the key stays with the service.
    oneHit("Celeste", 3, images.url(QStringLiteral("/big")).toEncoded());
    ScannedGame g{QStringLiteral("Celeste"), QStringLiteral("Celeste"), QStringLiteral("epic"), QString()};
    // The non-empty result proves that both servers were contacted, without which the loops below
    // could pass over empty lists.
    EXPECT_FALSE(blockOn(Artwork::steamGridDb(g)).isEmpty());
    for (const auto &r : images.requests())
        EXPECT_FALSE(r.headers.contains("authorization")) << r.target.constData();
    for (const auto &r : sgdb.requests())
        EXPECT_EQ(r.headers.value("authorization"), QByteArray("Bearer secret"));
}

TEST_F(ArtworkTest, ZeroByteCoverIsFetchedAgainAndExistingOneIsKept)
{
    setKey(QStringLiteral("secret"));
    oneHit("Celeste", 3, images.url(QStringLiteral("/c.jpg")).toEncoded());
    images.answer("/c.jpg", reply(200, "image/jpeg", picture(2000)));
    ScannedGame g{QStringLiteral("Celeste"), QStringLiteral("Celeste"), QStringLiteral("epic"), QString()};
    const QString dest = Artwork::destFor(g.source, g.appId);
    // The temporary QFile closes at the end of the statement and leaves an empty file behind. Its
    // mere existence must not count as a cover.
    QFile(dest).open(QIODevice::WriteOnly); // 0 bytes
    EXPECT_EQ(blockOn(Artwork::resolve(g)), dest);
    EXPECT_EQ(QFileInfo(dest).size(), 2000);
    // The count is taken after the first resolve. If it is unchanged after the second, the
    // 2000-byte file was reused without asking the service.
    const int sent = sgdb.requests().size();
    EXPECT_EQ(blockOn(Artwork::resolve(g)), dest);
    EXPECT_EQ(sgdb.requests().size(), sent);
    // force replaces it.
    images.answer("/c.jpg", reply(200, "image/jpeg", picture(3000)));
    EXPECT_EQ(blockOn(Artwork::steamGridDb(g, true)), dest);
    EXPECT_EQ(QFileInfo(dest).size(), 3000);
}

TEST_F(ArtworkTest, SteamLocalCacheThenImageServerThenService)
{
    setKey(QStringLiteral("secret"));
    // One server plays both hosts, so the order of the requests shows.
    setBase(gaming_settings::kSteamImageBase, sgdb.url(QStringLiteral("/img")));
    const QString root = QDir(dataDir()).filePath(QStringLiteral("Steam"));
    QDir().mkpath(root + QStringLiteral("/appcache/librarycache"));
    QFile cached(root + QStringLiteral("/appcache/librarycache/10_library_600x900.jpg"));
    ASSERT_TRUE(cached.open(QIODevice::WriteOnly));
    cached.write("local");
    cached.close();
    GameStorePaths p;
    // The first candidate does not exist, so the lookup has to move on to the second.
    p.steamCandidates = {QDir(dataDir()).filePath(QStringLiteral("Nope")), root};
    GameStorePaths::set(p);

    ScannedGame local{QStringLiteral("CS"), QStringLiteral("10"), QStringLiteral("steam"), QString()};
    // Five bytes are enough here: the thousand-byte minimum for downloads is not applied to a
    // picture from Steam's local cache.
    EXPECT_EQ(fileBytes(blockOn(Artwork::resolve(local))), QByteArray("local"));
    EXPECT_TRUE(sgdb.requests().isEmpty());

    // Not cached: the store's upright cover (too small here), then its header, then the service.
    ScannedGame remote{QStringLiteral("Portal 2"), QStringLiteral("620"), QStringLiteral("steam"), QString()};
    sgdb.answer("/img/steam/apps/620/library_600x900.jpg", reply(200, "image/jpeg", picture(900)));
    // The search by name succeeds but finds nothing, which makes the code ask for grids by Steam
    // id instead.
    sgdb.answer("/api/v2/search/autocomplete/Portal%202", json(R"({"data":[]})"));
    sgdb.answer("/api/v2/grids/steam/620",
                json(R"({"data":[{"url":")" + sgdb.url(QStringLiteral("/pic")).toEncoded() + R"("}]})"));
    sgdb.answer("/pic", reply(200, "image/jpeg", picture(1500, 'g')));
    const QString out = blockOn(Artwork::resolve(remote));
    EXPECT_EQ(fileBytes(out), picture(1500, 'g'));
    QList<QByteArray> order;
    for (const auto &r : sgdb.requests())
        order << r.target.split('?').first();
    // The header address was given no answer, so it fails and appears here only as an attempt.
    // Each step runs just because the one before it gave no usable picture.
    EXPECT_EQ(order, (QList<QByteArray>{"/img/steam/apps/620/library_600x900.jpg", "/img/steam/apps/620/header.jpg",
                                        "/api/v2/search/autocomplete/Portal%202", "/api/v2/grids/steam/620", "/pic"}));
}

TEST_F(ArtworkTest, SetCoverFromUrlReplacesTheFile)
{
    images.answer("/a", reply(200, "image/jpeg", picture(1200, 'a')));
    const QString dest = Artwork::destFor(QStringLiteral("manual"), QStringLiteral("Doom"));
    QFile old(dest);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // The old cover is itself above the size limit and uses another letter, so the check below
    // shows a real replacement and not a kept file.
    old.write(picture(1100, 'o'));
    old.close();
    EXPECT_EQ(blockOn(Artwork::setCoverFromUrl(QStringLiteral("manual"), QStringLiteral("Doom"),
                                               images.url(QStringLiteral("/a")).toString())),
              dest);
    EXPECT_EQ(fileBytes(dest), picture(1200, 'a'));
    // A failed download leaves no cover.
    EXPECT_EQ(blockOn(Artwork::setCoverFromUrl(QStringLiteral("manual"), QStringLiteral("Doom"),
                                               images.url(QStringLiteral("/none")).toString())),
              QString());
    // The cover saved by the successful call above is gone as well, so a failure does not bring
    // back the previous picture.
    EXPECT_FALSE(QFileInfo::exists(dest));
}

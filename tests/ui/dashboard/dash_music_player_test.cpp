// The dashboard's music player block: which addresses it plays, when it starts its web view, and
// what it shows without the web view module.
#include "core/settings/dashboard_settings.h"
#include "ui/dashboard/blocks/spotify_player.h"
#include "ui/screen_test.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QUrl>

using namespace vexo;

class DashMusicPlayerTest : public test::ScreenTest {};

TEST_F(DashMusicPlayerTest, RefusesAStoredAddressOfAnotherHost)
{
    test::storeText(dash_settings::kSpotifyEmbedUrl, QStringLiteral("https://evil.example/embed/playlist/abc"));
    int views = 0;
    QUrl loaded;
    SpotifyPlayer::setViewFactory(
        [&](QWidget *parent, const QUrl &u) {
            ++views;
            loaded = u;
            return new QWidget(parent);
        },
        [&loaded](QWidget *, const QUrl &u) { loaded = u; });
    {
        SpotifyPlayer p;
        p.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return p.ready() || !p.error().isEmpty(); }, 3000));
        EXPECT_EQ(p.findChild<QLabel *>(QStringLiteral("playerText"))->text().isEmpty(), false);
        EXPECT_FALSE(p.error().isEmpty());
        EXPECT_TRUE(p.embedUrl().isEmpty());
        EXPECT_EQ(views, 0);
    }
    test::storeText(dash_settings::kSpotifyEmbedUrl,
                    QStringLiteral("https://open.spotify.com/embed/album/4aawyAB9vmqN3uQ7FjRGTy?utm_source=generator"));
    {
        SpotifyPlayer p;
        p.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return p.ready(); }, 3000));
        EXPECT_TRUE(p.error().isEmpty());
        EXPECT_EQ(loaded.host(), QStringLiteral("open.spotify.com"));
        p.applyLink(QStringLiteral("https://example.com/playlist/xyz"));
        EXPECT_EQ(p.embedUrl(), loaded.toString());
        p.applyLink(QStringLiteral("https://open.spotify.com/track/11dFghVXANMlKmJXsNCbNl"));
        EXPECT_EQ(loaded.path(), QStringLiteral("/embed/track/11dFghVXANMlKmJXsNCbNl"));
        EXPECT_EQ(views, 1); // the second address goes to the same view
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return test::storedText(dash_settings::kSpotifyEmbedUrl) == p.embedUrl(); }, 3000));
    }
    SpotifyPlayer::resetViewFactory();
}

// The web engine is costly to start, so the block starts it only once it is on screen and has
// an address to play.
TEST_F(DashMusicPlayerTest, StartsItsViewOnlyOnceSeenWithAnAddress)
{
    int views = 0;
    SpotifyPlayer::setViewFactory(
        [&](QWidget *parent, const QUrl &) {
            ++views;
            return new QWidget(parent);
        },
        [](QWidget *, const QUrl &) {});
    {
        SpotifyPlayer empty;
        empty.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return empty.ready(); }, 3000));
        EXPECT_NE(empty.findChild<QPushButton *>(QStringLiteral("spotifySetLink")), nullptr);
    }
    EXPECT_EQ(views, 0);
    test::storeText(dash_settings::kSpotifyEmbedUrl,
                    QStringLiteral("https://open.spotify.com/embed/playlist/37i9dQZF1DXcBWIGoYBM5M"));
    {
        SpotifyPlayer unseen;
        QTest::qWait(200);
        EXPECT_FALSE(unseen.ready());
        EXPECT_EQ(views, 0);
        unseen.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return unseen.ready(); }, 3000));
        EXPECT_EQ(views, 1);
    }
    SpotifyPlayer::resetViewFactory();
}

// Without the web view module beside the program the block says so instead of failing.
TEST_F(DashMusicPlayerTest, WithoutItsModuleShowsUnavailable)
{
    test::storeText(dash_settings::kSpotifyEmbedUrl,
                    QStringLiteral("https://open.spotify.com/embed/playlist/37i9dQZF1DXcBWIGoYBM5M"));
    SpotifyPlayer::setModulePath(QDir(m_tmp->path()).filePath(QStringLiteral("missing/vexo_webview")));
    {
        SpotifyPlayer p;
        p.resize(300, 300);
        p.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return p.ready(); }, 3000));
        EXPECT_TRUE(p.error().startsWith(QStringLiteral("WebView failed to start.")));
        EXPECT_TRUE(p.error().contains(QStringLiteral("module")));
        QCoreApplication::processEvents(); // laid-out children are shown on the next turn
        bool face = false;
        for (auto *l : p.findChildren<QLabel *>())
            face = face || (l->isVisible() && l->text() == QStringLiteral("Player unavailable"));
        EXPECT_TRUE(face);
        // A new link does not bring the module back; the face stays.
        p.applyLink(QStringLiteral("https://open.spotify.com/album/4aawyAB9vmqN3uQ7FjRGTy"));
        EXPECT_FALSE(p.error().isEmpty());
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return test::storedText(dash_settings::kSpotifyEmbedUrl) == p.embedUrl(); }, 3000));
    }
    SpotifyPlayer::resetViewFactory();
}

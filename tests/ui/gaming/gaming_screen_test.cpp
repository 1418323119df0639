#include "../../services/local_http_server.h"
#include "core/app_db.h"
#include "core/ops/launcher_ops.h"
#include "core/settings/gaming_settings.h"
#include "services/artwork.h"
#include "services/credential_store.h"
#include "services/error_log.h"
#include "services/game_launch.h"
#include "ui/gaming/game_edit_dialog.h"
#include "ui/gaming/game_grid.h"
#include "ui/gaming/game_import_dialog.h"
#include "ui/gaming/gaming_screen.h"
#include "ui/gaming/scan_dirs_dialog.h"
#include "ui/kit/cover_tile.h"
#include "ui/kit/segmented_control.h"
#include "ui/kit/spinner.h"
#include "ui/kit/theme.h"
#include "ui/screen_test.h"
#include "ui/widgets/art_picker_dialog.h"

#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <tuple>

using namespace vexo;
using test::snackText;
using test::waitFor;

namespace {
using test::LocalHttpServer;

// Builds one canned answer for server.answer(). The art lookups chain several of these, each JSON
// body naming what the next request asks for.
LocalHttpServer::Answer reply(int status, const QByteArray &type, const QByteArray &body)
{
    LocalHttpServer::Answer a;
    a.status = status;
    a.contentType = type;
    a.body = body;
    return a;
}

// Makes the parent folders first, because QFile::open() does not create them. A failed ASSERT_TRUE
// leaves only this helper; it marks the test as failed, but the caller carries on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Writes a plain 60 by 90 picture, the 2:3 shape of a cover. The format is forced to PNG whatever
// the path says, so the fixtures named .jpg hold PNG data.
void writePicture(const QString &path, const QColor &color)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage img(60, 90, QImage::Format_RGB32);
    img.fill(color);
    ASSERT_TRUE(img.save(path, "PNG"));
}

// Polls the whole window rather than the screen, so a dialog parented higher up is found too.
// Callers check for null before they use the result. The pointer is set on each poll before
// visibility is tested, so after a time-out it can also name a dialog that is still hidden.
template <typename T>
T *waitDialog(QWidget *w)
{
    T *d = nullptr;
    waitFor([&] { return (d = w->window()->findChild<T *>()) != nullptr && d->isVisible(); });
    return d;
}
} // namespace

// Shared setup for the screen and the art picker. Games are saved straight into the store, and the
// screen under test is created only when open() is called.
class GamingScreenTest : public test::ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // The test keeps its own reference to the store, so it can insert a key later, even with
        // the screen already open. It starts empty, which is the state the tests without a key
        // rely on.
        m_secrets = std::make_shared<MemoryCredentialStore>();
        CredentialStore::setInstance(m_secrets);
        // Starts from default paths with no Steam, Epic or Xbox place filled in, so a scan depends
        // on what the test itself sets and not on games installed on the machine.
        GameStorePaths::set({});
        // Nothing here may reach a real host.
        test::storeText(gaming_settings::kSteamImageBase, server.url().toString());
        test::storeText(gaming_settings::kSteamGridDbBase, server.url().toString());
    }
    void TearDown() override
    {
        m_screen.reset();
        // Repeated here although the stalled server test also resets it, since a failed ASSERT
        // there would skip its last line and leave the short time-out for later tests.
        Artwork::setTransferTimeoutForTests(0);
        ErrorLog::instance().resetForTests(); // the next test logs into its own folder
        GameStorePaths::reset();
        LaunchPlatform::reset();
        CredentialStore::setInstance(nullptr);
        ScreenTest::TearDown();
    }
    // Saves a game behind the screen's back. An open screen learns of it only by reloading, so
    // tests wait for launchers() or the model to change before they look.
    Launcher save(const QString &name, const QString &source = QStringLiteral("manual"),
                  const QString &appId = QString(), const QString &image = QString())
    {
        Launcher l;
        l.name = name;
        l.target = QStringLiteral("steam://rungameid/") + appId;
        l.source = source;
        l.appId = appId;
        l.imagePath = image;
        // The id comes from the finished write. Tests need it to name the game in runMenuAction()
        // and to save the same row again instead of adding another.
        l.id = blockOn(ops::saveLauncher(store(), l));
        return l;
    }
    // Shows a fresh screen and returns once it reports loaded(). Opening again replaces the
    // earlier one, so pointers to the old screen or its widgets must not be used afterwards.
    GamingScreen *open(int width = 1200, int height = 800)
    {
        m_screen = showScreen<GamingScreen>(QSize(width, height), [](GamingScreen &s) { return s.loaded(); });
        // Runs the event loop briefly, so events still queued after loading are handled before the
        // test reads widget state.
        QTest::qWait(10);
        return m_screen.get();
    }
    // The setting is one text with a folder per line. It is written directly, without the folders
    // dialog.
    void setDirs(const QStringList &dirs) { test::storeText(gaming_settings::kScanDirs, dirs.join(QLatin1Char('\n'))); }
    // A Steam install with the given games, each with a cover in the client's cache when `cached`.
    void steamFixture(const QList<std::tuple<QString, QString, bool>> &games)
    {
        // The folder stays in place between calls, so a second call adds its manifests to the
        // earlier ones. One call with three games and another with one leave four for the next
        // scan.
        const QString root = QDir(dataDir()).filePath(QStringLiteral("Steam"));
        // The library list exists but is empty; the manifests lie in this root's own steamapps
        // folder.
        writeFile(root + QStringLiteral("/steamapps/libraryfolders.vdf"), "");
        for (const auto &[id, name, cached] : games) {
            // For id 10 and name Alpha this writes two lines of quoted pairs, "appid" "10" and
            // "name" "Alpha".
            writeFile(root + QStringLiteral("/steamapps/appmanifest_%1.acf").arg(id),
                      QStringLiteral("\"appid\" \"%1\"\n\"name\" \"%2\"").arg(id, name).toUtf8());
            // Without this file the cover has to come from the server, which is how a test chooses
            // between a cached cover and a fetched one.
            if (cached)
                writePicture(root + QStringLiteral("/appcache/librarycache/%1/library_600x900.jpg").arg(id), Qt::red);
        }
        GameStorePaths p;
        p.steamCandidates = {root};
        // Replaces the whole set of paths, so Epic or Xbox places given before this call are
        // dropped.
        GameStorePaths::set(p);
    }

    // Declared before m_screen and therefore destroyed after it, so the server outlives the screen
    // that sends it requests.
    test::LocalHttpServer server;
    std::shared_ptr<MemoryCredentialStore> m_secrets;
    std::unique_ptr<GamingScreen> m_screen;
};

// The count label and the empty state must swap when the first game arrives in a screen that is
// already open.
TEST_F(GamingScreenTest, EmptyLibraryThenOneGame)
{
    GamingScreen *s = open();
    EXPECT_FALSE(s->findChild<QLabel *>(QStringLiteral("gamingCount"))->isVisible());
    EXPECT_TRUE(s->findChild<QWidget *>(QStringLiteral("gamingEmpty"))->isVisible());
    EXPECT_TRUE(s->findChild<QPushButton *>(QStringLiteral("gamingScanNow"))->isVisible());
    EXPECT_TRUE(
        s->findChild<QLabel *>(QStringLiteral("gamingHint"))->text().startsWith(QStringLiteral("Click to play")));

    save(QStringLiteral("Celeste"));
    ASSERT_TRUE(waitFor([&] { return s->launchers().size() == 1; }));
    EXPECT_TRUE(s->findChild<QLabel *>(QStringLiteral("gamingCount"))->isVisible());
    // The singular form is the case worth checking here: one game must not read as "1 games".
    EXPECT_EQ(s->findChild<QLabel *>(QStringLiteral("gamingCount"))->text(), QStringLiteral("1 game"));
    EXPECT_TRUE(s->grid()->isVisible());
}

TEST_F(GamingScreenTest, CoverSizeSurvivesReopeningAndUnknownSizeIsSmall)
{
    GamingScreen *s = open();
    EXPECT_EQ(s->findChild<SegmentedControl *>(QStringLiteral("coverSizeSwitch"))->selected(), QStringLiteral("s"));
    // Segment 2 is the third one, "l". The size takes effect at once in the grid, while the stored
    // value follows later.
    s->findChild<SegmentedControl *>(QStringLiteral("coverSizeSwitch"))->segment(2)->click();
    EXPECT_EQ(s->coverSize(), QStringLiteral("l"));
    EXPECT_EQ(s->grid()->maxTileWidth(), 290);
    // The write must have landed before the screen is opened again, or the new one could still
    // load the old size.
    ASSERT_TRUE(waitFor([&] { return test::storedText(gaming_settings::kCoverSize) == QStringLiteral("l"); }));
    s = open();
    EXPECT_EQ(s->coverSize(), QStringLiteral("l"));
    EXPECT_EQ(s->findChild<SegmentedControl *>(QStringLiteral("coverSizeSwitch"))->selected(), QStringLiteral("l"));
    EXPECT_EQ(s->grid()->maxTileWidth(), 290);

    // No segment stands for "xl". The grid falls back to 168, the limit it also has by default,
    // and the switch shows nothing selected instead of claiming "s".
    test::storeText(gaming_settings::kCoverSize, QStringLiteral("xl"));
    s = open();
    EXPECT_EQ(s->grid()->maxTileWidth(), 168);
    EXPECT_EQ(s->findChild<SegmentedControl *>(QStringLiteral("coverSizeSwitch"))->selected(), QString());
    // Writing the size is no data change.
    EXPECT_TRUE(AppDb::_isDeviceLocalKey(QStringLiteral("gaming_cover_size")));
    EXPECT_TRUE(AppDb::_isDeviceLocalKey(QStringLiteral("game_scan_dirs")));
}

// Covers both kinds of reload: the same number of games updates rows without a model reset, a
// different number resets once. A reset would make the view drop its layout and selection.
TEST_F(GamingScreenTest, AReloadWithAsManyGamesRepaintsTheTilesInPlaceAndLooksForCoversAgain)
{
    const QString cover = QDir(Artwork::_artDir()).filePath(QStringLiteral("steam_2.jpg"));
    Launcher alpha = save(QStringLiteral("Alpha"));
    save(QStringLiteral("Beta"), QStringLiteral("steam"), QStringLiteral("2"), cover); // its file comes later
    GamingScreen *s = open();
    GameGridModel *m = s->grid()->gridModel();
    ASSERT_EQ(m->rowCount(), 2);
    ASSERT_EQ(m->launcherAt(1)->name, QStringLiteral("Beta"));
    // The path is stored but no file is there yet, so the model answers with an empty path, which
    // means the placeholder.
    EXPECT_EQ(m->coverAt(1), QString());
    // Written after the model looked and found nothing. Only a fresh look during the reload can
    // find it, even though Beta itself is not what changes.
    writePicture(cover, Qt::blue);
    // Starts counting after the initial load, so resets from opening the screen are left out.
    QSignalSpy resets(m, &QAbstractItemModel::modelReset);
    alpha.name = QStringLiteral("Alpha Prime");
    // Alpha keeps its id, so this updates the row and the count stays at two.
    blockOn(ops::saveLauncher(store(), alpha));
    ASSERT_TRUE(waitFor([&] { return m->launcherAt(0)->name == QStringLiteral("Alpha Prime"); }));
    EXPECT_EQ(resets.count(), 0); // the grid keeps its layout
    EXPECT_EQ(m->coverAt(1), cover);
    save(QStringLiteral("Gamma")); // one more: laid out anew
    ASSERT_TRUE(waitFor([&] { return m->rowCount() == 3; }));
    // The total is still one, so this reset belongs to Gamma and the rename caused none.
    EXPECT_EQ(resets.count(), 1);
}

TEST_F(GamingScreenTest, TilesShowTheirCoverOrTheInitial)
{
    const QString cover = QDir(Artwork::_artDir()).filePath(QStringLiteral("steam_1.jpg"));
    writePicture(cover, Qt::blue);
    save(QStringLiteral("Alpha"), QStringLiteral("steam"), QStringLiteral("1"), cover);
    save(QStringLiteral("Beta"), QStringLiteral("steam"), QStringLiteral("2"),
         QDir(Artwork::_artDir()).filePath(QStringLiteral("gone.jpg")));
    save(QString());
    GamingScreen *s = open();
    GameGridModel *m = s->grid()->gridModel();
    ASSERT_EQ(m->rowCount(), 3);
    // The nameless game sorts first, which puts Alpha at row 1 and Beta at row 2 for the checks
    // below.
    EXPECT_EQ(m->launcherAt(0)->name, QString());
    EXPECT_EQ(m->coverAt(1), cover);
    EXPECT_EQ(m->coverAt(2), QString()); // the file is gone: the placeholder
    // An empty name has no first letter and gets a question mark. The letter is taken as typed:
    // "beta" gives a small "b".
    EXPECT_EQ(coverInitial(QString()), QStringLiteral("?"));
    EXPECT_EQ(coverInitial(QStringLiteral("beta")), QStringLiteral("b"));
    // Tiles keep 2:3 and no wider than the size allows.
    const QSizeF t = s->grid()->tileSize();
    // 168 is the limit of the default size. A tile of that full width would be 252 high, and the
    // tolerance of 0.02 leaves room for rounding to whole pixels.
    EXPECT_LE(t.width(), 168);
    EXPECT_NEAR(t.height() / t.width(), 1.5, 0.02);
}

TEST_F(GamingScreenTest, AddRefusesBlankFieldsAndSavesDefaults)
{
    GamingScreen *s = open();
    s->addButton()->click();
    auto *d = waitDialog<GameEditDialog>(s);
    ASSERT_NE(d, nullptr);
    d->findChild<QLineEdit *>(QStringLiteral("gameName"))->setText(QStringLiteral("  Doom  "));
    // Spaces alone must count as blank, so this save is refused although the name is good.
    d->findChild<QLineEdit *>(QStringLiteral("gameTarget"))->setText(QStringLiteral("   "));
    d->findChild<QPushButton *>(QStringLiteral("save"))->click();
    // There is no event to wait for when nothing should happen, so the test gives a wrong save or
    // close time to show up.
    QTest::qWait(50);
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(blockOn(ops::launchers(store())).isEmpty());
    d->findChild<QLineEdit *>(QStringLiteral("gameTarget"))->setText(QStringLiteral(" /usr/games/doom "));
    d->findChild<QPushButton *>(QStringLiteral("save"))->click();
    ASSERT_TRUE(waitFor([&] { return s->launchers().size() == 1; }));
    const Launcher l = s->launchers().first();
    // Both fields lose their outer spaces on the way to the store; "  Doom  " becomes "Doom".
    EXPECT_EQ(l.name, QStringLiteral("Doom"));
    EXPECT_EQ(l.target, QStringLiteral("/usr/games/doom"));
    EXPECT_EQ(l.source, QStringLiteral("manual"));
    EXPECT_EQ(l.colorValue, 0xFF9D4EDDLL);
    EXPECT_TRUE(l.appId.isEmpty());
}

TEST_F(GamingScreenTest, MenuRemoveAndDialogDeleteAskNothing)
{
    save(QStringLiteral("A"));
    save(QStringLiteral("B"));
    GamingScreen *s = open();
    // Waits for the whole action, which works because remove opens no dialog. A confirmation would
    // hold the test here.
    blockOn(s->runMenuAction(*s->launchers()[0].id, QStringLiteral("remove")));
    ASSERT_TRUE(waitFor([&] { return s->launchers().size() == 1; }));
    // Started without waiting, since the action stays open as long as its dialog does and the test
    // has to press a button in it. Index 0 is now the game that was left.
    runLogged(s->runMenuAction(*s->launchers()[0].id, QStringLiteral("edit")));
    auto *d = waitDialog<GameEditDialog>(s);
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->findChild<QPushButton *>(QStringLiteral("delete")), nullptr);
    d->findChild<QPushButton *>(QStringLiteral("delete"))->click();
    ASSERT_TRUE(waitFor([&] { return s->launchers().isEmpty(); }));
}

TEST_F(GamingScreenTest, TheTileMenuHasSixEntriesAndRemoveWorks)
{
    save(QStringLiteral("A"));
    GamingScreen *s = open();
    // The position only places the menu; the game is chosen by its id.
    s->showMenu(*s->launchers()[0].id, s->mapToGlobal(QPoint(100, 100)));
    QMenu *menu = nullptr;
    ASSERT_TRUE(waitFor([&] { return (menu = s->findChild<QMenu *>(QStringLiteral("gameTileMenu"))) != nullptr; }));
    QStringList values;
    // Compares the data values, as those are the action names that runMenuAction() takes. The
    // visible texts are checked apart from them.
    for (QAction *a : menu->actions())
        values << a->data().toString();
    EXPECT_EQ(values, (QStringList{QStringLiteral("play"), QStringLiteral("pick"), QStringLiteral("grid"),
                                   QStringLiteral("art"), QStringLiteral("edit"), QStringLiteral("remove")}));
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("Choose art (top 10)\u2026"));
    // The remove entry is a push button inside the menu, so it is found and clicked as a widget
    // instead of being triggered as an action.
    auto *remove = menu->findChild<QPushButton *>(QStringLiteral("gameMenuRemove"));
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove->text(), QStringLiteral("Remove"));
    remove->click();
    ASSERT_TRUE(waitFor([&] { return s->launchers().isEmpty(); }));
}

TEST_F(GamingScreenTest, PlayGoesThroughLaunchGame)
{
    QList<QUrl> opened;
    LaunchPlatform p;
    // Records the address in place of opening it, and returns true to report success, so no game
    // client starts during the test.
    p.openUrl = [&](const QUrl &u) {
        opened << u;
        return true;
    };
    LaunchPlatform::set(p);
    save(QStringLiteral("Portal 2"), QStringLiteral("steam"), QStringLiteral("620"));
    GamingScreen *s = open();
    blockOn(s->runMenuAction(*s->launchers()[0].id, QStringLiteral("play")));
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("steam://rungameid/620"))});
}

TEST_F(GamingScreenTest, ScanStatusNamesTheFolders)
{
    // The wording has three forms: no folder, one folder and several. The first two are checked on
    // the function, the third in the header of a running scan.
    EXPECT_EQ(scanStatusText(0), QStringLiteral("Scanning Steam, Epic & Xbox libraries\u2026"));
    EXPECT_EQ(scanStatusText(1), QStringLiteral("Scanning Steam, Epic, Xbox and 1 folder\u2026"));
    // Two folders, with an Xbox answer slow enough to see the header while it runs.
    writeFile(QDir(dataDir()).filePath(QStringLiteral("Xbox/Halo/Content/x")), "x");
    GameStorePaths p;
    p.xboxCandidates = {QDir(dataDir()).filePath(QStringLiteral("Xbox"))};
    p.startApps = [] {
        // Holds the scan for 400 ms so the checks below can run while scanning() is true. The
        // empty result then stands for a query that gave no answer.
        QThread::msleep(400);
        return std::optional<QString>();
    };
    GameStorePaths::set(p);
    // Neither folder is created. The status needs just their number, and a scan of them finds
    // nothing.
    setDirs({QDir(dataDir()).filePath(QStringLiteral("g1")), QDir(dataDir()).filePath(QStringLiteral("g2"))});
    GamingScreen *s = open();
    runLogged(s->scan());
    ASSERT_TRUE(waitFor([&] { return s->scanning(); }));
    EXPECT_EQ(s->findChild<QLabel *>(QStringLiteral("gamingStatus"))->text(),
              QStringLiteral("Scanning Steam, Epic, Xbox and 2 folders\u2026"));
    EXPECT_TRUE(s->findChild<QLabel *>(QStringLiteral("gamingStatus"))->isVisible());
    // Both scan buttons are off while a scan runs, so a second one cannot be started and the
    // folder list cannot be edited under it. Adding a game by hand stays possible.
    EXPECT_FALSE(s->findChild<QPushButton *>(QStringLiteral("gamingScan"))->isEnabled());
    EXPECT_FALSE(s->findChild<QPushButton *>(QStringLiteral("gamingScanDirs"))->isEnabled());
    EXPECT_TRUE(s->addButton()->isEnabled());
    // Nothing found: said, and no dialog.
    ASSERT_TRUE(waitFor([&] { return !s->scanning(); }));
    EXPECT_EQ(snackText(s), kNoGamesFound);
    EXPECT_EQ(s->window()->findChild<GameImportDialog *>(), nullptr);
}

TEST_F(GamingScreenTest, APlaceThatCannotBeReadIsSkippedAndTheOthersAreShown)
{
    // Must come before anything is logged, since the end of the test reads recent() and expects
    // the entries of this scan.
    ErrorLog::instance().resetForTests(); // the log of this test's data folder
    // A Steam library whose one manifest is not text, an Epic folder that cannot be looked at (a
    // link to itself), and a user folder with a game.
    const QString root = QDir(dataDir()).filePath(QStringLiteral("Steam"));
    writeFile(root + QStringLiteral("/steamapps/libraryfolders.vdf"), "");
    // The byte 0xff never occurs in UTF-8, which makes the file invalid as text. The hex escape
    // ends at the following backslash, so the closing quote is not swallowed by it.
    writeFile(root + QStringLiteral("/steamapps/appmanifest_1.acf"), "\"appid\" \"1\" \"name\" \"\xff\"");
    writeFile(root + QStringLiteral("/steamapps/appmanifest_2.acf"), "\"appid\" \"2\" \"name\" \"Portal\"");
    const QString loop = QDir(dataDir()).filePath(QStringLiteral("Epic"));
    // The link points at its own path, so following it fails with an error. That differs from a
    // folder that is merely absent, which would be no reason for a log entry.
    ASSERT_TRUE(QFile::link(loop, loop));
    writeFile(QDir(dataDir()).filePath(QStringLiteral("Games/Celeste/Celeste.exe")), "x");
    GameStorePaths p;
    p.steamCandidates = {root};
    p.epicManifests = loop;
    GameStorePaths::set(p);
    setDirs({QDir(dataDir()).filePath(QStringLiteral("Games"))});
    GamingScreen *s = open();
    runLogged(s->scan());
    auto *d = waitDialog<GameImportDialog>(s);
    ASSERT_NE(d, nullptr);
    QStringList found;
    for (const ScannedGame &g : d->pickModel()->games())
        found << g.name;
    // One bad manifest costs only its own game: Portal from the same library is still there, and
    // so is Celeste from the user folder.
    EXPECT_EQ(found, (QStringList{QStringLiteral("Portal"), QStringLiteral("Celeste")}));
    d->reject();
    ASSERT_TRUE(waitFor([&] { return !s->scanning() && !s->window()->findChild<GameImportDialog *>(); }));
    // Each left-out place is in the log.
    const QString log = ErrorLog::instance().recent();
    EXPECT_TRUE(log.contains(QStringLiteral("appmanifest_1.acf is not UTF-8 text"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QDir::toNativeSeparators(loop))) << log.toStdString();
}

TEST_F(GamingScreenTest, AStalledArtServerEndsTheImportWithAMessage)
{
    Artwork::setTransferTimeoutForTests(300);
    // Not cached, so the import has to ask the server, which is what makes it stall.
    steamFixture({{QStringLiteral("30"), QStringLiteral("Gamma"), false}});
    server.hold(); // takes the requests and never answers
    GamingScreen *s = open();
    runLogged(s->scan());
    auto *d = waitDialog<GameImportDialog>(s);
    ASSERT_NE(d, nullptr);
    // Timed from the click on. Two requests of 300 ms need about 600 ms even one after the other,
    // so the limit of 5000 ms leaves ample room for a slow machine.
    QElapsedTimer clock;
    clock.start();
    d->findChild<QPushButton *>(QStringLiteral("gameImportGo"))->click();
    // Both store pictures give up after the time-out; the import still ends, and says so.
    ASSERT_TRUE(waitFor([&] { return snackText(s).startsWith(QStringLiteral("Imported")); }, 10000));
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(snackText(s), QStringLiteral("Imported 1 game(s), 0 with cover art."));
    EXPECT_FALSE(s->scanning());
    // Each address is asked once: a time-out moves on to the other picture or ends the search, and
    // is not tried again.
    EXPECT_EQ(server.count("/steam/apps/30/library_600x900.jpg"), 1);
    EXPECT_EQ(server.count("/steam/apps/30/header.jpg"), 1);
    // A game without a cover is still imported.
    ASSERT_EQ(blockOn(ops::launchers(store())).size(), 1);
    Artwork::setTransferTimeoutForTests(0);
}

TEST_F(GamingScreenTest, AForcedArtSearchNeverTouchesAFileOutsideTheArtFolder)
{
    m_secrets->secrets.insert(QStringLiteral("steamgriddb_key"), QStringLiteral("k"));
    // This is where the source and app id used below would lead if joined to the art folder as
    // they are: "../../victim" and "1" give ../../victim_1.jpg, two levels up.
    const QString victim = QDir::cleanPath(QDir(Artwork::_artDir()).filePath(QStringLiteral("../../victim_1.jpg")));
    // Checks the premise: if the path lay inside the art folder, the rest of the test would prove
    // nothing.
    ASSERT_FALSE(victim.startsWith(QDir(Artwork::_artDir()).absolutePath()));
    writeFile(victim, "mine");
    Launcher l = save(QStringLiteral("Evil"), QStringLiteral("../../victim"), QStringLiteral("1"));
    // The lookup takes three steps: the search by name gives id 9, the grids of 9 give an address
    // on this same server, and /p gives the picture.
    server.answer("/api/v2/search/autocomplete/Evil", reply(200, "application/json", R"({"data":[{"id":9}]})"));
    server.answer("/api/v2/grids/game/9",
                  reply(200, "application/json",
                        R"({"data":[{"url":")" + server.url(QStringLiteral("/p")).toEncoded() + R"("}]})"));
    // The body is not a real image. Its length of 2000 bytes is what identifies the downloaded
    // file at the end.
    server.answer("/p", reply(200, "image/jpeg", QByteArray(2000, 'p')));
    GamingScreen *s = open();
    blockOn(s->runMenuAction(*l.id, QStringLiteral("grid")));
    ASSERT_TRUE(waitFor([&] { return !s->launchers().isEmpty() && !s->launchers()[0].imagePath.isEmpty(); }));
    QFile f(victim);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("mine"));
    const QString cover = s->launchers()[0].imagePath;
    EXPECT_EQ(QFileInfo(cover).absolutePath(), QFileInfo(Artwork::_artDir()).absoluteFilePath());
    // Each slash has become an underscore, so "../../victim" turns into ".._.._victim", one plain
    // file name that cannot leave the folder.
    EXPECT_EQ(QFileInfo(cover).fileName(), QStringLiteral(".._.._victim_1.jpg"));
    EXPECT_EQ(QFileInfo(cover).size(), 2000);
}

// A slow art search and an edit of the same game overlap. The art result must change the picture
// alone; writing back the whole game as it was when the search began would undo the new name.
TEST_F(GamingScreenTest, ARenameSavedWhileArtIsFetchedStays)
{
    m_secrets->secrets.insert(QStringLiteral("steamgriddb_key"), QStringLiteral("k"));
    Launcher l = save(QStringLiteral("Hades"), QStringLiteral("epic"), QStringLiteral("hades"));
    server.answer("/api/v2/search/autocomplete/Hades", reply(200, "application/json", R"({"data":[{"id":4}]})"));
    server.answer("/api/v2/grids/game/4",
                  reply(200, "application/json",
                        R"({"data":[{"url":")" + server.url(QStringLiteral("/p")).toEncoded() + R"("}]})"));
    server.answer("/p", reply(200, "image/jpeg", QByteArray(2000, 'p')));
    GamingScreen *s = open();
    // Held only after the screen is open, so the search is the request that gets stuck.
    server.hold();
    runLogged(s->runMenuAction(*l.id, QStringLiteral("grid")));
    // Proves the search is under way before the rename, so the rename falls in the middle of it.
    ASSERT_TRUE(waitFor([&] { return server.requests().size() == 1; }));
    // Copied from the game as first saved, so it has the same id and no picture yet. A picture in
    // the store later can only come from the search.
    Launcher renamed = l;
    renamed.name = QStringLiteral("Hades II");
    blockOn(ops::saveLauncher(store(), renamed));
    server.release();
    ASSERT_TRUE(waitFor([&] { return !blockOn(ops::launchers(store()))[0].imagePath.isEmpty(); }));
    const Launcher stored = blockOn(ops::launchers(store()))[0];
    EXPECT_EQ(stored.name, QStringLiteral("Hades II"));
    EXPECT_EQ(QFileInfo(stored.imagePath).fileName(), QStringLiteral("epic_hades.jpg"));
}

TEST_F(GamingScreenTest, MessagesUseStraightQuotes)
{
    GamingScreen *s = open();
    bool found = false;
    for (QLabel *l : s->findChild<QWidget *>(QStringLiteral("gamingEmpty"))->findChildren<QLabel *>())
        found = found || l->text() == QStringLiteral("Hit \"Scan Steam & Epic\" to import everything with cover art.");
    EXPECT_TRUE(found);
    m_secrets->secrets.insert(QStringLiteral("steamgriddb_key"), QStringLiteral("k"));
    // The game needs no art of its own; it is there so its name appears in quotes in the message.
    Launcher l = save(QStringLiteral("Hades"));
    ASSERT_TRUE(waitFor([&] { return s->launchers().size() == 1; }));
    server.hold(); // the search waits, so its message stays
    runLogged(s->runMenuAction(*l.id, QStringLiteral("grid")));
    ASSERT_TRUE(waitFor([&] { return server.requests().size() == 1; }));
    EXPECT_EQ(snackText(s), QStringLiteral("Searching SteamGridDB for \"Hades\"\u2026"));
    // No answer was set for this search, so it ends with the message that nothing was found.
    server.release();
    ASSERT_TRUE(waitFor([&] { return snackText(s).startsWith(QStringLiteral("No art found")); }));
}

TEST_F(GamingScreenTest, ImportFetchesCoversAndTheNextScanUnticksImported)
{
    steamFixture({{QStringLiteral("10"), QStringLiteral("Alpha"), true},
                  {QStringLiteral("20"), QStringLiteral("Beta"), true},
                  {QStringLiteral("30"), QStringLiteral("Gamma"), false}});
    GamingScreen *s = open();
    runLogged(s->scan());
    auto *d = waitDialog<GameImportDialog>(s);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->findChild<QLabel *>(QStringLiteral("gameImportTitle"))->text(), QStringLiteral("Found 3 games"));
    EXPECT_EQ(d->findChild<QLabel *>(QStringLiteral("gameImportCount"))->text(), QStringLiteral("3 selected"));
    // Toggle all with everything ticked: none, and the import button is off.
    d->findChild<QPushButton *>(QStringLiteral("gameImportToggle"))->click();
    EXPECT_EQ(d->findChild<QPushButton *>(QStringLiteral("gameImportGo"))->text(), QStringLiteral("Import 0"));
    EXPECT_FALSE(d->findChild<QPushButton *>(QStringLiteral("gameImportGo"))->isEnabled());
    d->findChild<QPushButton *>(QStringLiteral("gameImportToggle"))->click();
    EXPECT_EQ(d->findChild<QPushButton *>(QStringLiteral("gameImportGo"))->text(), QStringLiteral("Import 3"));
    d->findChild<QPushButton *>(QStringLiteral("gameImportGo"))->click();
    ASSERT_TRUE(waitFor([&] { return snackText(s).startsWith(QStringLiteral("Imported")); }, 15000));
    // Alpha and Beta have cached pictures. Gamma has none and the server was given none for it,
    // hence 2 of 3.
    EXPECT_EQ(snackText(s), QStringLiteral("Imported 3 game(s), 2 with cover art."));
    EXPECT_FALSE(s->scanning());
    // The list comes back by name, so index 0 is Alpha and index 2 is Gamma, the one without a
    // picture.
    const auto stored = blockOn(ops::launchers(store()));
    ASSERT_EQ(stored.size(), 3);
    EXPECT_EQ(stored[0].source, QStringLiteral("steam"));
    EXPECT_EQ(stored[0].appId, QStringLiteral("10"));
    EXPECT_FALSE(stored[0].imagePath.isEmpty());
    EXPECT_TRUE(stored[2].imagePath.isEmpty());

    // A hand-added game never unticks a found one.
    save(QStringLiteral("Delta"));
    ASSERT_TRUE(waitFor([&] { return s->launchers().size() == 4; }));
    // The same install with one more game.
    steamFixture({{QStringLiteral("40"), QStringLiteral("Delta"), false}});
    runLogged(s->scan());
    // The pointer still names the first dialog. The new one is recognised by its four rows, as the
    // first had three and may not be deleted yet.
    d = nullptr;
    ASSERT_TRUE(waitFor([&] {
        d = s->window()->findChild<GameImportDialog *>();
        return d && d->isVisible() && d->pickModel()->rowCount() == 4;
    }));
    QList<bool> ticks;
    for (const ScannedGame &g : d->pickModel()->games())
        ticks << g.selected;
    EXPECT_EQ(ticks, (QList<bool>{false, false, true, false})); // Alpha, Beta, Delta, Gamma
    EXPECT_EQ(d->findChild<QLabel *>(QStringLiteral("gameImportCount"))->text(), QStringLiteral("1 selected"));
    // Clicking a row flips it.
    const QRect row0 = d->list()->visualRect(d->pickModel()->index(0));
    // A list view receives its clicks through the viewport, and visualRect() is in viewport
    // coordinates, so the event has to be sent there.
    QTest::mouseClick(d->list()->viewport(), Qt::LeftButton, {}, row0.center());
    EXPECT_EQ(d->findChild<QLabel *>(QStringLiteral("gameImportCount"))->text(), QStringLiteral("2 selected"));
    d->reject();
    ASSERT_TRUE(waitFor([&] { return s->window()->findChild<GameImportDialog *>() == nullptr; }));
}

TEST_F(GamingScreenTest, ScanFoldersDialogKeepsOneEntryPerFolder)
{
    // The picker is a global function that TearDown() does not restore, so the test keeps the
    // original and puts it back at the end.
    const auto system = ScanDirsDialog::folderPicker();
    QString next = QStringLiteral("/games/one");
    ScanDirsDialog::folderPicker() = [&](QWidget *) { return next; };
    GamingScreen *s = open();
    runLogged(s->manageScanDirs());
    auto *d = waitDialog<ScanDirsDialog>(s);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->findChild<QLabel *>(QStringLiteral("scanDirsEmpty"))->isVisible());
    EXPECT_FALSE(d->primaryButton()->isEnabled());
    blockOn(d->addFolder());
    // The same folder again: the list must still hold one entry.
    blockOn(d->addFolder());
    EXPECT_EQ(d->dirs(), QStringList{QStringLiteral("/games/one")});
    EXPECT_TRUE(d->primaryButton()->isEnabled());
    // Stored as soon as the folder is added, while the dialog is still open, and without pressing
    // its primary button.
    EXPECT_EQ(test::storedText(gaming_settings::kScanDirs), QStringLiteral("/games/one"));
    blockOn(d->removeFolder(QStringLiteral("/games/one")));
    EXPECT_FALSE(d->primaryButton()->isEnabled());
    d->reject();
    ScanDirsDialog::folderPicker() = system;
}

// The dialog may close while its folder picker runs its own loop: the folder picked then is not
// stored and nothing touches the closed dialog.
TEST_F(GamingScreenTest, AFolderPickedAfterTheDialogClosedIsDropped)
{
    const auto system = ScanDirsDialog::folderPicker();
    ScanDirsDialog::folderPicker() = [](QWidget *dialog) {
        // Closes the dialog from inside its own picker call, as a user could while a system folder
        // window is open.
        qobject_cast<QDialog *>(dialog)->reject();
        // Carries out deletions already scheduled with deleteLater() right now. The dialog can
        // then be gone before the folder is returned, so addFolder() resumes without it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return QStringLiteral("/games/late");
    };
    GamingScreen *s = open();
    runLogged(s->manageScanDirs());
    auto *d = waitDialog<ScanDirsDialog>(s);
    ASSERT_NE(d, nullptr);
    // Becomes null when the dialog is deleted. The plain pointer d must not be used after
    // addFolder().
    QPointer<ScanDirsDialog> gone(d);
    blockOn(d->addFolder());
    EXPECT_TRUE(waitFor([&] { return gone.isNull(); }));
    // No value at all, which differs from an empty text: the setting was never written.
    EXPECT_EQ(test::storedText(gaming_settings::kScanDirs), std::nullopt);
    ScanDirsDialog::folderPicker() = system;
}

// The picture keeps its file name when it is replaced, so anything remembered by path alone would
// go on showing the old one.
TEST_F(GamingScreenTest, ANewCoverUnderTheOldNameShowsAtOnce)
{
    Launcher l = save(QStringLiteral("Hades"));
    const QString first = QDir(dataDir()).filePath(QStringLiteral("pick/Cover.png"));
    writePicture(first, Qt::red);
    const auto system = GamingScreen::imagePicker();
    GamingScreen::imagePicker() = [&](QWidget *, const QString &) { return first; };
    GamingScreen *s = open();
    blockOn(s->runMenuAction(*l.id, QStringLiteral("art")));
    ASSERT_TRUE(waitFor([&] { return !s->launchers()[0].imagePath.isEmpty(); }));
    const QString path = s->launchers()[0].imagePath;
    // The name comes from the game's id and not from the chosen file, so a second choice for the
    // same game lands on the same path.
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("custom_%1.png").arg(*l.id));
    // This read also matters for the next step, since it gives a pixmap cache the chance to hold
    // the red picture.
    EXPECT_EQ(coverPixmap(path).toImage().pixelColor(5, 5), QColor(Qt::red));

    writePicture(first, Qt::green);
    blockOn(s->runMenuAction(*l.id, QStringLiteral("art")));
    // Asks with the path from before. Green shows that the new content is seen although the path
    // did not change.
    EXPECT_EQ(coverPixmap(path).toImage().pixelColor(5, 5), QColor(Qt::green));
    GamingScreen::imagePicker() = system;
}

TEST_F(GamingScreenTest, AutoFindWithoutKeySaysSo)
{
    save(QStringLiteral("Hades"));
    GamingScreen *s = open();
    blockOn(s->runMenuAction(*s->launchers()[0].id, QStringLiteral("grid")));
    // After the search's own message.
    EXPECT_TRUE(waitFor([&] {
        return snackText(s) ==
               QStringLiteral("No art found \u2014 check the SteamGridDB key in Settings or the game name.");
    })) << snackText(s).toStdString();
    // Without a key the search stops before it reaches the network.
    EXPECT_TRUE(server.requests().isEmpty());
}

// ---- the art picker ----

class ArtPickerTest : public GamingScreenTest {};

TEST_F(ArtPickerTest, WithoutKeyNothingIsFound)
{
    QWidget host;
    host.resize(900, 700);
    host.show();
    auto *d = new ArtPickerDialog(&host, QStringLiteral("Hades"));
    // Shows the dialog without blocking, so the test can go on and wait for the first search to
    // end.
    d->open();
    ASSERT_TRUE(waitFor([&] { return !d->searching(); }));
    EXPECT_EQ(d->findChild<QLabel *>(QStringLiteral("artPickerMessage"))->text(),
              QStringLiteral("No results \u2014 try a different search."));
    EXPECT_EQ(d->findChild<QLabel *>(QStringLiteral("artPickerFoot"))->text(),
              QStringLiteral("Click a cover to use it."));
    EXPECT_EQ(d->findChild<QLineEdit *>(QStringLiteral("artPickerQuery"))->placeholderText(),
              QStringLiteral("Search SteamGridDB\u2026"));
    delete d;
}

// Follows the picker from search to answer: how hits are ordered, how many get a chip, which one
// is chosen first and what the caller receives.
TEST_F(ArtPickerTest, ChipsNewestFirstExactNameWinsAndCoverClickAnswers)
{
    m_secrets->secrets.insert(QStringLiteral("steamgriddb_key"), QStringLiteral("k"));
    QByteArray hits = "{\"data\":[";
    // Gives ids 1 to 25, each with a later release date than the one before, so 25 is the newest.
    // The number fills both places marked %2, so id 7 is named "Hades 7".
    for (int i = 0; i < 25; ++i)
        hits += QStringLiteral("%1{\"id\":%2,\"name\":\"Hades %2\",\"release_date\":%3}")
                    .arg(i ? QStringLiteral(",") : QString())
                    .arg(i + 1)
                    .arg(qint64(946684800) + qint64(i) * 31536000)
                    .toUtf8();
    // Has the exact name searched for but no date, which sets the order by date against the match
    // by name.
    hits += ",{\"id\":99,\"name\":\"Hades\"}]}";
    server.answer("/api/v2/search/autocomplete/Hades", reply(200, "application/json", hits));
    // These addresses are only compared as text. The covers list fills from this answer, so the
    // thumbnail need not load for the test to go on.
    server.answer("/api/v2/grids/game/99",
                  reply(200, "application/json",
                        R"({"data":[{"url":"http://127.0.0.1:1/full.png","thumb":"http://127.0.0.1:1/t.png"}]})"));
    server.answer("/api/v2/grids/game/25", reply(200, "application/json", R"({"data":[]})"));

    QWidget host;
    host.resize(900, 700);
    host.show();
    std::optional<QString> answer;
    bool done = false;
    // The coroutine uses its captures through this closure object after it has been suspended, so
    // run is a named variable that lives until the end of the test and not a temporary.
    auto run = [&]() -> QCoro::Task<> {
        auto pending60 = showArtPicker(&host, QStringLiteral("Hades"));
        answer = co_await std::move(pending60);
        done = true;
    };
    runLogged(run());
    ArtPickerDialog *d = nullptr;
    // Covers can only come from entry 99, since 25 has an empty list, so waiting for them also
    // waits for the first choice.
    ASSERT_TRUE(waitFor([&] { return (d = host.findChild<ArtPickerDialog *>()) && !d->covers().isEmpty(); }));
    // 26 hits came back, but chips stop at 20. The hit list itself keeps them all.
    EXPECT_EQ(d->chips().size(), 20);
    EXPECT_EQ(d->hits().first().id, 25); // newest first
    EXPECT_EQ(d->hits().last().id, 99);  // no year: last
    EXPECT_EQ(d->selectedHit()->id, 99); // the exact name, though it is not among the chips

    // Picking another hit with no covers says so.
    runLogged(d->selectGame(d->hits().first()));
    ASSERT_TRUE(waitFor([&] { return !d->loadingCovers(); }));
    EXPECT_EQ(d->findChild<QLabel *>(QStringLiteral("artPickerMessage"))->text(),
              QStringLiteral("No covers for this entry."));
    // Waits until the covers of entry 99 are back, because the switch to 25 emptied the list and
    // choose(0) needs a first cover.
    blockOn(d->selectGame(d->hits().last()));
    d->choose(0);
    ASSERT_TRUE(waitFor([&] { return done; }));
    // The caller gets the full picture's address and not the thumbnail's.
    EXPECT_EQ(answer, QStringLiteral("http://127.0.0.1:1/full.png"));
}

TEST_F(ArtPickerTest, ClosingWhileSearchingDropsTheLateAnswer)
{
    m_secrets->secrets.insert(QStringLiteral("steamgriddb_key"), QStringLiteral("k"));
    server.answer("/api/v2/search/autocomplete/Hades",
                  reply(200, "application/json", R"({"data":[{"id":1,"name":"Hades"}]})"));
    QWidget host;
    host.show();
    // Starts with a value, so an empty answer at the end shows that the picker returned one and
    // that the variable was not simply left alone.
    std::optional<QString> answer = QStringLiteral("unset");
    bool done = false;
    auto run = [&]() -> QCoro::Task<> {
        auto pending61 = showArtPicker(&host, QStringLiteral("Hades"));
        answer = co_await std::move(pending61);
        done = true;
    };
    runLogged(run());
    ArtPickerDialog *d = nullptr;
    ASSERT_TRUE(waitFor([&] { return (d = host.findChild<ArtPickerDialog *>()) != nullptr; }));
    // Closes as soon as the dialog exists, without waiting for the search. The caller must still
    // be resumed, with no answer.
    d->reject();
    ASSERT_TRUE(waitFor([&] { return done; }));
    EXPECT_FALSE(answer.has_value());
    // Keeps the event loop and the host alive for a while, so a late reply that touched the
    // deleted dialog would show up inside this test.
    QTest::qWait(200); // the answer arrives after the dialog is gone
}

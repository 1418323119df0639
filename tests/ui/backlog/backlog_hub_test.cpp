/*
 * Runs the backlog hub, its shelves and the game dialog as real widgets on a test store, and
 * checks both what they show and what they leave in the store. The fixture swaps the credential
 * store, the picture service's address and the art picker for local ones and puts the first and
 * last back afterwards. Tests store their settings and games first and then open a hub or a lone
 * shelf, because these read the store as they load. Writes started by a click finish later, so
 * they are waited for, and the store's counters tell whether a write counted as a change of data.
 */
#include "../../services/local_http_server.h"
#include "core/app_db.h"
#include "core/ops/collection_ops.h"
#include "core/settings/backlog_settings.h"
#include "core/settings/backup_settings.h"
#include "core/settings/gaming_settings.h"
#include "services/artwork.h"
#include "services/credential_store.h"
#include "ui/backlog/backlog_game_dialog.h"
#include "ui/backlog/backlog_grid.h"
#include "ui/backlog/backlog_hub.h"
#include "ui/backlog/backlog_screen.h"
#include "ui/backlog/books_screen.h"
#include "ui/backlog/films/films_shelf.h"
#include "ui/backlog/poster_grid.h"
#include "ui/kit/screen_binding.h"
#include "ui/kit/segmented_control.h"
#include "ui/kit/theme.h"
#include "ui/screen_test.h"
#include "ui/widgets/filter_chip.h"

#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace vexo;
using test::waitFor;

namespace {
// A plain colour packs into a very small PNG, so zeros are added after its end to bring the answer
// above 1000 bytes. The picture data itself is not touched by them.
QByteArray pictureBytes(const QColor &c)
{
    QImage img(120, 192, QImage::Format_RGB32);
    img.fill(c);
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG", 0);
    return out.size() > 1000 ? out : out + QByteArray(1200, '\0');
}

test::LocalHttpServer::Answer answer(const QByteArray &type, const QByteArray &body)
{
    test::LocalHttpServer::Answer a;
    a.contentType = type;
    a.body = body;
    return a;
}
} // namespace

// One fixture serves both ways in: openHub() for the tabs and sizes around the shelves,
// openShelf() for the games shelf alone. The fixture owns what they return, so tests hold plain
// pointers.
class BacklogHubTest : public test::ScreenTest {
protected:
    void SetUp() override
    {
        // The base goes first, since the settings written below need what it prepares.
        ScreenTest::SetUp();
        m_secrets = std::make_shared<MemoryCredentialStore>();
        CredentialStore::setInstance(m_secrets);
        // The picker is shared by all dialogs and a test may replace it, so the present one is
        // kept for TearDown.
        m_picker = BacklogGameDialog::artPicker();
        // Nothing here may reach a real host.
        test::storeText(gaming_settings::kSteamGridDbBase, server.url().toString());
    }
    void TearDown() override
    {
        // The widgets go first, while the credential store and the base's store they work with are
        // still in place.
        m_hub.reset();
        m_shelf.reset();
        // A test's picker may hold references to that test's local variables, which are gone by
        // now, so it must not stay behind for the next dialog.
        BacklogGameDialog::artPicker() = m_picker;
        CredentialStore::setInstance(nullptr);
        ScreenTest::TearDown();
    }

    // Saves a game and waits for it, then returns it with the id the store gave, so that a dialog
    // opened on the copy refers to the stored row.
    BacklogGame game(const QString &name, const QString &status = QStringLiteral("Backlog"),
                     const QString &developer = {}, const QString &image = {})
    {
        BacklogGame g;
        g.name = name;
        g.status = status;
        g.developer = developer;
        g.imagePath = image;
        g.id = blockOn(ops::saveBacklogGame(store(), g));
        return g;
    }
    BacklogHub *openHub(int width = 1200, int height = 800)
    {
        // On a second call the new hub is built before the old one is destroyed, and pointers from
        // the first call are then dead.
        m_hub = std::make_unique<BacklogHub>();
        m_hub->resize(width, height);
        m_hub->show();
        // A hidden shelf loads when it is first shown.
        EXPECT_TRUE(waitFor([&] {
            // The hub is ready once its settings are read and, if games is the current shelf, that
            // shelf has loaded. With another shelf current the first half of the "or" is already
            // true, so loaded() is not asked of a shelf that may not load. EXPECT is used because
            // ASSERT needs a function that returns void.
            return m_hub->settingsRead() &&
                   (m_hub->currentShelf() != m_hub->findChild<BacklogScreen *>(QStringLiteral("gamesShelf")) ||
                    m_hub->findChild<BacklogScreen *>(QStringLiteral("gamesShelf"))->loaded());
        }));
        return m_hub.get();
    }
    BacklogScreen *openShelf()
    {
        // This shelf stands alone, without a hub, so tests using it see no tabs or size picker.
        m_shelf = showScreen<BacklogScreen>(QSize(1100, 760), [](BacklogScreen &s) { return s.loaded(); });
        QTest::qWait(20);
        return m_shelf.get();
    }
    // Reads the stored value past the widgets, so a test sees what was really written. It is empty
    // while nothing is stored under the handle.
    template <settings::Handle H>
    std::optional<QString> setting(const H &h)
    {
        return test::storedText(h);
    }

    test::LocalHttpServer server;
    BacklogGameDialog::ArtPicker m_picker;
    // Kept here as well as in CredentialStore, so that a test can add a key after SetUp.
    std::shared_ptr<MemoryCredentialStore> m_secrets;
    std::unique_ptr<BacklogHub> m_hub;
    std::unique_ptr<BacklogScreen> m_shelf;
};

TEST_F(BacklogHubTest, FirstStartShowsGamesAtSmallTiles)
{
    BacklogHub *hub = openHub();
    EXPECT_EQ(hub->currentShelf(), hub->findChild<BacklogScreen *>(QStringLiteral("gamesShelf")));
    EXPECT_EQ(hub->tabPicker()->selected(), QStringLiteral("games"));
    EXPECT_EQ(hub->findChild<SegmentedControl *>(QStringLiteral("backlogSizes"))->selected(), QStringLiteral("s"));
    // The tile widths behind the size letters are 150 for s, 205 for m and 265 for l; the tests
    // below rely on them.
    EXPECT_EQ(hub->findChild<BacklogScreen *>(QStringLiteral("gamesShelf"))->grid()->maxTileWidth(), 150);
    EXPECT_TRUE(hub->findChild<QWidget *>(QStringLiteral("wideHeader"))->isVisible());
    EXPECT_FALSE(hub->findChild<QWidget *>(QStringLiteral("narrowHeader"))->isVisible());
}

// A stored tab that is not known leads to books, not to games as on a first start with nothing
// stored. The pickers stay unselected rather than claim a choice nobody made.
TEST_F(BacklogHubTest, UnknownStoredValuesShowBooksAndSmallTilesWithNothingSelected)
{
    test::storeText(backlog_settings::kTab, QStringLiteral("shelf"));
    test::storeText(backlog_settings::kPosterSize, QStringLiteral("xl"));
    BacklogHub *hub = openHub();
    EXPECT_EQ(hub->currentShelf(), hub->findChild<BooksScreen *>(QStringLiteral("booksShelf")));
    EXPECT_EQ(hub->tabPicker()->selected(), QString());
    EXPECT_EQ(hub->findChild<SegmentedControl *>(QStringLiteral("backlogSizes"))->selected(), QString());
    EXPECT_EQ(hub->tileWidth(), 150);
}

TEST_F(BacklogHubTest, ChoicesAreKeptAsDeviceSettingsAndTabsDoNotReload)
{
    BacklogHub *hub = openHub();
    // Both numbers are taken once the hub has loaded. At the end they must be the same: neither a
    // tab nor a size choice is a change of data, and coming back to a shelf must not load it
    // again.
    const int data = store().dataChanged.value();
    const int loads = hub->findChild<BacklogScreen *>(QStringLiteral("gamesShelf"))->binding()->live()->loads();
    hub->tabPicker()->segment(1)->click();
    EXPECT_EQ(hub->currentShelf(), hub->findChild<FilmsShelf *>(QStringLiteral("filmsShelf")));
    hub->findChild<SegmentedControl *>(QStringLiteral("backlogSizes"))->segment(2)->click();
    // The games shelf is hidden behind films at this point and still takes the new size at once.
    EXPECT_EQ(hub->findChild<BacklogScreen *>(QStringLiteral("gamesShelf"))->grid()->maxTileWidth(), 265);
    // The write ends some time after the click. The tab was chosen before the size, so it is read
    // without a wait of its own once the size is there.
    ASSERT_TRUE(waitFor([&] { return setting(backlog_settings::kPosterSize) == QStringLiteral("l"); }));
    EXPECT_EQ(setting(backlog_settings::kTab), QStringLiteral("media"));
    hub->tabPicker()->segment(0)->click();
    // Leaves time for an unwanted reload to start; without it the next check could pass too early.
    QTest::qWait(50);
    EXPECT_EQ(hub->findChild<BacklogScreen *>(QStringLiteral("gamesShelf"))->binding()->live()->loads(), loads);
    EXPECT_EQ(store().dataChanged.value(), data);

    // A new hub knows the choices from the store alone: games was the last tab clicked, and l the
    // last size.
    hub = openHub();
    EXPECT_EQ(hub->tab(), QStringLiteral("games"));
    EXPECT_EQ(hub->posterSize(), QStringLiteral("l"));
    EXPECT_EQ(hub->tileWidth(), 265);
    hub->chooseSize(QStringLiteral("m"));
    EXPECT_EQ(hub->findChild<BacklogScreen *>(QStringLiteral("gamesShelf"))->grid()->maxTileWidth(), 205);
}

TEST_F(BacklogHubTest, AShelfFirstShownAfterASizeChoiceTakesThatSize)
{
    BacklogHub *hub = openHub();
    // The size is chosen before the books shelf is first shown, so the shelf has to be given it
    // then: 265 and not the starting 150.
    hub->chooseSize(QStringLiteral("l"));
    hub->chooseTab(QStringLiteral("books"));
    auto *books = hub->findChild<BooksScreen *>(QStringLiteral("booksShelf"));
    ASSERT_NE(books, nullptr);
    EXPECT_EQ(hub->currentShelf(), books);
    EXPECT_EQ(books->grid()->maxTileWidth(), 265);
    hub->chooseSize(QStringLiteral("m"));
    hub->chooseTab(QStringLiteral("media"));
    auto *films = hub->findChild<FilmsShelf *>(QStringLiteral("filmsShelf"));
    ASSERT_NE(films, nullptr);
    EXPECT_EQ(films->posterSize(), 205);
    // Books took the 205 while it was current, before the switch to films.
    EXPECT_EQ(books->grid()->maxTileWidth(), 205);
    // Going back finds the same shelves, not new ones.
    hub->chooseTab(QStringLiteral("books"));
    EXPECT_EQ(hub->currentShelf(), books);
    // Counting the children shows that no second books shelf was made and left hidden behind the
    // first.
    EXPECT_EQ(hub->findChildren<BooksScreen *>().size(), 1);
}

// The hub has two tab pickers, each with its own labels, and the width decides which one shows.
// tabPicker(true) is the short one. The size picker has no narrow form and is hidden.
TEST_F(BacklogHubTest, NarrowWindowShowsOnlyTheShortTabPicker)
{
    BacklogHub *hub = openHub(520, 760);
    EXPECT_TRUE(hub->isNarrow());
    EXPECT_FALSE(hub->findChild<QWidget *>(QStringLiteral("wideHeader"))->isVisible());
    EXPECT_FALSE(hub->findChild<SegmentedControl *>(QStringLiteral("backlogSizes"))->isVisible());
    EXPECT_TRUE(hub->tabPicker(true)->isVisible());
    EXPECT_EQ(hub->tabPicker(true)->segment(1)->text(), QStringLiteral("Movies"));
    EXPECT_EQ(hub->tabPicker()->segment(1)->text(), QStringLiteral("Movies && Series")); // "&" escaped: no mnemonic
}

TEST_F(BacklogHubTest, EmptyBacklogShowsZeroesAndTheFilterText)
{
    BacklogScreen *s = openShelf();
    EXPECT_EQ(s->findChild<QLabel *>(QStringLiteral("backlogCount"))->text(), QStringLiteral("0 games"));
    // first() on an empty list is not allowed, so the test stops here if there are no chips.
    ASSERT_FALSE(s->chips().isEmpty());
    EXPECT_EQ(s->chips().first()->text(), QStringLiteral("All \u00B7 0"));
    EXPECT_EQ(s->findChild<QLabel *>(QStringLiteral("backlogShown"))->text(), QStringLiteral("0 of 0"));
    EXPECT_TRUE(s->findChild<QLabel *>(QStringLiteral("backlogEmpty"))->isVisible());
    EXPECT_EQ(s->findChild<QLabel *>(QStringLiteral("backlogEmpty"))->text(),
              QStringLiteral("No games match this filter."));
    // The list is empty because there are no games. With no filter set there is nothing to clear,
    // although the text speaks of a filter.
    EXPECT_FALSE(s->findChild<QPushButton *>(QStringLiteral("backlogClear"))->isVisible());
}

TEST_F(BacklogHubTest, FiltersSearchAndTheirSetting)
{
    game(QStringLiteral("Rayman"), QStringLiteral("Finished"), QStringLiteral("Ubisoft Montpellier"));
    game(QStringLiteral("Anno 1800"), QStringLiteral("Backlog"), QStringLiteral("UBI Blue Byte"));
    game(QStringLiteral("Celeste"), QStringLiteral("Finished"), QStringLiteral("Maddy Makes Games"));
    BacklogScreen *s = openShelf();
    EXPECT_EQ(s->findChild<QLabel *>(QStringLiteral("backlogCount"))->text(), QStringLiteral("3 games"));
    // The search matches the developer in any case.
    QTest::keyClicks(s->findChild<QLineEdit *>(QStringLiteral("backlogSearch")), QStringLiteral("ubi"));
    // "ubi" is in "Ubisoft" and in "UBI Blue Byte" but nowhere in the Celeste entry, which gives 2
    // of 3.
    EXPECT_EQ(s->shown().size(), 2);
    EXPECT_EQ(s->findChild<QLabel *>(QStringLiteral("backlogShown"))->text(), QStringLiteral("2 of 3"));
    const int data = store().dataChanged.value();
    s->chooseStatus(QStringLiteral("Finished"));
    // The status and the search both apply: Anno matches the search but is not finished, Celeste
    // is finished but does not match, so Rayman is left.
    ASSERT_EQ(s->shown().size(), 1);
    EXPECT_EQ(s->shown().first().name, QStringLiteral("Rayman"));
    EXPECT_TRUE(s->findChild<QPushButton *>(QStringLiteral("backlogClear"))->isVisible());
    ASSERT_TRUE(waitFor([&] { return setting(backlog_settings::kFilters).has_value(); }));
    EXPECT_EQ(BacklogFilters::fromJson(*setting(backlog_settings::kFilters))->status, QStringLiteral("Finished"));
    // The saved filters are data; the filter switch is not. The counter moves when the write's
    // completion reaches this thread, which can be after the row is readable.
    EXPECT_TRUE(waitFor([&] { return store().dataChanged.value() > data; }));
    // Taken anew after the filter write has been counted, so that the check on the filter switch
    // does not see that earlier step.
    const int afterFilters = store().dataChanged.value();
    s->findChild<QToolButton *>(QStringLiteral("backlogFilterToggle"))->click();
    EXPECT_FALSE(s->filterRows()->isVisible());
    ASSERT_TRUE(waitFor([&] { return setting(backlog_settings::kFiltersOpen) == QStringLiteral("0"); }));
    EXPECT_EQ(store().dataChanged.value(), afterFilters);

    s->findChild<QPushButton *>(QStringLiteral("backlogClear"))->click();
    // Rayman and Anno 1800 are back, and Celeste is still kept out by "ubi".
    EXPECT_EQ(s->shown().size(), 2); // the search text stays
    EXPECT_FALSE(s->filters().any());
}

// The saved platform belongs to no game here. It is kept and hides everything, so the button must
// name it and Clear must show, or the user could not see why the shelf is empty.
TEST_F(BacklogHubTest, RestoredFilterNoGameUsesStillAppliesAndCanBeCleared)
{
    game(QStringLiteral("Hades"));
    BacklogFilters f;
    f.platform = QStringLiteral("Dreamcast");
    test::storeText(backlog_settings::kFilters, f.toJson());
    test::storeText(backlog_settings::kFiltersOpen, QStringLiteral("1"));
    BacklogScreen *s = openShelf();
    // The filters can arrive after the shelf reports its games as loaded.
    ASSERT_TRUE(waitFor([&] { return s->filters().platform.has_value(); }));
    EXPECT_TRUE(s->shown().isEmpty());
    EXPECT_TRUE(s->findChild<QLabel *>(QStringLiteral("backlogEmpty"))->isVisible());
    EXPECT_TRUE(s->findChild<QPushButton *>(QStringLiteral("backlogClear"))->isVisible());
    EXPECT_TRUE(s->dropButton(BacklogScreen::platformDrop)->text().startsWith(QStringLiteral("Dreamcast")));
    s->findChild<QPushButton *>(QStringLiteral("backlogClear"))->click();
    EXPECT_EQ(s->shown().size(), 1);
    EXPECT_TRUE(s->dropButton(BacklogScreen::platformDrop)->text().startsWith(QStringLiteral("Platform")));
}

// The options come from the games' own values: launchers lose their outer blanks but keep their
// case, so " Steam " and "steam" stay two options. A genre text is split at its commas, and a game
// without a year adds no year option.
TEST_F(BacklogHubTest, DropDownOptionsAndGenreTags)
{
    BacklogGame a;
    a.name = QStringLiteral("A");
    a.launcher = QStringLiteral("steam");
    a.genre = QStringLiteral("RPG, Story Heavy");
    a.lastFinished = QStringLiteral("2024");
    blockOn(ops::saveBacklogGame(store(), a));
    BacklogGame b;
    b.name = QStringLiteral("B");
    b.launcher = QStringLiteral(" Steam ");
    b.genre = QStringLiteral("Puzzle");
    blockOn(ops::saveBacklogGame(store(), b));
    BacklogScreen *s = openShelf();
    // Upper case sorts first, by character codes.
    EXPECT_EQ(s->dropOptions(BacklogScreen::launcherDrop),
              (QStringList{QStringLiteral("Steam"), QStringLiteral("steam")}));
    EXPECT_EQ(s->dropOptions(BacklogScreen::yearDrop), QStringList{QStringLiteral("2024")});
    EXPECT_TRUE(s->dropOptions(BacklogScreen::genreDrop).contains(QStringLiteral("Story Heavy")));
    s->chooseDrop(BacklogScreen::genreDrop, QStringLiteral("Story Heavy"));
    // Game A is found by one of its two tags, so a tag need not be the whole genre text.
    ASSERT_EQ(s->shown().size(), 1);
    EXPECT_EQ(s->shown().first().name, QStringLiteral("A"));
}

// Opening a shelf with missing covers starts a batch. It searches the game's name, takes the id
// from the answer (7), asks for that id's pictures, loads the first address and saves the file.
// The local server plays each of these steps.
TEST_F(BacklogHubTest, CoverBatchStoresFilesWithoutCountingAsChange)
{
    // The batch needs this key, and it must be there before the shelf opens.
    m_secrets->secrets.insert(QStringLiteral("steamgriddb_key"), QStringLiteral("k"));
    server.answer("/api/v2/search/autocomplete/Hollow%20Knight",
                  answer("application/json", R"({"success":true,"data":[{"id":7,"name":"Hollow Knight"}]})"));
    // The picture's address holds the local server's own, known only while the test runs, so the
    // answer is put together from parts.
    server.answer("/api/v2/grids/game/7",
                  answer("application/json", QByteArray(R"({"success":true,"data":[{"url":")") +
                                                 server.url(QStringLiteral("/art/hk.png")).toString().toUtf8() +
                                                 R"("}]})"));
    server.answer("/art/hk.png", answer("image/png", pictureBytes(Qt::darkCyan)));
    const BacklogGame hk = game(QStringLiteral("Hollow Knight"));
    game(QStringLiteral("Unknown Thing"));
    // Taken after the games are saved, because saving moves the counters, and before the shelf
    // opens, because that starts the batch.
    const int data = store().dataChanged.value();
    const int writes = store().changed.value();
    const auto rev = setting(backup_settings::kDataRev);
    BacklogScreen *s = openShelf();
    // A game without a result counts as done too: the server has no answer for "Unknown Thing",
    // and the count still reaches 2.
    ASSERT_TRUE(waitFor([&] { return s->fetchDone() == 2 && !s->fetching(); }, 8000));
    // The blank in the name becomes an underscore. The file ends in .jpg although the server sends
    // a PNG.
    const QString expected = QDir(Artwork::_artDir()).filePath(QStringLiteral("backlog_Hollow_Knight.jpg"));
    EXPECT_TRUE(QFileInfo::exists(expected));
    const auto stored = blockOn(ops::backlog(store()));
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0].imagePath, expected);
    EXPECT_TRUE(stored[1].imagePath.isEmpty());
    // The path is stored, yet both counters and the data revision stand still: a fetched cover is
    // not the user's change.
    EXPECT_EQ(store().dataChanged.value(), data);
    EXPECT_EQ(store().changed.value(), writes);
    EXPECT_EQ(setting(backup_settings::kDataRev), rev);
    // The grid has the cover although no counter moved to tell it of a change.
    EXPECT_EQ(s->gridModel()->coverAt(0), expected);
}

TEST_F(BacklogHubTest, DialogAddsWithDefaultsTogglesStarsAndDeletesWithoutAsking)
{
    BacklogScreen *s = openShelf();
    {
        // No game given means a new one: the button says Add and there is nothing to delete.
        BacklogGameDialog dlg(s, std::nullopt);
        dlg.show();
        EXPECT_EQ(dlg.findChild<QPushButton *>(QStringLiteral("save"))->text(), QStringLiteral("Add"));
        EXPECT_EQ(dlg.findChild<QPushButton *>(QStringLiteral("delete")), nullptr);
        blockOn(dlg.save()); // an empty name saves nothing, silently
        EXPECT_TRUE(blockOn(ops::backlog(store())).isEmpty());
        dlg.clickStar(3);
        // Clicking the star that equals the score takes the score back to 0, so 3 and 3 again give
        // 0.
        dlg.clickStar(3);
        EXPECT_EQ(dlg.score(), 0);
        dlg.field(BacklogGameDialog::name)->setText(QStringLiteral("  Outer Wilds  "));
        blockOn(dlg.save());
    }
    auto games = blockOn(ops::backlog(store()));
    ASSERT_EQ(games.size(), 1);
    // The blanks around the typed name are gone, and the fields left alone have their defaults.
    EXPECT_EQ(games[0].name, QStringLiteral("Outer Wilds"));
    EXPECT_EQ(games[0].status, QStringLiteral("Backlog"));
    EXPECT_EQ(games[0].score, 0);
    EXPECT_TRUE(games[0].developer.isEmpty());
    // The open shelf notices the save by itself, a little later.
    ASSERT_TRUE(waitFor([&] { return s->games().size() == 1; }));

    // Stored with 5 first, so that a single click on the fifth star in the new dialog must clear
    // it.
    games[0].score = 5;
    blockOn(ops::saveBacklogGame(store(), games[0]));
    {
        BacklogGameDialog dlg(s, games[0]);
        dlg.show();
        EXPECT_EQ(dlg.findChild<QPushButton *>(QStringLiteral("save"))->text(), QStringLiteral("Save"));
        dlg.clickStar(5);
        EXPECT_EQ(dlg.score(), 0);
        dlg.chooseStatus(QString()); // an empty choice keeps the status
        EXPECT_EQ(dlg.status(), QStringLiteral("Backlog"));
        EXPECT_EQ(dlg.findChild<QComboBox *>(QStringLiteral("backlogStatus"))->count(), 7);
        blockOn(dlg.remove());
    }
    EXPECT_TRUE(blockOn(ops::backlog(store())).isEmpty());
}

// The picker is asked with the name typed in the dialog, while the file and the row keep the
// stored name. The art is saved and the dialog closes as accepted without save(), so the typed
// name is lost.
TEST_F(BacklogHubTest, ChooseArtUsesTheStoredNameAndDropsTypedText)
{
    server.answer("/big.png", answer("image/png", pictureBytes(Qt::darkMagenta)));
    const BacklogGame g = game(QStringLiteral("Tunic"));
    QString askedFor;
    // The name is taken by value, so the coroutine has its own copy. The references stay good
    // because the picker is used only within this test.
    BacklogGameDialog::artPicker() = [&](QWidget *, QString name) -> QCoro::Task<std::optional<QString>> {
        askedFor = name;
        co_return server.url(QStringLiteral("/big.png")).toString();
    };
    BacklogScreen *s = openShelf();
    BacklogGameDialog dlg(s, g);
    dlg.show();
    dlg.field(BacklogGameDialog::name)->setText(QStringLiteral("Tunic Renamed"));
    blockOn(dlg.chooseArt());
    EXPECT_EQ(askedFor, QStringLiteral("Tunic Renamed"));
    const auto games = blockOn(ops::backlog(store()));
    ASSERT_EQ(games.size(), 1);
    EXPECT_EQ(games[0].name, QStringLiteral("Tunic"));
    EXPECT_EQ(games[0].imagePath, QDir(Artwork::_artDir()).filePath(QStringLiteral("backlog_Tunic.jpg")));
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

/*
 * Drives the films shelf, the title editor and the poster picker, and checks their widgets, the
 * stored titles and the requests they send. The film service addresses point at a local HTTP
 * server and secrets are kept in memory, so each test decides which answers and which key exist. A
 * save makes an open shelf reload, and a load may start a poster batch in the background, so tests
 * wait on the shelf's flags and counters before reading it. The editor tests need no shelf: they
 * run the editor's coroutines to their end and read the store back. The credential store and the
 * poster picker are process-wide hooks, which tear-down puts back.
 */
#include "../../../services/local_http_server.h"
#include "core/app_db.h"
#include "core/ops/collection_ops.h"
#include "core/ops/media_ops.h"
#include "core/settings/films_settings.h"
#include "services/credential_store.h"
#include "services/error_log.h"
#include "services/media_art.h"
#include "ui/backlog/films/film_editor.h"
#include "ui/backlog/films/films_grid.h"
#include "ui/backlog/films/films_shelf.h"
#include "ui/backlog/films/poster_picker_dialog.h"
#include "ui/kit/segmented_control.h"
#include "ui/screen_test.h"
#include "ui/widgets/filter_chip.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace vexo;
using test::snackText;
using test::waitFor;

namespace {
using test::LocalHttpServer;

LocalHttpServer::Answer reply(int status, const QByteArray &type, const QByteArray &body)
{
    LocalHttpServer::Answer a;
    a.status = status;
    a.contentType = type;
    a.body = body;
    return a;
}

// Leaves the status at its default, which the shelf counts as "To Watch".
MediaItem film(const QString &name, const QString &type = QStringLiteral("Movie"))
{
    MediaItem m;
    m.name = name;
    m.type = type;
    return m;
}

// Here current is the season the viewer has reached and total is how many are out. Zero stands for
// not started and for an unknown total; a series with current below total is behind.
MediaItem series(const QString &name, int current, int total)
{
    MediaItem m = film(name, QStringLiteral("Series"));
    m.currentSeason = current;
    m.totalSeasons = total;
    return m;
}
} // namespace

class FilmsShelfTest : public test::ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // Starts empty, so a test has no TMDB key until it calls setKey().
        m_secrets = std::make_shared<MemoryCredentialStore>();
        CredentialStore::setInstance(m_secrets);
        for (const auto &base :
             {films_settings::kTmdbBase, films_settings::kTmdbImageBase, films_settings::kItunesBase})
            test::writeSetting(base, server.url().toString());
    }
    void TearDown() override
    {
        // A test may install a picker that captures its locals by reference. Those are gone once
        // the test body returns, so the real picker has to come back before the next test.
        FilmEditor::posterPicker() = showPosterPicker;
        CredentialStore::setInstance(nullptr);
        ScreenTest::TearDown();
    }
    // The id is not handed back; a test that needs it reads the title again with ops::media.
    void save(MediaItem m) { blockOn(ops::saveMediaItem(store(), m)); }
    // Through the process-wide store, as Settings saves it: the store keeps what it was told.
    void setKey() { blockOn(saveSecret(films_settings::kTmdbKey, QStringLiteral("k"))); }
    // A shelf in a plain window, loaded, its poster batch (if any) finished.
    std::unique_ptr<FilmsShelf> shown(int width = 1100)
    {
        auto shelf = std::make_unique<FilmsShelf>();
        // The pauses are set before show(), since loading can start the poster batch at once.
        shelf->setBatchPauses(0, 0);
        shelf->resize(width, 720);
        shelf->show();
        // The ASSERT macros need a function returning void, so a timeout is recorded here and the
        // shelf is returned all the same.
        EXPECT_TRUE(waitFor([&] { return shelf->loaded() && !shelf->fetching(); }));
        return shelf;
    }
    // Call it right after a save: it notes how many loads were applied and waits for the next one
    // and its batch. A timeout after 2000 ms is not reported, so the checks that follow must show
    // whether the shelf is up to date.
    void settle(FilmsShelf &s)
    {
        const int n = s.applied();
        waitFor([&] { return s.applied() > n && !s.fetching(); }, 2000);
    }

    LocalHttpServer server;
    std::shared_ptr<MemoryCredentialStore> m_secrets;
};

TEST_F(FilmsShelfTest, HeaderCountsPillAndBadges)
{
    save(film(QStringLiteral("Alien")));
    auto shelf = shown();
    EXPECT_EQ(shelf->findChild<QLabel *>(QStringLiteral("filmsCount"))->text(), QStringLiteral("1 titles"));
    // A film has no seasons to be behind on, so there is nothing to announce yet.
    EXPECT_FALSE(shelf->findChild<QPushButton *>(QStringLiteral("filmsNewPill"))->isVisible());

    save(series(QStringLiteral("Behind"), 2, 3));
    settle(*shelf);
    EXPECT_TRUE(shelf->findChild<QPushButton *>(QStringLiteral("filmsNewPill"))->isVisible());
    EXPECT_TRUE(shelf->findChild<QPushButton *>(QStringLiteral("filmsNewPill"))
                    ->text()
                    .startsWith(QStringLiteral("1 new season to watch")));
    // On season 1 of 4 this series is three seasons behind, yet it adds one to the pill: the count
    // is of series, 2 here, not of the 1 + 3 missing seasons.
    save(series(QStringLiteral("Also behind"), 1, 4));
    settle(*shelf);
    EXPECT_TRUE(shelf->findChild<QPushButton *>(QStringLiteral("filmsNewPill"))
                    ->text()
                    .startsWith(QStringLiteral("2 new seasons to watch")));

    // A series not started shows a dash in place of its season. Without a known total there is no
    // badge, even if the viewer is on season 3.
    EXPECT_EQ(seasonBadgeText(series(QStringLiteral("x"), 0, 4)), QStringLiteral("S\u2013/4"));
    EXPECT_EQ(seasonBadgeText(series(QStringLiteral("x"), 3, 5)), QStringLiteral("S3/5"));
    EXPECT_EQ(seasonBadgeText(series(QStringLiteral("x"), 3, 0)), QString());

    // Only series with a new season; the pill survives as a filter until "Clear".
    QTest::mouseClick(shelf->findChild<QPushButton *>(QStringLiteral("filmsNewPill")), Qt::LeftButton);
    // Two of the three stored titles are behind; "Alien" is the one hidden.
    EXPECT_EQ(shelf->visible().size(), 2);
    EXPECT_TRUE(shelf->findChild<QPushButton *>(QStringLiteral("filmsClear"))->isVisible());
    QTest::mouseClick(shelf->findChild<QPushButton *>(QStringLiteral("filmsClear")), Qt::LeftButton);
    EXPECT_FALSE(shelf->view().newOnly);
    EXPECT_EQ(shelf->visible().size(), 3);
}

TEST_F(FilmsShelfTest, FiltersCountsSearchAndWhatIsSaved)
{
    MediaItem a = film(QStringLiteral("The Office"), QStringLiteral("Series"));
    // The blanks are stored as they are, which matters for the platform filter further down.
    a.platform = QStringLiteral(" Netflix ");
    a.status = QStringLiteral("Watching");
    save(a);
    MediaItem b = film(QStringLiteral("Home Office"));
    b.platform = QStringLiteral("Plex");
    save(b);
    save(film(QStringLiteral("Alien")));
    auto shelf = shown();
    ASSERT_TRUE(shelf->filterRows()->isVisible()); // no saved switch: shown

    // The search ignores case and matches inside the name, so it finds "The Office" and "Home
    // Office" but not "Alien".
    shelf->setQuery(QStringLiteral("office"));
    EXPECT_EQ(shelf->visible().size(), 2);
    EXPECT_EQ(shelf->findChild<QLabel *>(QStringLiteral("filmsCounter"))->text(), QStringLiteral("2 of 3"));

    // The filter is written in the background, so the counter is noted first and the stored text
    // is read after it has moved. Unlike the filter switch below, saved filters do count as a data
    // change.
    const int data = store().dataChanged.value();
    // Filters narrow the search result further: of the two offices only "Home Office" is a movie.
    shelf->setFilter(FilmsShelf::Filter::type, QStringLiteral("Movie"));
    EXPECT_EQ(shelf->visible().size(), 1);
    ASSERT_TRUE(waitFor([&] { return store().dataChanged.value() > data; }));
    // Every filter is written out, with null for those not set. The text is compared whole, so a
    // new filter or another key order needs a change here.
    EXPECT_EQ(test::storedText(films_settings::kFilters),
              QStringLiteral(R"({"status":null,"type":"Movie","platform":null,"genre":null,"year":null})"));
    // Chip counts ignore the other filters.
    QStringList chips;
    // One title is visible at this point, but the chips still count all three: one Watching and
    // two with the default status. The search text is left out of the counts too.
    for (VFilterChip *c : shelf->statusChips())
        chips << c->text();
    EXPECT_TRUE(chips.contains(QStringLiteral("All \u00B7 3"))) << chips.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(chips.contains(QStringLiteral("Watching \u00B7 1")));
    EXPECT_TRUE(chips.contains(QStringLiteral("To Watch \u00B7 2")));

    // A platform with blanks is offered trimmed, and the exact test then shows nothing.
    QComboBox *platforms = shelf->dropDown(FilmsShelf::Filter::platform);
    // The entry that lifts the filter sits at index 0, so the offered values start at 1.
    EXPECT_EQ(platforms->itemText(0), QStringLiteral("All \u2014 Platform"));
    EXPECT_EQ(platforms->itemText(1), QStringLiteral("Netflix"));
    shelf->clearFilters();
    EXPECT_EQ(shelf->view().query, QStringLiteral("office")); // the search survives "Clear"
    shelf->setFilter(FilmsShelf::Filter::platform, QStringLiteral("Netflix"));
    EXPECT_TRUE(shelf->visible().isEmpty());
    EXPECT_TRUE(shelf->findChild<QLabel *>(QStringLiteral("filmsEmpty"))->isVisible());
    EXPECT_EQ(shelf->findChild<QLabel *>(QStringLiteral("filmsEmpty"))->text(),
              QStringLiteral("No titles match this filter."));

    // The filter switch is device-local: no data change.
    // The filter writes above have landed (the last one names the platform).
    ASSERT_TRUE(waitFor([&] {
        return test::storedText(films_settings::kFilters).value_or(QString()).contains(QStringLiteral("\"Netflix\""));
    }));
    // The stored text can be readable before the change counter has moved. The short wait keeps a
    // late count from being blamed on the switch clicked next.
    QTest::qWait(50);
    const int before = store().dataChanged.value();
    QTest::mouseClick(shelf->findChild<QToolButton *>(QStringLiteral("filmsFilterSwitch")), Qt::LeftButton);
    EXPECT_FALSE(shelf->filterRows()->isVisible());
    // The counter is compared only after the switch has been stored; earlier, an unchanged value
    // would prove nothing.
    ASSERT_TRUE(waitFor([&] { return test::storedText(films_settings::kFiltersOpen).has_value(); }));
    EXPECT_EQ(store().dataChanged.value(), before);
}

TEST_F(FilmsShelfTest, SavedFiltersComeBackAndAMissingValueShowsTheLabel)
{
    save(film(QStringLiteral("Alien")));
    // Three of the five filters are left out and the platform belongs to no stored title. It is
    // still applied, so "Alien" is hidden, while the drop-down has no entry to select and falls
    // back to its label.
    test::storeText(films_settings::kFilters, QStringLiteral(R"({"platform":"Gone","type":null})"));
    test::storeText(films_settings::kFiltersOpen, QStringLiteral("1"));
    auto shelf = shown();
    EXPECT_EQ(shelf->view().filters.platform, QStringLiteral("Gone"));
    EXPECT_TRUE(shelf->visible().isEmpty());
    QComboBox *platforms = shelf->dropDown(FilmsShelf::Filter::platform);
    EXPECT_EQ(platforms->currentIndex(), -1);
    EXPECT_EQ(platforms->placeholderText(), QStringLiteral("Platform"));

    // This is valid JSON but a list, not an object. It has to count as no filters at all.
    test::storeText(films_settings::kFilters, QStringLiteral("[1,2]"));
    auto again = shown();
    EXPECT_FALSE(again->view().filters.any());
}

TEST_F(FilmsShelfTest, BellWritesTheAlertSetting)
{
    auto shelf = shown();
    // With nothing stored the alerts are off.
    EXPECT_FALSE(shelf->alertsOn());
    EXPECT_TRUE(
        shelf->findChild<QToolButton *>(QStringLiteral("filmsBell"))->toolTip().contains(QStringLiteral("OFF")));
    QTest::mouseClick(shelf->findChild<QToolButton *>(QStringLiteral("filmsBell")), Qt::LeftButton);
    // The stored text is read as soon as the flag turns, so the shelf must not report the alerts
    // as on before the setting is written.
    ASSERT_TRUE(waitFor([&] { return shelf->alertsOn(); }));
    EXPECT_EQ(test::storedText(films_settings::kAlertNewSeasons), QStringLiteral("1"));
    EXPECT_EQ(shelf->findChild<QToolButton *>(QStringLiteral("filmsBell"))->toolTip(),
              QStringLiteral("New-season notifications ON \u2014 click to disable"));
}

TEST_F(FilmsShelfTest, NoKeyShowsTheHintAndAsksNothing)
{
    for (const char *n : {"A", "B", "C"})
        save(film(QString::fromLatin1(n)));
    auto shelf = shown();
    ASSERT_TRUE(waitFor([&] { return shelf->needKey(); }));
    EXPECT_TRUE(shelf->findChild<QLabel *>(QStringLiteral("filmsKeyHint"))->isVisible());
    EXPECT_EQ(shelf->findChild<QLabel *>(QStringLiteral("filmsKeyHint"))->text(),
              QStringLiteral("Add a free TMDB API key in Settings to fetch all posters"));
    // The season check needs the key as well. It answers with a snack, and the request list stays
    // empty for both the batch and the check.
    QTest::mouseClick(shelf->findChild<QPushButton *>(QStringLiteral("filmsCheckSeasons")), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !snackText(shelf.get()).isEmpty(); }));
    EXPECT_EQ(snackText(shelf.get()), QStringLiteral("Add a free TMDB API key in Settings to check for new seasons."));
    EXPECT_TRUE(server.requests().isEmpty());

    // A key and a reload: the hint goes and the batch runs.
    setKey();
    // With no results no poster is stored; the test only counts how many titles were asked for.
    server.answer("/3/search/movie", reply(200, "application/json", R"({"results":[]})"));
    // The key is saved before this film, so the reload that the save sets off finds it. The batch
    // then searches for all four titles, the three passed over earlier included.
    save(film(QStringLiteral("D")));
    ASSERT_TRUE(
        waitFor([&] { return !shelf->needKey() && server.count("/3/search/movie") == 4 && !shelf->fetching(); }));
    EXPECT_FALSE(shelf->findChild<QLabel *>(QStringLiteral("filmsKeyHint"))->isVisible());
}

TEST_F(FilmsShelfTest, PosterBatchShowsProgressEveryFifthAndChangesNoData)
{
    setKey();
    // Every search gets the same hit, so all seven titles download the same picture. Its path
    // "/p.jpg" is asked for under /t/p/w500.
    server.answer("/3/search/movie",
                  reply(200, "application/json", R"({"results":[{"id":1,"title":"T","poster_path":"/p.jpg"}]})"));
    server.answer("/t/p/w500/p.jpg", reply(200, "image/jpeg", QByteArray(2000, 'j')));
    // All titles are stored before the shelf exists, so one batch covers the seven and the
    // progress text counts to 7.
    for (int i = 1; i <= 7; ++i)
        save(film(QStringLiteral("Title %1").arg(i)));
    const int data = store().dataChanged.value();
    // Built by hand because shown() sets no pauses and returns after the batch has ended.
    FilmsShelf shelf;
    // The 150 ms pause holds the batch long enough for the waits below to catch the counts 5 and
    // 6. Without it the count could run past them between two looks.
    shelf.setBatchPauses(150, 0);
    shelf.resize(1000, 700);
    shelf.show();
    ASSERT_TRUE(waitFor([&] { return shelf.fetchDone() == 5; }));
    EXPECT_TRUE(shelf.findChild<QLabel *>(QStringLiteral("filmsProgress"))->isVisible());
    EXPECT_EQ(shelf.findChild<QLabel *>(QStringLiteral("filmsProgress"))->text(), QStringLiteral("posters 5/7"));
    ASSERT_TRUE(waitFor([&] { return shelf.fetchDone() == 6; }));
    EXPECT_EQ(shelf.findChild<QLabel *>(QStringLiteral("filmsProgress"))->text(),
              QStringLiteral("posters 5/7")); // not repainted for the 6th
    ASSERT_TRUE(waitFor([&] { return !shelf.fetching(); }));
    EXPECT_FALSE(shelf.findChild<QLabel *>(QStringLiteral("filmsProgress"))->isVisible());
    // Seven image paths were stored, as the loop below shows, and the counter still stands where
    // the last save left it.
    EXPECT_EQ(store().dataChanged.value(), data);
    for (const MediaItem &m : blockOn(ops::media(store())))
        EXPECT_EQ(m.imagePath, MediaArt::destFor(QStringLiteral("Movie"), m.name));
}

TEST_F(FilmsShelfTest, SeasonCheckSummaries)
{
    auto shelf = shown();
    setKey();
    // A key is set but the shelf is empty, so the check has no series to ask about and ends with
    // the "caught up" text.
    QTest::mouseClick(shelf->findChild<QPushButton *>(QStringLiteral("filmsCheckSeasons")), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !snackText(shelf.get()).isEmpty(); }));
    EXPECT_EQ(snackText(shelf.get()),
              QStringLiteral("All caught up \u2014 no new seasons on the series you're tracking."));

    // The total is 0, so this series does not count as behind yet. With a TMDB id already stored,
    // the check asks /3/tv/9 and learns of 3 seasons, one more than the viewer's 2.
    MediaItem a = series(QStringLiteral("Behind"), 2, 0);
    a.tmdbId = 9;
    save(a);
    server.answer("/3/tv/9", reply(200, "application/json", R"({"number_of_seasons":3})"));
    settle(*shelf);
    const int data = store().dataChanged.value();
    QTest::mouseClick(shelf->findChild<QPushButton *>(QStringLiteral("filmsCheckSeasons")), Qt::LeftButton);
    // The flag is up by the time the click returns, so the wait for it to drop cannot pass before
    // the check has begun.
    EXPECT_TRUE(shelf->checking());
    ASSERT_TRUE(waitFor([&] { return !shelf->checking(); }));
    // Its message follows the one still shown.
    EXPECT_TRUE(waitFor([&] {
        return snackText(shelf.get()) == QStringLiteral("1 series has a new season to watch!");
    })) << snackText(shelf.get()).toStdString();
    // A new season total counts as a data change, unlike the posters of the batch.
    EXPECT_GT(store().dataChanged.value(), data);
    // The reload after the save, and the poster batch it starts, end before the store goes.
    ASSERT_TRUE(waitFor([&] { return newSeasonCount(shelf->items()) == 1 && !shelf->fetching(); }));
    EXPECT_EQ(shelf->findChild<QPushButton *>(QStringLiteral("filmsCheckSeasons"))->text(),
              QStringLiteral("Check new seasons"));
}

// ---- editor ----

class FilmEditorTest : public FilmsShelfTest {};

TEST_F(FilmEditorTest, NewTitleDefaultsAndSeriesPanel)
{
    QWidget host;
    host.resize(900, 800);
    host.show();
    // No item means a new title: the button reads "Add", and a delete button is not even created.
    auto *ed = new FilmEditor(&host, std::nullopt);
    ed->open();
    EXPECT_EQ(ed->kind(), QStringLiteral("Movie"));
    EXPECT_EQ(ed->status(), QStringLiteral("To Watch"));
    EXPECT_EQ(ed->findChild<QPushButton *>(QStringLiteral("save"))->text(), QStringLiteral("Add"));
    EXPECT_EQ(ed->findChild<QPushButton *>(QStringLiteral("delete")), nullptr);
    EXPECT_FALSE(ed->findChild<QFrame *>(QStringLiteral("filmSeasonPanel"))->isVisible());
    ed->setKind(QStringLiteral("Series"));
    EXPECT_TRUE(ed->findChild<QFrame *>(QStringLiteral("filmSeasonPanel"))->isVisible());
    EXPECT_EQ(ed->findChild<QLabel *>(QStringLiteral("filmSeasonNow"))->text(), QStringLiteral("\u2014"));
    // Each step up logs the season it reaches under today's date, so two steps give {1, 2}. A step
    // down takes the season it leaves out of the log. No total is known here, and stepping works
    // without one.
    ed->stepUp();
    ed->stepUp();
    EXPECT_EQ(ed->findChild<QLabel *>(QStringLiteral("filmSeasonNow"))->text(), QStringLiteral("S2"));
    EXPECT_EQ(ed->seasonLog().keys(), (QList<int>{1, 2}));
    EXPECT_EQ(ed->watchedChips().size(), 2);
    EXPECT_EQ(ed->seasonLog().value(1).date(), QDate::currentDate());
    ed->stepDown();
    EXPECT_EQ(ed->seasonLog().keys(), (QList<int>{1}));

    // An empty name saves nothing.
    blockOn(ed->save());
    // Staying visible is how a refused save shows; the same editor is then given a name and saved.
    EXPECT_TRUE(ed->isVisible());
    EXPECT_TRUE(blockOn(ops::media(store())).isEmpty());
    // The blanks around the name are cut off on saving.
    ed->findChild<QLineEdit *>(QStringLiteral("filmName"))->setText(QStringLiteral("  Severance "));
    blockOn(ed->save());
    const QList<MediaItem> all = blockOn(ops::media(store()));
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0].name, QStringLiteral("Severance"));
    EXPECT_EQ(all[0].currentSeason, 1);
    EXPECT_EQ(all[0].seasonLog.keys(), (QList<int>{1}));
    delete ed;
}

TEST_F(FilmEditorTest, StarsStatusLinesAndSavingAsFilm)
{
    MediaItem s = series(QStringLiteral("Show"), 3, 5);
    s.rating = 3;
    s.status = QStringLiteral("Something else");
    // Only season 3 is logged, so the log does not have to cover the seasons before the current
    // one.
    s.seasonLog.insert(3, QDateTime(QDate(2026, 1, 2), QTime(10, 0)));
    save(s);
    // Read back so that the editor gets the title with the id the store gave it.
    s = blockOn(ops::media(store())).first();
    QWidget host;
    host.resize(900, 800);
    host.show();
    auto *ed = new FilmEditor(&host, s);
    ed->open();
    EXPECT_EQ(ed->findChild<QComboBox *>(QStringLiteral("filmStatus"))->currentIndex(), -1); // not one of the six
    // Tapping the star that equals the present rating clears it, 3 to 0; tapping another star sets
    // that rating.
    ed->tapStar(3);
    EXPECT_EQ(ed->rating(), 0);
    ed->tapStar(2);
    EXPECT_EQ(ed->rating(), 2);
    // The gap is total minus current: 5 - 3 = 2 behind. Two steps up close it, and a further step
    // leaves the text as it is.
    EXPECT_EQ(ed->findChild<QLabel *>(QStringLiteral("filmSeasonLine"))->text(),
              QStringLiteral("New season to watch! You're on S3 \u2014 S5 is out (2 behind)."));
    ed->stepUp();
    ed->stepUp();
    EXPECT_EQ(ed->findChild<QLabel *>(QStringLiteral("filmSeasonLine"))->text(),
              QStringLiteral("Up to date \u2014 S5 is the latest."));
    ed->stepUp();
    EXPECT_EQ(ed->findChild<QLabel *>(QStringLiteral("filmSeasonLine"))->text(),
              QStringLiteral("Up to date \u2014 S5 is the latest."));
    // A series not started gets no line, although five seasons are out.
    EXPECT_FALSE(seasonStatusLine(0, 5).has_value());

    // Saved as a film: no seasons and no log; the status it had stays.
    ed->setKind(QStringLiteral("Movie"));
    blockOn(ed->save());
    const MediaItem after = blockOn(ops::media(store())).first();
    EXPECT_EQ(after.type, QStringLiteral("Movie"));
    EXPECT_EQ(after.currentSeason, 0);
    EXPECT_EQ(after.totalSeasons, 0);
    EXPECT_TRUE(after.seasonLog.isEmpty());
    // The drop-down could not show this status and had nothing selected. Saving must keep the
    // stored text rather than write that empty choice.
    EXPECT_EQ(after.status, QStringLiteral("Something else"));
    EXPECT_EQ(after.rating, 2);
    delete ed;
}

TEST_F(FilmEditorTest, CheckKeepsTheIdAndFailsWithASnack)
{
    QWidget host;
    host.resize(900, 800);
    host.show();
    auto *ed = new FilmEditor(&host, std::nullopt);
    ed->open();
    ed->findChild<QLineEdit *>(QStringLiteral("filmName"))->setText(QStringLiteral("The Office"));
    ed->setKind(QStringLiteral("Series"));
    // Without a key the check fails. One message covers both a missing key and a missing match,
    // and the season total stays 0.
    blockOn(ed->checkSeasons());
    EXPECT_EQ(snackText(ed),
              QStringLiteral("Couldn't check seasons \u2014 needs a TMDB key (Settings) or no match found."));
    EXPECT_EQ(ed->totalSeasons(), 0);

    setKey();
    // The title has no TMDB id yet, so the check first searches by name, takes 77 from the hit and
    // then asks /3/tv/77 for the seasons.
    server.answer("/3/search/tv", reply(200, "application/json",
                                        R"({"results":[{"id":77,"name":"The Office","poster_path":"/o.jpg"}]})"));
    server.answer("/3/tv/77", reply(200, "application/json", R"({"number_of_seasons":9})"));
    blockOn(ed->checkSeasons());
    EXPECT_EQ(ed->tmdbId(), 77);
    EXPECT_EQ(ed->findChild<QLabel *>(QStringLiteral("filmSeasonTotal"))->text(), QStringLiteral("of 9"));
    // Saving as a film clears the seasons, but the id found by the check is kept.
    ed->setKind(QStringLiteral("Movie"));
    blockOn(ed->save());
    EXPECT_EQ(blockOn(ops::media(store())).first().tmdbId, 77);
    delete ed;
}

TEST_F(FilmEditorTest, ChosenPosterGoesUnderTheSavedNameAndDeleteKeepsTheFile)
{
    save(film(QStringLiteral("Alien")));
    const MediaItem m = blockOn(ops::media(store())).first();
    server.answer("/big.jpg", reply(200, "image/jpeg", QByteArray(2000, 'b')));
    QString askedText;
    // Answers at once with an address on the local server, so no dialog opens. It also notes the
    // text the editor passes on.
    FilmEditor::posterPicker() = [&](QWidget *, QString text, QString) -> QCoro::Task<std::optional<QString>> {
        askedText = text;
        co_return server.url(QStringLiteral("/big.jpg")).toString();
    };
    QWidget host;
    host.resize(900, 800);
    host.show();
    auto *ed = new FilmEditor(&host, m);
    ed->open();
    // The new name is typed but not saved. The picker is asked with "Aliens", while the picture is
    // filed under the stored name "Alien".
    ed->findChild<QLineEdit *>(QStringLiteral("filmName"))->setText(QStringLiteral("Aliens"));
    blockOn(ed->choosePoster());
    EXPECT_EQ(askedText, QStringLiteral("Aliens"));
    // Choosing a poster stores it straight away and closes the editor, so other unsaved edits are
    // lost with it.
    EXPECT_TRUE(ed->posterChanged());
    EXPECT_FALSE(ed->isVisible());
    const MediaItem after = blockOn(ops::media(store())).first();
    EXPECT_EQ(after.name, QStringLiteral("Alien")); // the rename was dropped
    const QString file = MediaArt::destFor(QStringLiteral("Movie"), QStringLiteral("Alien"));
    EXPECT_EQ(after.imagePath, file);
    delete ed;

    auto *again = new FilmEditor(&host, after);
    again->open();
    blockOn(again->remove());
    EXPECT_TRUE(blockOn(ops::media(store())).isEmpty());
    // Removing the title deletes its record only; the picture stays on disk.
    EXPECT_TRUE(QFile::exists(file));
    delete again;
}

// A poster and a season count that the batches store while the editor is open stay when the
// editor saves what it changed.
TEST_F(FilmEditorTest, BatchWritesMadeWhileTheEditorIsOpenSurviveItsSave)
{
    save(series(QStringLiteral("Dark"), 1, 2));
    // The editor works from this copy, which has no poster and a total of 2. Both writes below
    // happen after it was taken.
    const MediaItem m = blockOn(ops::media(store())).first();
    QWidget host;
    host.resize(900, 800);
    host.show();
    auto *ed = new FilmEditor(&host, m);
    ed->open();
    ed->findChild<QLineEdit *>(QStringLiteral("filmPlatform"))->setText(QStringLiteral("Netflix"));
    blockOn(ops::setMediaImagePath(store(), *m.id, QStringLiteral("/art/dark.jpg")));
    ASSERT_TRUE(blockOn(ops::setMediaSeasons(store(), *m.id, 70523, 3)).has_value());
    // Only the platform was edited. If the save wrote the whole copy back, the total would fall
    // from 3 to 2 and the poster path and TMDB id would be lost.
    blockOn(ed->save());
    const MediaItem after = blockOn(ops::media(store())).first();
    EXPECT_EQ(after.platform, QStringLiteral("Netflix"));
    EXPECT_EQ(after.imagePath, QStringLiteral("/art/dark.jpg"));
    EXPECT_EQ(after.totalSeasons, 3);
    EXPECT_EQ(after.tmdbId, 70523);
    EXPECT_EQ(after.currentSeason, 1);
    delete ed;
}

// ---- poster picker ----

TEST_F(FilmsShelfTest, PosterPickerSortsSearchesAgainAndReturnsTheChoice)
{
    // The brackets appear only when the year is known.
    EXPECT_EQ(hitCaption(MediaHit{QStringLiteral("A"), std::nullopt, {}, {}, 0}), QStringLiteral("A"));
    EXPECT_EQ(hitCaption(MediaHit{QStringLiteral("A"), 2021, {}, {}, 0}), QStringLiteral("A (2021)"));
    // The hits come as 2019, undated, 2021, an order that fits neither sort direction, so the
    // expected list can only come from sorting: newest first and undated last.
    server.answer("/search", reply(200, "application/json", R"({"results":[
        {"trackName":"Old","releaseDate":"2019-01-01","artworkUrl100":"http://127.0.0.1:1/o/100x100bb.jpg"},
        {"trackName":"None","artworkUrl100":"http://127.0.0.1:1/n/100x100bb.jpg"},
        {"trackName":"New","releaseDate":"2021-01-01","artworkUrl100":"http://127.0.0.1:1/w/100x100bb.jpg"}]})"));
    QWidget host;
    host.resize(900, 700);
    host.show();
    auto *dlg = new PosterPickerDialog(&host, QStringLiteral("Alien"), QStringLiteral("Movie"));
    dlg->open();
    EXPECT_EQ(dlg->findChild<QLineEdit *>(QStringLiteral("posterPickerQuery"))->placeholderText(),
              QStringLiteral("Search iTunes\u2026"));
    ASSERT_TRUE(waitFor([&] { return !dlg->searching(); }));
    QStringList order;
    for (const MediaHit &h : dlg->hits())
        order << h.title;
    EXPECT_EQ(order, (QStringList{QStringLiteral("New"), QStringLiteral("Old"), QStringLiteral("None")}));
    EXPECT_TRUE(server.requests().last().target.contains("media=movie"));

    // Changing the kind searches again by itself with the same text; no press on the search button
    // is needed.
    QTest::mouseClick(dlg->findChild<SegmentedControl *>(QStringLiteral("posterPickerKind"))->segment(1),
                      Qt::LeftButton);
    EXPECT_EQ(dlg->kind(), QStringLiteral("Series"));
    ASSERT_TRUE(waitFor([&] { return !dlg->searching(); }));
    EXPECT_TRUE(server.requests().last().target.contains("term=Alien&media=tvShow"));

    // An empty query is not refused here: it is sent with an empty term, and the message comes
    // from the empty answer.
    dlg->findChild<QLineEdit *>(QStringLiteral("posterPickerQuery"))->clear();
    server.answer("/search", reply(200, "application/json", R"({"results":[]})"));
    QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("posterPickerSearch")), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !dlg->searching(); }));
    EXPECT_TRUE(server.requests().last().target.startsWith("/search?term=&media"));
    EXPECT_EQ(dlg->findChild<QLabel *>(QStringLiteral("posterPickerMessage"))->text(), QStringLiteral("No results."));
    delete dlg;

    // Closing while a search runs gives none.
    const int asked = server.count("/search");
    // The task is kept and not awaited yet, because it ends only once the dialog is closed, which
    // the test does below.
    auto picked = showPosterPicker(&host, QStringLiteral("x"), QStringLiteral("Movie"));
    PosterPickerDialog *open = nullptr;
    // The first dialog was deleted above, so the one found under the host belongs to this call.
    ASSERT_TRUE(waitFor([&] { return (open = host.findChild<PosterPickerDialog *>()) != nullptr; }));
    open->reject();
    EXPECT_EQ(blockOn(std::move(picked)), std::nullopt);
    // The late answer arrives and is dropped before the store goes away.
    ASSERT_TRUE(waitFor([&] { return server.count("/search") > asked; }));
    // The count shows that the request reached the server, not that its reply was handled. The
    // extra wait gives the reply time to arrive.
    QTest::qWait(50);
}

// Pictures of the films and series shelf for a person to look at: the grid in both palettes, wide
// and narrow, a hovered tile, the empty shelf, the editor and the poster picker. Written only when
// VEXO_SHOTS_DIR names a folder.
#include "../../../services/local_http_server.h"
#include "core/app_db.h"
#include "core/ops/collection_ops.h"
#include "core/settings/films_settings.h"
#include "services/artwork.h"
#include "services/credential_store.h"
#include "ui/backlog/films/film_editor.h"
#include "ui/backlog/films/films_grid.h"
#include "ui/backlog/films/films_shelf.h"
#include "ui/backlog/films/poster_picker_dialog.h"
#include "ui/kit/theme.h"
#include "ui/shots.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

using namespace vexo;
using test::waitFor;

namespace {
// Draws a 400 by 640 picture: a corner to corner gradient from a to b with the name in capitals
// over it. The text box gives up 24 px on three sides and 200 px at the bottom, which leaves 352
// by 416, so a long name wraps in the upper part.
QImage poster(const QString &name, QColor a, QColor b)
{
    QImage img(400, 640, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 400, 640);
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    p.fillRect(img.rect(), g);
    p.setPen(QColor(255, 255, 255, 210));
    QFont f;
    f.setPixelSize(56);
    f.setBold(true);
    p.setFont(f);
    p.drawText(img.rect().adjusted(24, 24, -24, -200), Qt::AlignCenter | Qt::TextWordWrap, name.toUpper());
    // Ended by hand because the return can hand the image over before the local painter is
    // destroyed, and an image should not be passed on while it is being painted.
    p.end();
    return img;
}
} // namespace

// Fixture that fills the shelf with known films and series and lets a local HTTP server answer in
// place of the online film services.
class FilmsShots : public test::ShotsTest {
protected:
    void SetUp() override
    {
        ShotsTest::SetUp();
        // A skip raised in the base's SetUp only leaves that function, so this override has to
        // check for it and stop as well.
        if (IsSkipped())
            return;
        // Credentials stay in memory for the test, so the pictures do not depend on keys kept on
        // the machine.
        CredentialStore::setInstance(std::make_shared<MemoryCredentialStore>());
        // All three service addresses point at the local server, so a search gets the answers the
        // test registered.
        for (const auto &base :
             {films_settings::kTmdbBase, films_settings::kTmdbImageBase, films_settings::kItunesBase})
            test::writeSetting(base, server.url().toString());
    }
    void TearDown() override
    {
        // The instance is process-wide and would outlive this fixture, so it is taken out before
        // the base cleans up.
        CredentialStore::setInstance(nullptr);
        ShotsTest::TearDown();
    }
    // Saves eight items, blocking on each, so all are stored when it returns. They cover both
    // types, a missing platform or year, a title too long for a tile, a series not begun (0 of 9)
    // and one at its last season (1 of 1).
    void seed()
    {
        struct Seed {
            const char *name, *type, *status, *platform, *year;
            int rating, current, total;
            bool art;
        };
        const Seed seeds[] = {
            {"Severance", "Series", "Watching", "Apple TV", "2025", 0, 1, 2, true},
            {"Dune: Part Two", "Movie", "Completed", "Cinema", "2024", 5, 0, 0, true},
            {"The Office", "Series", "Continuing", "Netflix", "2023", 0, 0, 9, false},
            {"A film whose title is far too long to fit on any tile of the grid at all, really", "Movie", "To Watch",
             "", "", 0, 0, 0, false},
            {"Doctor Who (2005)", "Series", "On Hold", "BBC", "", 3, 4, 13, true},
            {"Alien", "Movie", "Dropped", "Plex", "2019", 2, 0, 0, false},
            {"Shogun", "Series", "Watching", "Disney+", "2024", 0, 1, 1, false},
            {"Past Lives", "Movie", "Completed", "", "2023", 4, 0, 0, true},
        };
        const QColor palette[] = {QColor(0xFF2B1055), QColor(0xFF7597DE), QColor(0xFF134E5E), QColor(0xFF71B280)};
        int i = 0;
        for (const Seed &s : seeds) {
            MediaItem m;
            m.name = QString::fromUtf8(s.name);
            m.type = QString::fromLatin1(s.type);
            m.status = QString::fromLatin1(s.status);
            m.platform = QString::fromUtf8(s.platform);
            m.yearWatched = QString::fromLatin1(s.year);
            m.rating = s.rating;
            m.currentSeason = s.current;
            m.totalSeasons = s.total;
            // Only a series with a current season gets a log entry. The films and The Office have
            // 0 here and keep an empty log.
            if (s.current > 0)
                m.seasonLog.insert(s.current, QDateTime(QDate(2026, 3, 4), QTime(20, 0)));
            if (s.art) {
                // The counter i runs over all items, not only those with art, so the files are
                // numbered 0, 1, 4 and 7.
                m.imagePath = QDir(Artwork::_artDir()).filePath(QStringLiteral("shot_film_%1.jpg").arg(i));
                // Neighbouring colours are paired and wrap round: item 1 takes colours 1 and 2,
                // item 7 takes colours 3 and 0.
                poster(m.name, palette[i % 4], palette[(i + 1) % 4]).save(m.imagePath, "JPG");
            }
            blockOn(ops::saveMediaItem(store(), m));
            ++i;
        }
    }
    void shoot(QWidget *w, const QString &name) { ShotsTest::shoot(w, name, 80); }
    // A plain window holding the shelf, as the hub would.
    struct Window {
        QWidget win;
        FilmsShelf *shelf;
        // The window is shown at once but the shelf loads on its own time, so callers wait for
        // loaded(). The layout and the shelf become children of win, which deletes them.
        explicit Window(QSize size)
        {
            win.setObjectName(QStringLiteral("shotWindow"));
            win.setAutoFillBackground(true);
            auto *lay = new QVBoxLayout(&win);
            // The side margins take 52 px, so a window 420 wide leaves the shelf 368.
            lay->setContentsMargins(26, 22, 26, 0);
            shelf = new FilmsShelf;
            lay->addWidget(shelf);
            win.resize(size);
            win.show();
        }
    };

    test::LocalHttpServer server;
};

TEST_F(FilmsShots, ShelfPalettesNarrowAndDialogs)
{
    {
        // The empty shelf has to be pictured before seed(), since nothing in this test removes
        // items again. The block closes this window before the data arrives.
        Window empty(QSize(1100, 640));
        ASSERT_TRUE(waitFor([&] { return empty.shelf->loaded(); }));
        shoot(&empty.win, QStringLiteral("films_empty_dark"));
    }
    seed();
    QByteArray thumb;
    {
        QBuffer buf(&thumb);
        buf.open(QIODevice::WriteOnly);
        // Half of 400 by 640 in both directions, so the thumbnail keeps its proportions.
        poster(QStringLiteral("Hit"), QColor(0xFF7B2CBF), QColor(0xFF134E5E)).scaled(200, 320).save(&buf, "PNG");
    }
    test::LocalHttpServer::Answer img;
    img.contentType = "image/png";
    img.body = thumb;
    // The hits below link to a 100x100 name while only the 200x200 name is answered here, so a
    // thumbnail appears when the larger size is asked for.
    server.answer("/t/200x200bb.png", img);
    test::LocalHttpServer::Answer hits;
    hits.contentType = "application/json";
    // One arg() call fills every %1. The last hit has no release date and links to a path with no
    // registered answer, which puts a result without year or poster in the picture.
    hits.body = QStringLiteral(R"({"results":[
        {"trackName":"Alien","releaseDate":"1979-05-25","artworkUrl100":"%1/t/100x100bb.png"},
        {"trackName":"Alien: Romulus","releaseDate":"2024-08-16","artworkUrl100":"%1/t/100x100bb.png"},
        {"trackName":"Alien 3 - Special Edition With A Very Long Title","releaseDate":"1992-05-22","artworkUrl100":"%1/t/100x100bb.png"},
        {"trackName":"Alien Resurrection","artworkUrl100":"%1/broken/100x100bb.png"}]})")
                    .arg(server.url().toString())
                    .toUtf8();
    server.answer("/search", hits);

    for (bool light : {false, true}) {
        // Switched before the window is built, so its widgets start out in the palette being
        // pictured.
        switchPalette(light);
        const QString pal = light ? QStringLiteral("light") : QStringLiteral("dark");
        Window w(QSize(1280, 860));
        // Being loaded is not enough here: the picture also waits for the shelf to report that a
        // key is needed.
        ASSERT_TRUE(waitFor([&] { return w.shelf->loaded() && w.shelf->needKey(); }));
        // The hover is set by row, so no real mouse is needed; row -1 takes it off again before
        // the next picture.
        w.shelf->grid()->setHoverRow(1, true);
        shoot(&w.win, QStringLiteral("films_grid_s_%1").arg(pal));
        w.shelf->grid()->setHoverRow(-1, true);
        w.shelf->setPosterSize(265);
        // Leaves the four series of the eight items.
        w.shelf->setFilter(FilmsShelf::Filter::type, QStringLiteral("Series"));
        shoot(&w.win, QStringLiteral("films_grid_l_series_%1").arg(pal));
        w.shelf->clearFilters();
        w.shelf->setPosterSize(150);

        // Read back from the store because seed() keeps no copies, and the editor is to work on
        // the item as stored.
        const QList<MediaItem> all = blockOn(ops::media(store()));
        MediaItem doctor;
        for (const MediaItem &m : all)
            if (m.name.startsWith(QStringLiteral("Doctor")))
                doctor = m;
        auto *ed = new FilmEditor(&w.win, doctor);
        ed->open();
        // Steps on from season 4 of 13, so the picture shows an editor with a change in it. It is
        // then closed by reject(), without a save.
        ed->stepUp();
        shoot(ed, QStringLiteral("films_editor_%1").arg(pal));
        ed->reject();
        // The window owns the dialog and would keep it until the end of the pass, so it is deleted
        // before the next one opens.
        delete ed;

        auto *add = new FilmEditor(&w.win, std::nullopt);
        add->open();
        shoot(add, QStringLiteral("films_add_%1").arg(pal));
        add->reject();
        delete add;

        auto *pick = new PosterPickerDialog(&w.win, QStringLiteral("Alien"), QStringLiteral("Movie"));
        pick->open();
        // The result is not asserted: if the search never ends, the picture is still taken and
        // shows that state.
        waitFor([&] { return !pick->searching(); });
        // Thumbnail addresses arrive with the hits, so the images can only load after the search;
        // this gives them time.
        QTest::qWait(300);
        shoot(pick, QStringLiteral("films_picker_%1").arg(pal));
        pick->reject();
        delete pick;
    }
    // Back to dark for the narrow picture, whose name says dark, after the loop ended on light.
    switchPalette(false);
    Window narrow(QSize(420, 760));
    ASSERT_TRUE(waitFor([&] { return narrow.shelf->loaded(); }));
    shoot(&narrow.win, QStringLiteral("films_narrow_dark"));
}

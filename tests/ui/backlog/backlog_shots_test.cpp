// Pictures of the backlog hub for a person to look at: the game and book shelves in both
// palettes, wide and narrow, and their dialogs. Written only when VEXO_SHOTS_DIR names a folder.
#include "core/app_db.h"
#include "core/ops/collection_ops.h"
#include "services/artwork.h"
#include "services/credential_store.h"
#include "ui/backlog/backlog_game_dialog.h"
#include "ui/backlog/backlog_hub.h"
#include "ui/backlog/backlog_screen.h"
#include "ui/backlog/book_add_dialog.h"
#include "ui/backlog/book_edit_dialog.h"
#include "ui/backlog/books_screen.h"
#include "ui/backlog/poster_grid.h"
#include "ui/kit/theme.h"
#include "ui/shots.h"

#include <QDir>
#include <QTest>

using namespace vexo;
using test::waitFor;

namespace {
// Makes a cover picture and returns its path, which goes straight into a game's or book's picture
// field.
QString picture(const QString &name, QColor a, QColor b) { return test::posterArt(name, a, b, QSize(400, 640), 60); }
} // namespace

// Prepares a store with entries that strain the layout and takes the pictures. Nothing is
// compared: the test fails only when a screen does not load in time or a helper reports an error.
class BacklogShots : public test::ShotsTest {
protected:
    void SetUp() override
    {
        ShotsTest::SetUp();
        // A skip in the base's SetUp only leaves that function, so this one goes on and has to
        // ask.
        if (!IsSkipped())
            CredentialStore::setInstance(std::make_shared<MemoryCredentialStore>());
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown for a skipped test too, and setting no instance does no harm
        // then.
        CredentialStore::setInstance(nullptr);
        ShotsTest::TearDown();
    }
    // The entries cover what can look wrong: a name too long for its tile, games with and without
    // art, all seven statuses used here, a book without author or pages, and one with two formats.
    void seed()
    {
        const struct {
            const char *name, *status;
            int score;
            const char *year;
            bool art;
        } games[] = {
            {"Hollow Knight", "Finished", 5, "2023", true},
            {"Elden Ring", "In Progress", 4, "", false},
            {"Stardew Valley", "Endless", 3, "", true},
            {"A game whose name is far too long to fit on any tile of the grid at all", "Backlog", 0, "", false},
            {"Disco Elysium", "On Hold", 0, "", false},
            {"Anthem", "Abandoned", 1, "", false},
            {"Hades II", "Wishlist", 0, "", true},
        };
        const QColor palette[] = {QColor(0xFF2B1055), QColor(0xFF7597DE), QColor(0xFF134E5E), QColor(0xFF71B280)};
        // Counts on through games and books and also past entries without art, so it picks colours
        // by position. Hollow Knight at 0 gets colours 0 and 1. Dune comes after seven games, at
        // 7, and gets 7 % 4 = 3 and 9 % 4 = 1.
        int i = 0;
        for (const auto &s : games) {
            BacklogGame g;
            g.name = QString::fromUtf8(s.name);
            g.status = QString::fromUtf8(s.status);
            g.score = s.score;
            g.lastFinished = QString::fromUtf8(s.year);
            g.platform = QStringLiteral("PC");
            // Without art the path stays empty, which shows how a tile looks with no cover.
            if (s.art)
                g.imagePath = picture(g.name, palette[i % 4], palette[(i + 1) % 4]);
            blockOn(ops::saveBacklogGame(store(), g));
            ++i;
        }
        const struct {
            const char *title, *author, *status;
            int pages, read, rating;
            QSet<QString> forms;
            bool art;
        } books[] = {
            {"Dune", "Frank Herbert", "Reading", 612, 250, 0, {QStringLiteral("physical")}, true},
            {"The Left Hand of Darkness",
             "Ursula K. Le Guin",
             "Finished",
             304,
             304,
             9,
             {QStringLiteral("digital"), QStringLiteral("audio")},
             false},
            {"A Very Long Title About The History Of Everything That Ever Happened Anywhere",
             "",
             "To Read",
             0,
             0,
             0,
             {},
             false},
            {"Piranesi", "Susanna Clarke", "To Read", 272, 0, 0, {QStringLiteral("physical")}, true},
            {"Gone", "", "Dropped", 0, 0, 0, {}, false},
        };
        for (const auto &s : books) {
            Book b;
            b.title = QString::fromUtf8(s.title);
            b.author = QString::fromUtf8(s.author);
            b.status = QString::fromUtf8(s.status);
            b.pages = s.pages;
            b.pagesRead = s.read;
            b.rating = s.rating;
            b.formats = s.forms;
            if (s.art)
                b.coverPath = picture(b.title, palette[i % 4], palette[(i + 2) % 4]);
            blockOn(ops::saveBook(store(), b));
            ++i;
        }
    }
    // Fixes the last argument for all pictures here. The base has to be named, because this method
    // hides its shoot().
    void shoot(QWidget *w, const QString &name) { ShotsTest::shoot(w, name, 80); }
};

TEST_F(BacklogShots, ShelvesPalettesNarrowAndDialogs)
{
    {
        // The empty shelves are taken before seed(), since all hubs here share one store. The
        // block ends this hub's life before the entries arrive.
        BacklogHub empty;
        empty.resize(1100, 700);
        empty.show();
        ASSERT_TRUE(waitFor([&] {
            return empty.settingsRead() && empty.findChild<BacklogScreen *>(QStringLiteral("gamesShelf"))->loaded();
        }));
        shoot(&empty, QStringLiteral("backlog_games_empty"));
        empty.chooseTab(QStringLiteral("books"));
        // A shelf starts loading when it is first shown, so books needs a wait of its own after
        // the switch.
        ASSERT_TRUE(waitFor([&] { return empty.findChild<BooksScreen *>(QStringLiteral("booksShelf"))->loaded(); }));
        shoot(&empty, QStringLiteral("backlog_books_empty"));
        // The tab is kept as a setting, and the next hub waits for a loaded games shelf. Left on
        // books, it would open there and the wait could run out.
        empty.chooseTab(QStringLiteral("games"));
    }
    seed();
    for (bool light : {false, true}) {
        switchPalette(light);
        const QString pal = light ? QStringLiteral("light") : QStringLiteral("dark");
        // A new hub for each palette, made after the switch, so that it is built in the new
        // colours.
        BacklogHub hub;
        hub.resize(1280, 820);
        hub.show();
        ASSERT_TRUE(waitFor([&] {
            return hub.settingsRead() && hub.findChild<BacklogScreen *>(QStringLiteral("gamesShelf"))->loaded();
        }));
        // Shows one tile in its hover state without a real mouse; -1 below takes the hover away
        // again.
        hub.findChild<BacklogScreen *>(QStringLiteral("gamesShelf"))->grid()->setHoverRow(1, true);
        shoot(&hub, QStringLiteral("backlog_games_s_%1").arg(pal));
        hub.chooseSize(QStringLiteral("l"));
        hub.findChild<BacklogScreen *>(QStringLiteral("gamesShelf"))->grid()->setHoverRow(-1, true);
        shoot(&hub, QStringLiteral("backlog_games_l_%1").arg(pal));
        // The size is kept as a setting too. Without going back to s, the light round's picture
        // named "s" would show large tiles.
        hub.chooseSize(QStringLiteral("s"));
        hub.chooseTab(QStringLiteral("books"));
        ASSERT_TRUE(waitFor([&] { return hub.findChild<BooksScreen *>(QStringLiteral("booksShelf"))->loaded(); }));
        shoot(&hub, QStringLiteral("backlog_books_%1").arg(pal));
        hub.chooseTab(QStringLiteral("media"));
        // No films are seeded, so this is the media shelf without entries.
        shoot(&hub, QStringLiteral("backlog_media_%1").arg(pal));
        hub.chooseTab(QStringLiteral("games"));

        // first() needs a game in the store, which seed() has put there.
        auto *game = new BacklogGameDialog(&hub, blockOn(ops::backlog(store())).first());
        // open() returns at once, so the picture can be taken while the dialog is up; exec() would
        // wait for someone to close it.
        game->open();
        shoot(game, QStringLiteral("backlog_game_dialog_%1").arg(pal));
        game->reject();
        // Deleted here rather than with the hub, so that it is gone before the next dialog is
        // photographed.
        delete game;
        auto *edit = new BookEditDialog(&hub, blockOn(ops::books(store())).first());
        edit->open();
        shoot(edit, QStringLiteral("backlog_book_edit_%1").arg(pal));
        edit->reject();
        delete edit;
        auto *add = new BookAddDialog(&hub);
        add->open();
        shoot(add, QStringLiteral("backlog_book_add_%1").arg(pal));
        add->reject();
        delete add;
    }
    // The loop ends in light. Going back to dark sets the palette for the narrow pictures.
    switchPalette(false);
    BacklogHub narrow;
    // 420 is well inside the narrow layout, so these show the short tab picker and no size picker.
    narrow.resize(420, 780);
    narrow.show();
    ASSERT_TRUE(waitFor([&] {
        return narrow.settingsRead() && narrow.findChild<BacklogScreen *>(QStringLiteral("gamesShelf"))->loaded();
    }));
    shoot(&narrow, QStringLiteral("backlog_games_narrow"));
    narrow.chooseTab(QStringLiteral("books"));
    ASSERT_TRUE(waitFor([&] { return narrow.findChild<BooksScreen *>(QStringLiteral("booksShelf"))->loaded(); }));
    shoot(&narrow, QStringLiteral("backlog_books_narrow"));
    narrow.chooseTab(QStringLiteral("games"));
}

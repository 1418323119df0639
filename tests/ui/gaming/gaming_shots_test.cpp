// Pictures of the game library for a person to look at: the grid in both palettes, wide and
// narrow, a hovered tile, the empty library and the dialogs. Written only when VEXO_SHOTS_DIR
// names a folder.
#include "core/app_db.h"
#include "core/ops/launcher_ops.h"
#include "services/artwork.h"
#include "services/credential_store.h"
#include "ui/gaming/game_edit_dialog.h"
#include "ui/gaming/game_grid.h"
#include "ui/gaming/game_import_dialog.h"
#include "ui/gaming/gaming_screen.h"
#include "ui/gaming/scan_dirs_dialog.h"
#include "ui/kit/theme.h"
#include "ui/shots.h"
#include "ui/widgets/art_picker_dialog.h"

#include <QDir>
#include <QTest>

using namespace vexo;
using test::waitFor;

namespace {
// Each cover is 600 by 900, two wide to three high, so the seeded pictures differ only in their
// title and their two colours.
QString cover(const QString &name, QColor a, QColor b) { return test::posterArt(name, a, b, QSize(600, 900), 90); }
} // namespace

// Keeps passwords and keys in memory while a screen runs, and offers seed() for a filled library.
// The store starts empty, which the first picture relies on.
class GamingShots : public test::ShotsTest {
protected:
    void SetUp() override
    {
        ShotsTest::SetUp();
        // A skip in the base SetUp only returns from that function, so this body still runs and
        // has to ask before it puts in a store.
        if (!IsSkipped())
            CredentialStore::setInstance(std::make_shared<MemoryCredentialStore>());
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown after a skipped SetUp too, so this line is also reached when no
        // store was put in.
        CredentialStore::setInstance(nullptr);
        ShotsTest::TearDown();
    }
    void seed()
    {
        struct Seed {
            const char *name, *source;
            bool art;
            quint32 color;
        };
        // The rows cover the awkward tiles: five sources, three games with art and five without, a
        // name too long for a tile and an empty name.
        const Seed seeds[] = {
            {"Hollow Knight", "steam", true, 0xFF9D4EDD},
            {"Celeste", "epic", true, 0xFF4EA7E7},
            {"Forza Horizon 5", "xbox", false, 0xFFFF9F43},
            {"A game whose name is far too long to fit on any tile of the grid at all", "folder", false, 0xFF2ECC71},
            {"Doom", "manual", false, 0xFFE74C3C},
            {"", "manual", false, 0xFF9D4EDD},
            {"Stardew Valley", "steam", true, 0xFF1ABC9C},
            {"Outer Wilds", "steam", false, 0xFFF1C40F},
        };
        const QColor palette[] = {QColor(0xFF2B1055), QColor(0xFF7597DE), QColor(0xFF134E5E), QColor(0xFF71B280)};
        int i = 0;
        for (const Seed &s : seeds) {
            Launcher l;
            l.name = QString::fromUtf8(s.name);
            l.source = QString::fromLatin1(s.source);
            l.appId = QString::number(100 + i);
            l.target = QStringLiteral("steam://rungameid/%1").arg(100 + i);
            l.colorValue = s.color;
            // Neighbouring colours, wrapping round: row 0 takes colours 0 and 1, row 6 takes 2 and
            // 3. Rows without art keep the default imagePath.
            if (s.art)
                l.imagePath = cover(l.name, palette[i % 4], palette[(i + 1) % 4]);
            // Waits for each write, so all eight rows are stored before a screen loads them.
            blockOn(ops::saveLauncher(store(), l));
            ++i;
        }
    }
};

TEST_F(GamingShots, GridPalettesNarrowAndDialogs)
{
    {
        // Has to come before seed(), and its block destroys the screen before any row is written.
        GamingScreen empty;
        empty.resize(1100, 700);
        empty.show();
        ASSERT_TRUE(waitFor([&] { return empty.loaded(); }));
        shoot(&empty, QStringLiteral("gaming_empty_dark"));
    }
    seed();
    for (bool light : {false, true}) {
        switchPalette(light);
        const QString pal = light ? QStringLiteral("light") : QStringLiteral("dark");
        GamingScreen screen;
        screen.resize(1280, 820);
        screen.show();
        ASSERT_TRUE(waitFor([&] { return screen.loaded(); }));
        QTest::qWait(50);
        // Row 3 is the fourth tile; the -1 further down takes the hover off again before the large
        // tiles are pictured.
        screen.grid()->setHoverRow(3, true);
        shoot(&screen, QStringLiteral("gaming_grid_s_%1").arg(pal));
        screen.chooseSize(QStringLiteral("l"));
        screen.grid()->setHoverRow(-1, true);
        shoot(&screen, QStringLiteral("gaming_grid_l_%1").arg(pal));
        // The next pass takes its "_s_" picture without choosing a size first, so the size goes
        // back here.
        screen.chooseSize(QStringLiteral("s"));

        // Three names are already in the seeded library and one is new. Hollow Knight has another
        // id here than its seeded 100, so only the name agrees.
        QList<ScannedGame> found = {
            {QStringLiteral("Hollow Knight"), QStringLiteral("367520"), QStringLiteral("steam"), QString(), false},
            {QStringLiteral("Celeste"), QStringLiteral("Salt"), QStringLiteral("epic"), QString(), true},
            {QStringLiteral("Forza Horizon 5"), QStringLiteral("F!A"), QStringLiteral("xbox"), QString(), true},
            {QStringLiteral("Some Folder Game With A Really Long Name That Needs Cutting Short"), QStringLiteral("/g"),
             QStringLiteral("folder"), QString(), true},
        };
        // open() returns at once where exec() would block, so the picture can be taken. Each
        // dialog is deleted before the next one opens over the same screen.
        auto *imp = new GameImportDialog(&screen, found);
        imp->open();
        shoot(imp, QStringLiteral("gaming_import_%1").arg(pal));
        imp->reject();
        delete imp;

        auto *edit = new GameEditDialog(&screen, blockOn(ops::launchers(store())).first());
        edit->open();
        shoot(edit, QStringLiteral("gaming_edit_%1").arg(pal));
        edit->reject();
        delete edit;

        auto *dirs = new ScanDirsDialog(
            &screen, {QStringLiteral("/home/me/Games"), QStringLiteral("/media/external/a/very/long/path/to/some/"
                                                                       "folder/of/emulated/games/that/goes/on")});
        dirs->open();
        shoot(dirs, QStringLiteral("gaming_dirs_%1").arg(pal));
        dirs->reject();
        delete dirs;

        auto *pick = new ArtPickerDialog(&screen, QStringLiteral("Hollow Knight"));
        pick->open();
        // The result is not asserted: if the search outlasts the wait, the picture shows the
        // dialog still searching.
        waitFor([&] { return !pick->searching(); });
        shoot(pick, QStringLiteral("gaming_picker_%1").arg(pal));
        pick->reject();
        delete pick;
    }
    // The loop ends on the light palette, and the last picture is a dark one.
    switchPalette(false);
    GamingScreen narrow;
    narrow.resize(420, 760);
    narrow.show();
    ASSERT_TRUE(waitFor([&] { return narrow.loaded(); }));
    shoot(&narrow, QStringLiteral("gaming_narrow_dark"));
}

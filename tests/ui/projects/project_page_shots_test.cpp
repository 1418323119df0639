// Pictures of the project page for a person to look at: wide and narrow, both palettes, with the
// board, the build dialog and the full-screen board. Written only when VEXO_SHOTS_DIR names a
// folder.
#include "core/app_db.h"
#include "core/ops/note_ops.h"
#include "core/ops/project_ops.h"
#include "core/ops/reminder_ops.h"
#include "core/ops/todo_ops.h"
#include "core/settings/projects_settings.h"
#include "services/error_log.h"
#include "services/store_stats.h"
#include "ui/kit/theme.h"
#include "ui/projects/build_dialog.h"
#include "ui/projects/kanban_full_dialog.h"
#include "ui/projects/project_detail.h"
#include "ui/shots.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QScrollArea>
#include <QTest>

using namespace vexo;
using test::waitFor;

// Draws the project page into picture files, with no check on how the pictures look. seed() saves
// one project with builds, to-dos, notes, reminders and store figures, and returns it with its id
// for the page to open. The first test then takes one page per palette through its list, its
// board, a narrow window and its dialogs; the second draws a project that has nothing in it. A
// page loads after setProject returns, so each test waits for it before the first picture.
class ProjectPageShots : public test::ShotsTest {
protected:
    Project seed()
    {
        // The images below are saved into this folder, and QImage::save does not create a missing
        // one.
        QDir().mkpath(dataDir());
        Project p;
        p.name = QStringLiteral("Starfall: a roguelike about falling through a collapsing galaxy");
        p.tagline = QStringLiteral("One planet at a time, for as long as the ship holds together.");
        p.category = QStringLiteral("game");
        p.platform = QStringLiteral("PC \u00B7 Android \u00B7 iOS");
        p.status = ProjectStatus::live;
        p.runType = RunType::windowsExe;
        p.colorValue = 0xFFE4572E;
        p.playUrl = QStringLiteral("https://play.example/starfall");
        p.appStoreUrl = QStringLiteral("https://apps.example/starfall");
        p.repoUrl = QStringLiteral("https://git.example/starfall");
        p.websiteUrl = QStringLiteral("https://starfall.example");
        p.localPath = QStringLiteral("/tmp");
        // The project is saved before the rest because its id goes into the records and the
        // settings key that follow.
        p.id = blockOn(ops::saveProject(store(), p));
        StoreStatsData s;
        s.pr = 4.6;
        s.pc = 1284;
        s.ir = 4.4;
        s.at = Clock::current();
        // The figures are stored as JSON under the project's own key, so the page can have them by
        // the time the test waits for stats().
        test::storeText(projects::kStoreStats(*p.id), s.toJson());

        AppBuild dev, rel;
        dev.projectId = rel.projectId = *p.id;
        dev.version = QStringLiteral("1.5.0");
        dev.buildNumber = 31;
        dev.platform = QStringLiteral("Android \u00B7 iOS \u00B7 Steam");
        // Four entries are more than the card's preview of two lines, so the "more" text appears
        // as well.
        dev.changelog = QStringLiteral("New nebula biome\nController remapping\nFaster loads\nFix save corruption");
        rel.version = QStringLiteral("1.4.2");
        rel.released = true;
        rel.releasedAt = Clock::current().addDays(-12);
        rel.changelog = QStringLiteral("Crash fix on launch");
        rel.id = blockOn(ops::saveBuild(store(), rel));
        // The id is kept because one of the to-dos below is tied to this build.
        dev.id = blockOn(ops::saveBuild(store(), dev));
        const char *titles[] = {"Balance the third boss so it does not one-shot new players", "Write the patch notes",
                                "Record the trailer voice-over", "Port shaders to Vulkan", "Steam achievements"};
        int i = 0;
        for (const char *t : titles) {
            Todo todo;
            todo.title = QString::fromUtf8(t);
            todo.projectId = p.id;
            // Even positions go to the backlog and odd ones to progress, so the five titles split
            // three to two and neither column is empty.
            todo.boardCol = i % 2 ? QStringLiteral("progress") : QStringLiteral("backlog");
            // One to-do each gets a build, a due date in the past and a high priority, so each
            // mark can be seen on its own beside plain cards.
            if (i == 1)
                todo.buildId = dev.id;
            if (i == 2)
                todo.dueAt = Clock::current().addDays(-1);
            if (i == 3)
                todo.priority = TodoPriority::high;
            blockOn(ops::saveTodo(store(), todo));
            ++i;
        }
        Todo done;
        done.title = QStringLiteral("Ship the demo");
        done.projectId = p.id;
        // A completion time puts this one among the done to-dos, which the loop above leaves
        // empty.
        done.completedAt = Clock::current().addDays(-2);
        blockOn(ops::saveTodo(store(), done));
        QStringList images;
        for (const QColor c : {QColor(0xFF2D9CDB), QColor(0xFFE4572E), QColor(0xFF27AE60)}) {
            QImage img(320, 200, QImage::Format_ARGB32);
            img.fill(c);
            // name() gives "#2d9cdb" for the first colour. Dropping the first character keeps the
            // hash sign out of the file name, and different colours give different files.
            const QString path = QDir(dataDir()).filePath(QStringLiteral("shot_%1.png").arg(c.name().mid(1)));
            img.save(path);
            images << path;
        }
        Note a, b;
        a.text = QStringLiteral("Level ideas\nA moon that orbits the player instead of the planet. Gravity flips "
                                "every 30 seconds. Asteroids that remember where you were hit last time, and so on "
                                "for a very long paragraph that must be cut after four lines of text in the card.");
        a.projectId = p.id;
        a.pinned = true;
        a.images = images;
        // The first line is empty, so this card has to fall back to the title "Note".
        b.text = QStringLiteral("\nStarts with a line break");
        b.projectId = p.id;
        a.id = blockOn(ops::saveNote(store(), a));
        b.id = blockOn(ops::saveNote(store(), b));
        for (int r = 0; r < 4; ++r) {
            Reminder rem;
            rem.title = QStringLiteral("Submit build to review %1").arg(r + 1);
            rem.projectId = p.id;
            // The reminders lie one to four days ahead, so none of them is due while the pictures
            // are taken.
            rem.remindAt = Clock::current().addDays(r + 1);
            blockOn(ops::saveReminder(store(), rem));
        }
        return p;
    }
};

TEST_F(ProjectPageShots, WideNarrowPalettesBoardAndDialogs)
{
    const Project p = seed();
    for (bool light : {false, true}) {
        // The palette is switched before the page is built, so the page starts out in the right
        // colours.
        switchPalette(light);
        const QString pal = light ? QStringLiteral("light") : QStringLiteral("dark");
        ProjectDetail page;
        page.resize(1280, 900);
        page.setProject(p);
        page.show();
        // The lists and the store figures are waited for separately. A picture taken after the
        // first alone could lack the rating chips.
        ASSERT_TRUE(waitFor([&] { return page.loaded() && page.stats().has_value(); }));
        shoot(&page, QStringLiteral("page_wide_list_%1").arg(pal));
        runLogged(page.setKanban(true));
        shoot(&page, QStringLiteral("page_wide_board_%1").arg(pal));
        // The list comes back before the window is made narrow, so the narrow pictures do not show
        // the board.
        runLogged(page.setKanban(false));
        page.resize(420, 900);
        // A short run of the event loop lets the new width reach the layout before the picture is
        // taken.
        QTest::qWait(30);
        shoot(&page, QStringLiteral("page_narrow_%1").arg(pal));
        // The page is 900 high, so a point 1400 down lies below the first screen and the area has
        // to scroll to reach it.
        page.findChild<QScrollArea *>(QStringLiteral("detailScroll"))->ensureVisible(0, 1400);
        shoot(&page, QStringLiteral("page_narrow_lower_%1").arg(pal));
        if (!light) {
            runLogged(page.openKanbanFull());
            // The call may return before the dialog is there, so the pointer is polled before it
            // is used.
            ASSERT_TRUE(waitFor([&] { return page.fullBoard() != nullptr; }));
            shoot(page.fullBoard(), QStringLiteral("page_full_board_%1").arg(pal));
            page.fullBoard()->reject();
            // The dialog gets time to close before the page is resized and used again.
            QTest::qWait(30);
        }
        page.resize(1280, 900);
        // The snapshot is filled by the load waited for above, and seed() saved two builds, so the
        // first index exists.
        runLogged(page.editBuild(page.snapshot().builds[0]));
        BuildDialog *dlg = nullptr;
        ASSERT_TRUE(waitFor([&] { return (dlg = page.findChild<BuildDialog *>()) != nullptr; }));
        shoot(dlg, QStringLiteral("page_build_dialog_%1").arg(pal));
        dlg->reject();
        QTest::qWait(30);
    }
}

TEST_F(ProjectPageShots, EmptyProject)
{
    Project p;
    p.name = QStringLiteral("Empty");
    p.id = blockOn(ops::saveProject(store(), p));
    ProjectDetail page;
    page.resize(1100, 760);
    page.setProject(p);
    page.show();
    // No store figures were saved for this project, so waiting for stats() as in the test above
    // could run out of time.
    ASSERT_TRUE(waitFor([&] { return page.loaded(); }));
    // The palette is not switched in this test, so the name relies on dark being in force when it
    // starts.
    shoot(&page, QStringLiteral("page_empty_dark"));
}

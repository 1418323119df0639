// Pictures of the projects section for a person to look at: the three card styles and the
// editor in both palettes, the narrow layout and the empty grid. Written only when
// VEXO_SHOTS_DIR names a folder.
#include "core/app_db.h"
#include "core/ops/project_ops.h"
#include "core/ops/todo_ops.h"
#include "ui/kit/theme.h"
#include "ui/projects/project_editor.h"
#include "ui/projects/projects_screen.h"
#include "ui/shots.h"

#include <QDir>
#include <QImage>
#include <QTest>

using namespace vexo;
using test::waitFor;

class ProjectsShots : public test::ShotsTest {
protected:
    // Fills the store with rows that strain the layout: several separators in one platform text,
    // no tagline, a name and tagline far too long, no name at all, and a category outside the
    // usual ones. The to-do counts include 0, 1 and more, which read differently.
    void seed()
    {
        // A plain coloured square is enough for a picture, and it is written to the icon folder
        // before any project refers to it.
        QImage icon(96, 96, QImage::Format_ARGB32);
        icon.fill(QColor(0xFF2D9CDB));
        const QString iconPath = QDir(AppDb::subDir(QStringLiteral("icons"))).filePath(QStringLiteral("rocket.png"));
        icon.save(iconPath);
        struct Seed {
            const char *name, *tagline, *category, *platform;
            ProjectStatus status;
            RunType run;
            quint32 color;
            int todos;
        };
        const Seed seeds[] = {
            {"Starfall", "A roguelike about falling through a collapsing galaxy, one planet at a time.", "game",
             "PC, Mac / Linux | Web \u00B7 Steam", ProjectStatus::live, RunType::windowsExe, 0xFFE4572E, 3},
            {"Pocket Ledger", "Budgets on the go", "app", "Android \u00B7 iOS", ProjectStatus::review,
             RunType::flutterMobile, 0xFF2D9CDB, 1},
            {"Build Bot", "", "tool", "Web", ProjectStatus::dev, RunType::webServer, 0xFF27AE60, 0},
            {"A project whose name is far too long to fit on any card at all",
             "Long tagline that goes on and on "
             "and on, more than two lines would hold on the widest card of the grid, so it must be cut.",
             "third_party", "Windows", ProjectStatus::paused, RunType::none, 0xFFF2C94C, 12},
            {"", "No name", "hardware", "", ProjectStatus::dev, RunType::none, 0xFF9D4EDD, 0},
        };
        int i = 0;
        for (const Seed &s : seeds) {
            Project p;
            p.name = QString::fromUtf8(s.name);
            p.tagline = QString::fromUtf8(s.tagline);
            p.category = QString::fromLatin1(s.category);
            p.platform = QString::fromUtf8(s.platform);
            p.status = s.status;
            p.runType = s.run;
            p.colorValue = s.color;
            // The counter goes up here, so the checks below see it one ahead: the first project is
            // stored with order 0 and then meets i == 1, the second has order 1 and meets i == 2.
            p.sortOrder = i++;
            p.repoUrl = QStringLiteral("https://example.org/repo");
            if (i == 1) {
                // The first project gets every link and both folders, so its page and card have as
                // many buttons to place as possible.
                p.playUrl = p.appStoreUrl = p.storeUrl = p.websiteUrl = p.discordUrl = p.repoUrl;
                p.brandPath = p.localPath = QStringLiteral("/tmp");
            }
            // One project alone has an icon, so pictures show it next to projects without one.
            if (i == 2)
                p.iconPath = iconPath;
            p.id = blockOn(ops::saveProject(store(), p));
            for (int t = 0; t < s.todos; ++t) {
                Todo todo;
                todo.title = QStringLiteral("t");
                todo.projectId = p.id;
                blockOn(ops::saveTodo(store(), todo));
            }
        }
    }
    // Fixes the third argument of the base version for this section. It also hides that version,
    // so calls in this class need just the widget and the name.
    void shoot(QWidget *w, const QString &name) { ShotsTest::shoot(w, name, 30); }
};

TEST_F(ProjectsShots, StylesPalettesEditorAndNarrow)
{
    // Seeded once, outside the loop, so both palettes show the same projects.
    seed();
    for (bool light : {false, true}) {
        // Switched before the screen is built, so its widgets are created under the new palette.
        switchPalette(light);
        const QString pal = light ? QStringLiteral("light") : QStringLiteral("dark");
        ProjectsScreen screen;
        screen.resize(1280, 820);
        screen.show();
        ASSERT_TRUE(waitFor([&] { return screen.loaded(); }));
        for (CardStyle s : {CardStyle::squared, CardStyle::card, CardStyle::spotlight}) {
            screen.chooseStyle(s);
            shoot(&screen, QStringLiteral("projects_%1_%2").arg(cardStyleName(s), pal));
        }
        // No seeded project has this category, which empties the grid without deleting anything.
        screen.setCategoryFilter(QStringLiteral("nothing"));
        shoot(&screen, QStringLiteral("projects_empty_%1").arg(pal));
        // Cleared again before a project is selected, so the later pictures start from the full
        // list.
        screen.setCategoryFilter(std::nullopt);
        screen.select(blockOn(ops::projects(store()))[0].id);
        shoot(&screen, QStringLiteral("projects_detail_%1").arg(pal));
        screen.select(std::nullopt);

        // The second project is the one with an icon. The editor is a child of the screen but is
        // deleted by hand, so that none is left over it in the next round.
        auto *editor = new ProjectEditor(blockOn(ops::projects(store()))[1], screen.snapshot().categories, &screen);
        // This run type has a target field and a help line, so the picture includes them. The
        // change is dropped by reject() and stays out of the store.
        editor->setRunType(RunType::webServer);
        editor->open();
        shoot(editor, QStringLiteral("projects_editor_%1").arg(pal));
        editor->reject();
        delete editor;
    }
    // The loop ends in the light palette, so this goes back to the dark one that the picture's
    // name promises.
    switchPalette(false);
    ProjectsScreen narrow;
    narrow.resize(420, 760);
    narrow.show();
    ASSERT_TRUE(waitFor([&] { return narrow.loaded(); }));
    shoot(&narrow, QStringLiteral("projects_narrow_dark"));
}

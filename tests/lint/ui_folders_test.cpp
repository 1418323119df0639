// The folders of src/ui and which of them each may include, so that a change to a section never
// reaches into another and the shared pieces never depend on what uses them. The frame (start-up
// and the main window) sits on the shell, the shell and the screen factory on the sections, the
// sections on the shared folders, and the kit at the bottom includes nothing else of src/ui.
#include "support/case_name.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

const QStringList kSections{
    QStringLiteral("assistant"), QStringLiteral("backlog"),       QStringLiteral("cooking"),
    QStringLiteral("dashboard"), QStringLiteral("events"),        QStringLiteral("finances"),
    QStringLiteral("focus"),     QStringLiteral("gaming"),        QStringLiteral("goals"),
    QStringLiteral("habits"),    QStringLiteral("inventory"),     QStringLiteral("journal"),
    QStringLiteral("meetings"),  QStringLiteral("projects"),      QStringLiteral("reviews"),
    QStringLiteral("settings"),  QStringLiteral("subscriptions"), QStringLiteral("workout"),
};

// Shared by the sections: the small controls (kit), the composite views (widgets), the record
// editors, the document editors (office), the reminder rows and their editor, and the web view
// module's interface.
const QStringList kShared{QStringLiteral("kit"),    QStringLiteral("widgets"),   QStringLiteral("editors"),
                          QStringLiteral("office"), QStringLiteral("reminders"), QStringLiteral("webview")};

// Folder -> the other folders it may include.
const QHash<QString, QStringList> &allowedEdges()
{
    static const QHash<QString, QStringList> table = [] {
        QHash<QString, QStringList> t;
        t.insert(QStringLiteral("kit"), {});
        // The composite views sit below the record editors, which build on them: never the other way.
        t.insert(QStringLiteral("widgets"), {QStringLiteral("kit")});
        t.insert(QStringLiteral("editors"), {QStringLiteral("kit"), QStringLiteral("widgets")});
        t.insert(QStringLiteral("office"),
                 {QStringLiteral("kit"), QStringLiteral("widgets"), QStringLiteral("editors")});
        t.insert(QStringLiteral("reminders"),
                 {QStringLiteral("kit"), QStringLiteral("widgets"), QStringLiteral("editors")});
        t.insert(QStringLiteral("webview"), {QStringLiteral("kit")});
        for (const QString &s : kSections)
            t.insert(s, kShared);
        t.insert(QStringLiteral("screens"), kShared + kSections);
        t.insert(QStringLiteral("shell"), kShared + kSections + QStringList{QStringLiteral("screens")});
        t.insert(QStringLiteral("frame"),
                 kShared + kSections + QStringList{QStringLiteral("screens"), QStringLiteral("shell")});
        return t;
    }();
    return table;
}

// Known edges still to go, as "from file -> included file" below src/ui. One that no longer
// occurs fails the check below, so that the entry is removed with it.

// Why `file` (below src/ui) may not include `target` (below src/ui); empty when it may.
QString refusal(const QString &file, const QString &target)
{
    const QString from = file.section(QLatin1Char('/'), 0, 0);
    const QString to = target.section(QLatin1Char('/'), 0, 0);
    if (!file.contains(QLatin1Char('/')))
        return QStringLiteral("a loose file under src/ui: put it in the folder of what it does");
    if (!target.contains(QLatin1Char('/')))
        return QStringLiteral("includes a loose file under src/ui");
    const auto &table = allowedEdges();
    if (!table.contains(from))
        return QStringLiteral("folder '%1' has no row in the table of ui folders").arg(from);
    if (!table.contains(to))
        return QStringLiteral("folder '%1' has no row in the table of ui folders").arg(to);
    if (from == to || table.value(from).contains(to))
        return {};
    return QStringLiteral("'%1' may not include '%2'").arg(from, to);
}

struct EdgeCase {
    const char *name;
    const char *file;
    const char *target;
    bool allowed;
};

class UiFolderEdge : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(UiFolderEdge, Table)
{
    const EdgeCase &c = GetParam();
    const QString why = refusal(QString::fromLatin1(c.file), QString::fromLatin1(c.target));
    EXPECT_EQ(why.isEmpty(), c.allowed) << why.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Lint, UiFolderEdge,
    ::testing::Values(EdgeCase{"kit_into_section", "kit/spinner.cpp", "gaming/game_grid.h", false},
                      EdgeCase{"kit_into_widgets", "kit/theme.cpp", "widgets/filter_chip.h", false},
                      EdgeCase{"kit_into_shell", "kit/screen_binding.cpp", "shell/home_shell.h", false},
                      EdgeCase{"section_into_section", "backlog/book_grid.cpp", "gaming/game_grid.h", false},
                      EdgeCase{"section_into_shell", "settings/section_row.cpp", "shell/nav_drawer.h", false},
                      EdgeCase{"section_into_frame", "settings/settings_platform.cpp", "frame/startup.h", false},
                      EdgeCase{"widgets_into_section", "widgets/dash.cpp", "dashboard/dash_layout.h", false},
                      EdgeCase{"widgets_into_editors", "widgets/todo_tile.cpp", "editors/todo_dialog.h", false},
                      EdgeCase{"editors_into_screens", "editors/x.cpp", "screens/screen_factory.h", false},
                      EdgeCase{"loose_file", "theme.cpp", "kit/icons.h", false},
                      EdgeCase{"unknown_folder", "extras/x.cpp", "kit/icons.h", false},
                      EdgeCase{"section_into_kit", "gaming/game_grid.cpp", "kit/cover_tile.h", true},
                      EdgeCase{"section_into_itself", "backlog/films/films_tile.cpp", "backlog/backlog_grid.h", true},
                      EdgeCase{"widgets_into_kit", "widgets/row_page.cpp", "kit/tint.h", true},
                      EdgeCase{"editors_into_widgets", "editors/todo_dialog.cpp", "widgets/filter_chip.h", true},
                      EdgeCase{"shell_into_section", "shell/search_palette.cpp", "events/event_dialog.h", true},
                      EdgeCase{"frame_into_shell", "frame/shell_factory.cpp", "shell/home_shell.h", true}),
    vexo::test::caseName);

TEST(UiFolders, TreeKeepsTheTable)
{
    static const QRegularExpression include(QStringLiteral(R"re(^\s*#\s*include\s*"ui/([^"]+)")re"),
                                            QRegularExpression::MultilineOption);
    const QDir ui(QDir(QStringLiteral(VEXO_SOURCE_DIR)).filePath(QStringLiteral("ui")));
    QStringList hits;
    QDirIterator it(ui.path(), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString file = ui.relativeFilePath(path);
        if (!file.contains(QLatin1Char('/')))
            hits << QStringLiteral("%1: %2").arg(file, refusal(file, QStringLiteral("kit/x.h")));
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(f.readAll());
        auto m = include.globalMatch(text);
        while (m.hasNext()) {
            const auto hit = m.next();
            const QString target = hit.captured(1);
            const QString why = refusal(file, target);
            if (!why.isEmpty())
                hits << QStringLiteral("%1:%2: %3 (%4)")
                            .arg(file)
                            .arg(text.left(hit.capturedStart()).count(QLatin1Char('\n')) + 1)
                            .arg(target, why);
        }
    }
    EXPECT_TRUE(hits.isEmpty()) << "includes across src/ui folders the table refuses:\n"
                                << hits.join(QLatin1Char('\n')).toStdString();
}

} // namespace

/*
 * Checks which way a launch target takes to the system: as a URL, as a shell location or as a
 * program to start. The fixture installs callbacks through LaunchPlatform that record each
 * request, and the tests then read the three lists in Calls. launchGame gives an empty optional
 * when the launch went through and a message when it failed, so EXPECT_FALSE means success here.
 * The last test puts the real platform back to see a process fail to start.
 */
#include "services/game_launch.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vexo;

namespace {

struct Calls {
    QList<QUrl> urls;
    QList<QPair<QString, QStringList>> processes;
    QStringList shell;
};

} // namespace

class GameLaunch : public ::testing::Test {
protected:
    void SetUp() override { fake(); }
    // The installed callbacks capture this fixture, so they must be gone before it is destroyed; a
    // later launch would write into a dead object.
    void TearDown() override { LaunchPlatform::reset(); }
    void fake(std::optional<QString> processError = std::nullopt, bool withShell = true)
    {
        LaunchPlatform p;
        p.openUrl = [this](const QUrl &u) {
            calls.urls << u;
            return false; // the system's answer is ignored
        };
        p.startDetached = [this, processError](const QString &program, const QStringList &args) {
            calls.processes.append({program, args});
            return processError;
        };
        // Left unset, openShellLocation stands for a system that has no shell locations.
        if (withShell)
            p.openShellLocation = [this](const QString &t) -> std::optional<QString> {
                calls.shell << t;
                return std::nullopt;
            };
        LaunchPlatform::set(p);
    }
    Calls calls;
};

TEST_F(GameLaunch, UrlsGoToTheSystemHandler)
{
    EXPECT_FALSE(launchGame(QStringLiteral("Portal 2"), QStringLiteral("steam://rungameid/620")));
    EXPECT_FALSE(launchGame(QStringLiteral("Site"), QStringLiteral("https://example.org/play")));
    ASSERT_EQ(calls.urls.size(), 2);
    EXPECT_EQ(calls.urls[0], QUrl(QStringLiteral("steam://rungameid/620")));
    EXPECT_TRUE(calls.processes.isEmpty());
    // The first 18 characters are the fixed text and the first letter of the name, which leaves
    // the reason free. value_or turns a missing message into a failed comparison.
    EXPECT_EQ(launchGame(QStringLiteral("Bad"), QStringLiteral("ht tp://x")).value_or(QString()).left(18),
              QStringLiteral("Could not launch B"));
}

TEST_F(GameLaunch, ProgramsStartDetachedWithoutArgumentsOrShell)
{
    const QString target = QStringLiteral("/games/Hades/Hades.x86_64 --windowed; rm -rf ~");
    EXPECT_FALSE(launchGame(QStringLiteral("Hades"), target));
    ASSERT_EQ(calls.processes.size(), 1);
    EXPECT_EQ(calls.processes[0].first, target) << "the whole text is the program, never split or run by a shell";
    EXPECT_TRUE(calls.processes[0].second.isEmpty());

    // "Shell:" with a capital S is no shell location.
    fake(QStringLiteral("execv: No such file or directory"));
    // The second fake() swaps the callbacks but does not clear calls, so the Hades process is
    // still recorded. The process error follows the name and a colon.
    EXPECT_EQ(launchGame(QStringLiteral("Halo"), QStringLiteral("Shell:AppsFolder\\Halo")),
              QStringLiteral("Could not launch Halo: execv: No such file or directory"));
    EXPECT_TRUE(calls.shell.isEmpty());
}

TEST_F(GameLaunch, ShellLocationsNeverReachTheUrlHandler)
{
    const QString target = QStringLiteral("shell:AppsFolder\\Microsoft.Halo_8wekyb3d8bbwe!App");
    EXPECT_FALSE(launchGame(QStringLiteral("Halo"), target));
    EXPECT_EQ(calls.shell, QStringList{target});
    EXPECT_TRUE(calls.urls.isEmpty());
    EXPECT_TRUE(calls.processes.isEmpty());
}

#ifndef Q_OS_WIN
TEST_F(GameLaunch, SystemLayerRefusesShellLocationsAndReportsMissingPrograms)
{
    fake(std::nullopt, /*withShell*/ false);
    EXPECT_EQ(launchGame(QStringLiteral("Halo"), QStringLiteral("shell:AppsFolder\\Halo")),
              QStringLiteral("Could not launch Halo: shell: locations open only on Windows"));

    LaunchPlatform::reset();
    QTemporaryDir dir;
    // A path in a new temporary folder cannot exist, so the real start has to fail. The reason is
    // worded by the system, so only its presence is checked.
    const auto msg = launchGame(QStringLiteral("Ghost"), dir.filePath(QStringLiteral("missing-game")));
    ASSERT_TRUE(msg);
    EXPECT_TRUE(msg->startsWith(QStringLiteral("Could not launch Ghost: "))) << msg->toStdString();
    EXPECT_GT(msg->size(), QStringLiteral("Could not launch Ghost: ").size());
}
#endif

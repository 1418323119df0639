/*
 * Exercises the project runner against a fake platform, so that scripts, command lines and
 * messages are checked while no program starts. The Runner fixture installs FakeSystem's callbacks
 * as the process-wide RunnerPlatform; a test then calls runProject, reads the recorded calls from
 * sys and reads the written scripts back from sys.temp. Replies are steered through sys.answer,
 * startError, env and onPath, which have to be set before the run they are meant for. The
 * RunnerScripts tests call the text builders directly and need no platform.
 */
#include "core/settings/projects_settings.h"
#include "services/project_runner.h"
#include "support/case_name.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>

using namespace vexo;

namespace {

struct Start {
    QString program;
    QStringList args;
    QString workDir;
    QString logFile;
};
struct ToolRun {
    QString program;
    QStringList args;
    int timeoutMs;
};

// Records every system call the runner makes; nothing real is started or opened.
class FakeSystem {
public:
    QList<Start> starts;
    QList<ToolRun> runs;
    QList<QUrl> opened;
    // Delayed callbacks with their wait in milliseconds. They are only held here: a test runs one
    // by hand, so no test waits in real time.
    QList<std::pair<int, std::function<void()>>> later;
    QHash<QString, QString> env;
    // Program name to full path. A name that is absent gives an empty string, which the runner
    // takes as not installed.
    QHash<QString, QString> onPath;
    // Answers a tool run; none stands for a tool that could not start or hung past its time-out.
    std::function<std::optional<ProcessOutput>(const QString &, const QStringList &)> answer =
        [](const QString &, const QStringList &) { return std::optional<ProcessOutput>(ProcessOutput{}); };
    // The reply to every detached start: none means it started, a text is the reason the runner
    // puts after "Run failed: ".
    std::optional<QString> startError;
    QString temp;

    // The callbacks capture this object, so it must outlive the installed platform. Calling it
    // again in the middle of a test switches between Windows and the other systems and keeps the
    // recorded calls, the replies and the temporary folder.
    void install(bool windows)
    {
        RunnerPlatform p;
        p.windows = windows;
        p.runProcess = [this](QString program, QStringList args, int timeoutMs) {
            // The call is noted before the answer is asked for, so a tool that hangs or cannot
            // start still counts as a run.
            runs << ToolRun{program, args, timeoutMs};
            return ready(answer(program, args));
        };
        p.startDetached = [this](const QString &program, const QStringList &args, const QString &dir,
                                 const QString &log) {
            // A start that is going to fail is recorded too: starts counts attempts, not
            // successes.
            starts << Start{program, args, dir, log};
            return startError;
        };
        p.openUrl = [this](const QUrl &u) {
            opened << u;
            return true;
        };
        p.later = [this](int ms, std::function<void()> fn) { later << std::make_pair(ms, std::move(fn)); };
        p.tempDir = [this] { return temp; };
        p.env = [this](const QString &n) { return env.value(n); };
        p.findExecutable = [this](const QString &n) { return onPath.value(n); };
        RunnerPlatform::set(std::move(p));
    }

private:
    // Wraps a finished value in a task, because runProcess has to hand back something that can be
    // awaited. The parameter is taken by value so that the coroutine owns it.
    static QCoro::Task<std::optional<ProcessOutput>> ready(std::optional<ProcessOutput> out) { co_return out; }
};

ProcessOutput printed(const char *out, int code = 0)
{
    ProcessOutput o;
    o.out = out;
    o.exitCode = code;
    return o;
}

// An unreadable file gives a marker text with its path instead of an empty string, so a failed
// comparison says which file was not written.
QString readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("<missing %1>").arg(path);
    return QString::fromUtf8(f.readAll());
}

} // namespace

class Runner : public test::StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        m_temp = std::make_unique<QTemporaryDir>();
        sys.temp = QDir(m_temp->path()).filePath(QStringLiteral("tmp"));
        // QTemporaryDir makes only its own folder; the tmp folder below it has to exist before the
        // runner writes a script there.
        QDir().mkpath(sys.temp);
        // Tests start out on the non-Windows side; those about Windows call install(true)
        // themselves.
        sys.install(false);
    }
    void TearDown() override
    {
        // The installed callbacks point into sys, a member of this fixture, so they are taken out
        // before the fixture goes away.
        RunnerPlatform::reset();
        StoreTest::TearDown();
    }
    QString folder(const QString &rel)
    {
        const QString p = QDir(m_temp->path()).filePath(rel);
        QDir().mkpath(p);
        return p;
    }
    // Makes the parent folders as well, so a test can name a deep path in one step. The content
    // does not matter; the executable flag does, because outside Windows a program is recognised
    // by its permission and not only by its ending.
    QString file(const QString &rel, bool executable = false)
    {
        const QString p = QDir(m_temp->path()).filePath(rel);
        QDir().mkpath(QFileInfo(p).absolutePath());
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write("x");
        f.close();
        if (executable)
            f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        return p;
    }
    Project project(RunType type, const QString &name = QStringLiteral("Demo"))
    {
        Project p;
        // The id ends up in the script names, which is why the tests look for vexo_run_7 and
        // vexo_serve_7.
        p.id = 7;
        p.name = name;
        p.runType = type;
        return p;
    }
    // Waits for the runner's task to end, so the recorded calls are complete when it returns.
    // Callbacks handed to later are still pending then.
    RunResult run(const Project &p) { return blockOn(runProject(p)); }

    FakeSystem sys;
    std::unique_ptr<QTemporaryDir> m_temp;
};

// The texts are compared as bytes because line ends matter: each line ends in CR LF except the
// last, pause, which has none. The flutter and npm lines begin with call, since a batch file that
// runs another one without it does not come back, and the closing lines and the pause would be
// lost.
TEST(RunnerScripts, BatTextsByteForByte)
{
    const QString flutter = QStringLiteral("C:\\flutter\\bin\\flutter.bat");
    const QString with =
        flutterBat(QStringLiteral("My App"), QStringLiteral("C:\\Code\\My App"), flutter, QStringLiteral("Pixel_7"));
    EXPECT_EQ(with.toUtf8(), QByteArray("@echo off\r\n"
                                        "title VeXo - My App\r\n"
                                        "cd /d \"C:\\Code\\My App\"\r\n"
                                        "echo Booting emulator Pixel_7...\r\n"
                                        "call \"C:\\flutter\\bin\\flutter.bat\" emulators --launch Pixel_7\r\n"
                                        "echo Starting flutter run...\r\n"
                                        "call \"C:\\flutter\\bin\\flutter.bat\" run\r\n"
                                        "echo.\r\n"
                                        "echo (window stays open so you can read any errors)\r\n"
                                        "pause"));
    // With an empty emulator id the two booting lines are left out: eight lines instead of ten,
    // and the rest is the same.
    const QString without = flutterBat(QStringLiteral("My App"), QStringLiteral("C:\\Code\\My App"), flutter, {});
    EXPECT_EQ(without.toUtf8(), QByteArray("@echo off\r\n"
                                           "title VeXo - My App\r\n"
                                           "cd /d \"C:\\Code\\My App\"\r\n"
                                           "echo Starting flutter run...\r\n"
                                           "call \"C:\\flutter\\bin\\flutter.bat\" run\r\n"
                                           "echo.\r\n"
                                           "echo (window stays open so you can read any errors)\r\n"
                                           "pause"));
    EXPECT_EQ(
        serveBat(QStringLiteral("Site"), QStringLiteral("C:\\Web"), QStringLiteral("http://localhost:3000")).toUtf8(),
        QByteArray("@echo off\r\n"
                   "title VeXo - Site\r\n"
                   "cd /d \"C:\\Web\"\r\n"
                   "echo Starting Site ...\r\n"
                   "echo Open http://localhost:3000   (close this window to stop the server)\r\n"
                   "echo.\r\n"
                   "call npm start\r\n"
                   "echo.\r\n"
                   "echo Server stopped.\r\n"
                   "pause"));
}

// Here the lines end in a bare LF, the last one too, and read -r _ does the work of pause. The
// window title goes to printf as an argument of %s, so a percent sign or a backslash in a project
// name is printed and not taken as a format.
TEST(RunnerScripts, ShTextsHaveTheSameStepsWithEveryFieldQuoted)
{
    EXPECT_EQ(flutterSh(QStringLiteral("My App"), QStringLiteral("/code/my app"),
                        QStringLiteral("/opt/flutter/bin/flutter"), QStringLiteral("Pixel_7"))
                  .toUtf8(),
              QByteArray("#!/bin/sh\n"
                         "printf '\\033]0;%s\\007' 'VeXo - My App'\n"
                         "cd -- '/code/my app'\n"
                         "echo 'Booting emulator Pixel_7...'\n"
                         "'/opt/flutter/bin/flutter' emulators --launch 'Pixel_7'\n"
                         "echo 'Starting flutter run...'\n"
                         "'/opt/flutter/bin/flutter' run\n"
                         "echo\n"
                         "echo '(window stays open so you can read any errors)'\n"
                         "read -r _\n"));
    EXPECT_EQ(serveSh(QStringLiteral("Site"), QStringLiteral("/web"), QStringLiteral("http://localhost:3000")).toUtf8(),
              QByteArray("#!/bin/sh\n"
                         "printf '\\033]0;%s\\007' 'VeXo - Site'\n"
                         "cd -- '/web'\n"
                         "echo 'Starting Site ...'\n"
                         "echo 'Open http://localhost:3000   (close this window to stop the server)'\n"
                         "echo\n"
                         "npm start\n"
                         "echo\n"
                         "echo 'Server stopped.'\n"
                         "read -r _\n"));
}

TEST(RunnerScripts, HostileNamesStayText)
{
    // In single quotes only the quote itself is special. Each one becomes '\'' (close, an escaped
    // quote, open again), so x' turns into x'\'' and the rm that follows stays inside the string.
    const QString sh = serveSh(QStringLiteral("x'; rm -rf ~; '"), QStringLiteral("/w'eb"), QStringLiteral("http://a"));
    EXPECT_TRUE(sh.contains(QStringLiteral("printf '\\033]0;%s\\007' 'VeXo - x'\\''; rm -rf ~; '\\'''\n")))
        << sh.toStdString();
    EXPECT_TRUE(sh.contains(QStringLiteral("cd -- '/w'\\''eb'\n")));
    EXPECT_TRUE(sh.contains(QStringLiteral("echo 'Starting x'\\''; rm -rf ~; '\\'' ...'\n")));

    // Batch text needs two treatments. Outside quotes & becomes ^& and % becomes %%. Inside the
    // quoted cd path & is already plain text and stays as it is, % is still doubled, and a double
    // quote is dropped because it would end the path early.
    const QString bat = serveBat(QStringLiteral("a & del x %PATH%"), QStringLiteral("C:\\a&b %TEMP%\" & calc"),
                                 QStringLiteral("http://h/?a=1&b=%41"));
    const QStringList lines = bat.split(QStringLiteral("\r\n"));
    // A serve script has ten lines. The count is asserted first because the indexes below rely on
    // it, and it also shows that no field added a line.
    ASSERT_EQ(lines.size(), 10);
    EXPECT_EQ(lines[1], QStringLiteral("title VeXo - a ^& del x %%PATH%%"));
    EXPECT_EQ(lines[2], QStringLiteral("cd /d \"C:\\a&b %%TEMP%% & calc\""));
    EXPECT_EQ(lines[3], QStringLiteral("echo Starting a ^& del x %%PATH%% ..."));
    EXPECT_EQ(lines[4], QStringLiteral("echo Open http://h/?a=1^&b=%%41   (close this window to stop the server)"));
    // A line break in a field cannot start a line of its own.
    EXPECT_EQ(flutterBat(QStringLiteral("a\r\ncalc"), QStringLiteral("C:\\"), QStringLiteral("f"), {})
                  .split(QStringLiteral("\r\n"))
                  .size(),
              8);
}

namespace {
struct EmulatorCase {
    const char *name;
    const char *output;
    const char *id; // "" = none
};
// GoogleTest finds this by its name and argument types and uses it to show the tool output of a
// failing case.
void PrintTo(const EmulatorCase &c, std::ostream *os) { *os << '"' << c.output << '"'; }
} // namespace

class EmulatorLine : public ::testing::TestWithParam<EmulatorCase> {};

// An absent id and an empty one compare equal here, because none is replaced by an empty string;
// the table therefore writes "" for no emulator.
TEST_P(EmulatorLine, GivesTheFirstAndroidId)
{
    const auto got = firstAndroidEmulator(QString::fromUtf8(GetParam().output));
    EXPECT_EQ(got.value_or(QString()), QString::fromUtf8(GetParam().id));
}

// A line counts when its last column is android in any case, and the first column, trimmed, is the
// id: the second case skips the ios line and finds Nexus_5X_API_30 in spite of the padding and the
// carriage return. An id with shell marks is refused, and the search ends there: in the last case
// a;b gives none although the next line offers a usable Pixel.
INSTANTIATE_TEST_SUITE_P(
    Outputs, EmulatorLine,
    ::testing::Values(EmulatorCase{"one_line", "Pixel_7 • Pixel 7 • Google • android", "Pixel_7"},
                      EmulatorCase{"after_an_ios_simulator",
                                   "2 available emulators:\n\napple_ios_simulator • iOS Simulator • Apple • ios\n"
                                   "  Nexus_5X_API_30   • Nexus 5X • Google • Android\r\n",
                                   "Nexus_5X_API_30"},
                      EmulatorCase{"none_available", "No emulators available.", ""},
                      EmulatorCase{"no_bullets", "Android SDK at /x (no bullet)", ""},
                      EmulatorCase{"shell_marks_in_id", "x & calc • Evil • Google • android", ""},
                      EmulatorCase{"unsafe_first_id", "a;b • Evil • Google • android\nPixel • P • G • android", ""}),
    vexo::test::caseName);

TEST_F(Runner, RunTypeNoneSaysSo)
{
    const RunResult r = run(project(RunType::none));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, QStringLiteral("No run configured for this project."));
    EXPECT_TRUE(sys.starts.isEmpty());
}

TEST_F(Runner, AnExeTargetInAnyCaseStartsDirectlyInItsOwnFolder)
{
    Project p = project(RunType::windowsExe);
    // Spaces around the target are trimmed, and the ending is recognised in capitals too.
    p.runTarget = QStringLiteral("  ") + file(QStringLiteral("out/APP.EXE")) + QStringLiteral(" ");
    p.localPath = folder(QStringLiteral("proj"));
    // A decoy: it would be found if the build folders were searched although a target is set.
    file(QStringLiteral("proj/dist/other.exe"));
    const RunResult r = run(p);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.message, QStringLiteral("Launched APP.EXE"));
    ASSERT_EQ(sys.starts.size(), 1);
    EXPECT_EQ(sys.starts[0].program, QDir(m_temp->path()).filePath(QStringLiteral("out/APP.EXE")));
    EXPECT_TRUE(sys.starts[0].args.isEmpty());
    EXPECT_EQ(sys.starts[0].workDir, QDir(m_temp->path()).filePath(QStringLiteral("out")));

    // A missing .exe is not searched for.
    p.runTarget = QDir(m_temp->path()).filePath(QStringLiteral("gone.exe"));
    const RunResult missing = run(p);
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.message,
              QStringLiteral("Executable not found. Set the .exe path (or build the app) in project edit."));
    // Still the one start from the first run; the decoy was not taken in place of the missing
    // file.
    EXPECT_EQ(sys.starts.size(), 1);
}

// The order of the folders decides, not the order in which the files were made: dist/b.exe is
// written first, yet the Release folder's a.exe wins on Windows. The x64 folder holds only a text
// file, which does not count as a program.
TEST_F(Runner, AnEmptyTargetSearchesTheBuildFoldersInOrder)
{
    Project p = project(RunType::windowsExe);
    p.localPath = folder(QStringLiteral("proj"));
    file(QStringLiteral("proj/dist/b.exe"));
    file(QStringLiteral("proj/build/windows/runner/Release/a.exe"));
    file(QStringLiteral("proj/build/windows/x64/runner/Release/readme.txt"));
    sys.install(true);
    EXPECT_EQ(run(p).message, QStringLiteral("Launched a.exe"));
    // The Linux bundle comes first there, and an executable file without .exe counts.
    sys.install(false);
    // The same project now gives another answer, as the Windows results are still on disk but come
    // later in the list.
    file(QStringLiteral("proj/build/linux/x64/release/bundle/demo"), true);
    EXPECT_EQ(run(p).message, QStringLiteral("Launched demo"));
}

TEST_F(Runner, BothFoldersEmptyIsAMissingFolder)
{
    // Both run types check the folder before they do anything else, so neither a start nor a
    // delayed opening of the address may be left behind.
    for (RunType t : {RunType::flutterMobile, RunType::webServer}) {
        const RunResult r = run(project(t));
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, QStringLiteral("Project folder not found. Set the Local folder in project edit."));
    }
    EXPECT_TRUE(sys.starts.isEmpty());
    EXPECT_TRUE(sys.later.isEmpty());
}

TEST_F(Runner, AMissingFlutterPathFallsBackToTheSearch)
{
    sys.install(true);
    // This path does not exist, so it is passed over and where is asked instead.
    test::storeText(projects::kFlutterPath, QStringLiteral("C:\\nowhere\\flutter.bat"));
    // One reply function serves both tools. For where, the first line that is not blank is used,
    // trimmed: the D: path is taken and the E: path is ignored.
    sys.answer = [](const QString &program, const QStringList &) -> std::optional<ProcessOutput> {
        if (program == QLatin1String("where"))
            return printed("\r\n  D:\\sdk\\flutter\\bin\\flutter  \r\nE:\\other\\flutter.bat\r\n");
        return printed("Pixel_7 • Pixel 7 • Google • android\n");
    };
    Project p = project(RunType::flutterMobile, QStringLiteral("a & del x %PATH%"));
    p.localPath = folder(QStringLiteral("app"));
    const RunResult r = run(p);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.message, QStringLiteral("Booting Android emulator (Pixel_7) + flutter run\u2026"));
    // Exactly two tool runs, in this order: the search, then the list of emulators from the
    // flutter that was found. The launch itself happens in the script and not here.
    ASSERT_EQ(sys.runs.size(), 2);
    EXPECT_EQ(sys.runs[0].program, QStringLiteral("where"));
    EXPECT_EQ(sys.runs[0].timeoutMs, 30000);
    EXPECT_EQ(sys.runs[1].program, QStringLiteral("D:\\sdk\\flutter\\bin\\flutter"));
    EXPECT_EQ(sys.runs[1].args, QStringList{QStringLiteral("emulators")});

    const QString bat = QDir(sys.temp).filePath(QStringLiteral("vexo_run_7.bat"));
    ASSERT_EQ(sys.starts.size(), 1);
    EXPECT_EQ(sys.starts[0].program, QStringLiteral("cmd"));
    // The empty argument is the window title. start takes a quoted first argument as a title, so
    // without it a quoted script path could be read as the title and not be run.
    EXPECT_EQ(sys.starts[0].args, (QStringList{QStringLiteral("/c"), QStringLiteral("start"), QString(), bat}));
    // The file on disk has to match the builder's text, which ties this run to the byte-for-byte
    // test above.
    EXPECT_EQ(readAll(bat), flutterBat(p.name, p.localPath, QStringLiteral("D:\\sdk\\flutter\\bin\\flutter"),
                                       QStringLiteral("Pixel_7")));
    EXPECT_TRUE(readAll(bat).contains(QStringLiteral("title VeXo - a ^& del x %%PATH%%\r\n")));
}

// A missing list of emulators is not a failure: the run goes on with an empty emulator id, and the
// message tells the user to pick a device.
TEST_F(Runner, AFlutterThatHangsGivesTheNoEmulatorResult)
{
    const QString flutter = file(QStringLiteral("sdk/flutter"), true);
    test::storeText(projects::kFlutterPath, flutter);
    // The platform stops a tool at its time-out and answers none.
    sys.answer = [](const QString &, const QStringList &) { return std::optional<ProcessOutput>(); };
    Project p = project(RunType::flutterMobile, QStringLiteral("x'; rm -rf ~; '"));
    // localPath stays empty here, so this also shows that the run target can serve as the project
    // folder.
    p.runTarget = folder(QStringLiteral("mobile"));
    const RunResult r = run(p);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.message,
              QStringLiteral("Running flutter run (no emulator found \u2014 pick a device in the console)\u2026"));
    // The stored path exists, so there is no search and the list of emulators is the only tool
    // run.
    ASSERT_EQ(sys.runs.size(), 1);
    EXPECT_EQ(sys.runs[0].program, flutter);
    EXPECT_EQ(sys.runs[0].timeoutMs, 30000);

    // No terminal emulator: the script runs detached with its output in a log beside it.
    const QString sh = QDir(sys.temp).filePath(QStringLiteral("vexo_run_7.sh"));
    ASSERT_EQ(sys.starts.size(), 1);
    EXPECT_EQ(sys.starts[0].program, QStringLiteral("sh"));
    EXPECT_EQ(sys.starts[0].args, QStringList{sh});
    EXPECT_EQ(sys.starts[0].logFile, QDir(sys.temp).filePath(QStringLiteral("vexo_run_7.log")));
    EXPECT_EQ(readAll(sh), flutterSh(p.name, p.runTarget, flutter, {}));

    sys.onPath.insert(QStringLiteral("x-terminal-emulator"), QStringLiteral("/usr/bin/x-terminal-emulator"));
    run(p);
    // The second run writes the same script again, as the id is the same, but now goes through the
    // terminal. That needs no log check, since the output shows in its window.
    ASSERT_EQ(sys.starts.size(), 2);
    EXPECT_EQ(sys.starts[1].program, QStringLiteral("/usr/bin/x-terminal-emulator"));
    EXPECT_EQ(sys.starts[1].args, (QStringList{QStringLiteral("-e"), QStringLiteral("sh"), sh}));
}

TEST_F(Runner, NoSdkAnywhere)
{
    // HOME points at an empty folder and onPath has no entries, so each place the search can look
    // comes up empty.
    sys.env.insert(QStringLiteral("HOME"), folder(QStringLiteral("home")));
    Project p = project(RunType::flutterMobile);
    p.localPath = folder(QStringLiteral("app"));
    EXPECT_EQ(run(p).message,
              QStringLiteral("Flutter SDK not found. Add it to PATH, or set its path in Settings \u2192 Flutter SDK."));
    // The home candidates come before the PATH search.
    const QString home = file(QStringLiteral("home/development/flutter/bin/flutter"), true);
    sys.onPath.insert(QStringLiteral("flutter"), QStringLiteral("/usr/bin/flutter"));
    EXPECT_EQ(blockOn(autoDetectFlutter()).value_or(QString()), home);
    QFile::remove(home);
    // Each call searches afresh: once the home file is removed, the next call falls through to the
    // PATH entry.
    EXPECT_EQ(blockOn(autoDetectFlutter()).value_or(QString()), QStringLiteral("/usr/bin/flutter"));
    // Windows: `where` failing or printing nothing gives none.
    sys.install(true);
    // The exit code outweighs the output: x was printed, but code 1 means nothing was found.
    sys.answer = [](const QString &, const QStringList &) { return std::optional<ProcessOutput>(printed("x", 1)); };
    EXPECT_FALSE(blockOn(autoDetectFlutter()).has_value());
    // Success with only blank lines gives no path either, rather than an empty one.
    sys.answer = [](const QString &, const QStringList &) { return std::optional<ProcessOutput>(printed(" \r\n")); };
    EXPECT_FALSE(blockOn(autoDetectFlutter()).has_value());
}

TEST_F(Runner, TheWebRunOpensTheDefaultAddressThreeSecondsLater)
{
    Project p = project(RunType::webServer, QStringLiteral("Site"));
    p.localPath = folder(QStringLiteral("web"));
    p.runTarget = QStringLiteral("localhost:5173"); // no scheme: not used
    const RunResult r = run(p);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.message, QStringLiteral("Starting Site \u2014 opening http://localhost:3000"));
    // The address is not opened by the run itself, only by the callback handed to later.
    EXPECT_TRUE(sys.opened.isEmpty());
    ASSERT_EQ(sys.later.size(), 1);
    EXPECT_EQ(sys.later[0].first, 3000);
    sys.later[0].second();
    EXPECT_EQ(sys.opened, QList<QUrl>{QUrl(QStringLiteral("http://localhost:3000"))});
    // The script names the address that is really used, the default one, and not the target that
    // was turned down.
    EXPECT_EQ(readAll(QDir(sys.temp).filePath(QStringLiteral("vexo_serve_7.sh"))),
              serveSh(QStringLiteral("Site"), p.localPath, QStringLiteral("http://localhost:3000")));

    // A start that fails is reported, and the address still opens.
    p.runTarget = QStringLiteral(" https://dev.local:8080/app ");
    sys.startError = QStringLiteral("no such program");
    const RunResult failed = run(p);
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.message, QStringLiteral("Run failed: no such program"));
    // The second entry shows that the opening was scheduled even though the start failed. Its
    // address has been trimmed and is used because it has a scheme.
    ASSERT_EQ(sys.later.size(), 2);
    sys.later[1].second();
    EXPECT_EQ(sys.opened.last(), QUrl(QStringLiteral("https://dev.local:8080/app")));
}

// Without an id the name has to come from the project's content, so that a second run reuses the
// same script file: equal projects give equal names, and another project name gives another one.
// Once an id is set it is used instead, as in vexo_serve_12.sh.
TEST(RunnerScripts, AProjectWithoutIdIsNamedByAStableHash)
{
    Project a, b;
    a.name = b.name = QStringLiteral("Same");
    const QString name = runScriptName(QStringLiteral("vexo_run_"), a, true);
    EXPECT_EQ(name, runScriptName(QStringLiteral("vexo_run_"), b, true));
    EXPECT_TRUE(name.startsWith(QStringLiteral("vexo_run_")) && name.endsWith(QStringLiteral(".bat")));
    b.name = QStringLiteral("Other");
    EXPECT_NE(name, runScriptName(QStringLiteral("vexo_run_"), b, true));
    b.id = 12;
    EXPECT_EQ(runScriptName(QStringLiteral("vexo_serve_"), b, false), QStringLiteral("vexo_serve_12.sh"));
}

// Web addresses and folders are opened as they are, while a file only leads to the folder it lies
// in. The result is none on success and a text to show when the target does not exist.
TEST_F(Runner, OpenTargetNeverRunsAFile)
{
    EXPECT_FALSE(openProjectTarget(QStringLiteral("https://example.org/x")).has_value());
    EXPECT_EQ(sys.opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/x"))});
    // A scheme in capitals is a path, and no such file exists.
    EXPECT_EQ(openProjectTarget(QStringLiteral("HTTP://x")).value_or(QString()), QStringLiteral("Not found: HTTP://x"));
    const QString dir = folder(QStringLiteral("proj"));
    EXPECT_FALSE(openProjectTarget(dir).has_value());
    EXPECT_EQ(sys.opened.last(), QUrl::fromLocalFile(dir));
    // The file is executable on purpose: even then it is its folder that opens, by URL here and
    // through explorer.exe on Windows.
    const QString exe = file(QStringLiteral("proj/tool.sh"), true);
    EXPECT_FALSE(openProjectTarget(exe).has_value());
    EXPECT_EQ(sys.opened.last(), QUrl::fromLocalFile(dir));
    EXPECT_TRUE(sys.starts.isEmpty());
    sys.install(true);
    EXPECT_FALSE(openProjectTarget(exe).has_value());
    ASSERT_EQ(sys.starts.size(), 1);
    EXPECT_EQ(sys.starts[0].program, QStringLiteral("explorer.exe"));
    // Explorer gets the folder with the system's own separators, and the file's name appears
    // nowhere in the arguments.
    EXPECT_EQ(sys.starts[0].args, QStringList{QDir::toNativeSeparators(dir)});
    EXPECT_EQ(openProjectTarget(QString()).value_or(QString()), QStringLiteral("Not found: "));
}

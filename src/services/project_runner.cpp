/*
 * Starts a project as its run type asks: an executable directly, Flutter and npm through a script
 * that is written to the temp folder and opened in a console. runProject picks the run, and the
 * run reaches processes, addresses, timers and the environment through the current RunnerPlatform,
 * whose functions can be replaced. Text from the project passes through the quoting helpers before
 * it enters a script. Failures to write or start are thrown as RunError and become a failed
 * RunResult in runProject.
 */
#include "services/project_runner.h"

#include "core/app_db.h"
#include "core/settings/projects_settings.h"
#include "core/settings/setting_store.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>
#include <memory>
#include <qcoro/qcoroprocess.h>
#include <stdexcept>

namespace vexo {

namespace {

// Carries a message as UTF-8 up to runProject, which puts "Run failed: " before it.
struct RunError : std::runtime_error {
    explicit RunError(const QString &text) : std::runtime_error(text.toStdString()) {}
};

// The one platform shared by all runs. Empty means none is chosen yet: current() fills it on
// demand, reset() empties it again.
std::optional<RunnerPlatform> &platformSlot()
{
    static std::optional<RunnerPlatform> slot;
    return slot;
}

// Gives no result when the tool does not start or does not finish in time; a tool that ends with
// an error code still gives its output. The limit applies to the start and to the finish
// separately, so 5000 ms can add up to nearly 10 seconds.
QCoro::Task<std::optional<ProcessOutput>> systemRun(QString program, QStringList args, int timeoutMs)
{
    auto proc = std::make_unique<QProcess>();
    proc->setProgram(program);
    proc->setArguments(args);
    // A tool that asks a question reads end of file here instead of waiting for an answer nobody
    // can type.
    proc->setStandardInputFile(QProcess::nullDevice());
    proc->start();
    auto started = qCoro(*proc).waitForStarted(timeoutMs);
    if (!co_await std::move(started))
        co_return std::nullopt;
    auto finished = qCoro(*proc).waitForFinished(timeoutMs);
    if (!co_await std::move(finished)) {
        // A tool that hangs is given up on: kill it rather than leave it behind.
        proc->kill();
        // Blocks for up to a second, so that the killed process is gone before its QProcess is
        // destroyed.
        proc->waitForFinished(1000);
        co_return std::nullopt;
    }
    ProcessOutput out;
    // The exit code means nothing after a crash; -1 keeps a crash from passing for the success
    // code 0.
    out.exitCode = proc->exitStatus() == QProcess::NormalExit ? proc->exitCode() : -1;
    out.out = proc->readAllStandardOutput();
    out.err = proc->readAllStandardError();
    co_return out;
}

// Starts a process that outlives both this call and the program. The answer is reversed from what
// one might expect: empty means started, a text is the error.
std::optional<QString> systemStart(const QString &program, const QStringList &args, const QString &workDir,
                                   const QString &logFile)
{
    QProcess proc;
    proc.setProgram(program);
    proc.setArguments(args);
    if (!workDir.isEmpty())
        proc.setWorkingDirectory(workDir);
    // Output starts the log afresh and errors are appended to the same file; truncating for both
    // would let one stream wipe the other.
    if (!logFile.isEmpty()) {
        proc.setStandardInputFile(QProcess::nullDevice());
        proc.setStandardOutputFile(logFile);
        proc.setStandardErrorFile(logFile, QIODevice::Append);
    }
    qint64 pid = 0;
    if (!proc.startDetached(&pid))
        return proc.errorString().isEmpty() ? QStringLiteral("could not start %1").arg(program) : proc.errorString();
    return std::nullopt;
}

// Joins with "/" on both platforms, which Qt accepts on Windows too: "/p" with "build", "dist"
// gives "/p/build/dist".
QString dirPath(const QString &folder, std::initializer_list<const char *> parts)
{
    QString out = folder;
    for (const char *p : parts)
        out += QLatin1Char('/') + QString::fromLatin1(p);
    return out;
}

// The .exe ending counts on both platforms; the execute permission counts only off Windows.
bool isExeName(const QFileInfo &f, bool windows)
{
    if (f.fileName().endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        return true;
    return !windows && f.isExecutable();
}

// Replaces the script of an earlier run. The file is opened without text mode, so the line ends
// chosen by joinBat and joinSh arrive unchanged.
void writeScript(const QString &path, const QString &text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw RunError(QStringLiteral("%1: %2").arg(path, f.errorString()));
    const QByteArray bytes = text.toUtf8();
    if (f.write(bytes) != bytes.size())
        throw RunError(QStringLiteral("%1: %2").arg(path, f.errorString()));
}

// Starts a written script in a console of its own.
void startScript(const RunnerPlatform &pf, const QString &script, const QString &folder)
{
    std::optional<QString> error;
    if (pf.windows) {
        // The empty argument is the new window's title.
        error =
            pf.startDetached(QStringLiteral("cmd"), {QStringLiteral("/c"), QStringLiteral("start"), QString(), script},
                             QString(), QString());
    } else {
        // With a terminal the script gets a window. Without one it runs unseen and logs beside
        // itself, "vexo_run_7.sh" to "vexo_run_7.log"; systemStart then gives it the null device
        // as input, so the closing "read" does not wait.
        const QString terminal = pf.findExecutable(QStringLiteral("x-terminal-emulator"));
        if (!terminal.isEmpty())
            error = pf.startDetached(terminal, {QStringLiteral("-e"), QStringLiteral("sh"), script}, folder, QString());
        else
            error = pf.startDetached(QStringLiteral("sh"), {script}, folder,
                                     script.left(script.lastIndexOf(QLatin1Char('.'))) + QStringLiteral(".log"));
    }
    if (error)
        throw RunError(*error);
}

QString joinBat(const QStringList &lines) { return lines.join(QStringLiteral("\r\n")); }
// The added line end completes the last command, as shell scripts expect.
QString joinSh(const QStringList &lines) { return lines.join(QLatin1Char('\n')) + QLatin1Char('\n'); }

QString oneLine(QString text)
{
    // A line break inside a field would end the script line and start one of the field's own.
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    // Each character is replaced by itself, so a "\r\n" pair becomes two blanks.
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// Builds a printf command that sends the terminal's set-title sequence. The name is the argument
// for %s and not part of the format, so percent signs and backslashes in it are printed as they
// are.
QString shTitle(const QString &name)
{
    return QStringLiteral("printf '\\033]0;%s\\007' ") + shQuoted(QStringLiteral("VeXo - ") + name);
}

// An emulator is optional for the run, so a tool that fails, hangs or throws simply gives none.
// The exit code is not looked at; only the listing decides.
QCoro::Task<std::optional<QString>> firstEmulator(QString flutter)
{
    // A copy, not a reference: set() or reset() may change the shared slot while this coroutine is
    // suspended.
    const RunnerPlatform pf = RunnerPlatform::current();
    try {
        auto job = pf.runProcess(flutter, {QStringLiteral("emulators")}, kToolTimeoutMs);
        const std::optional<ProcessOutput> out = co_await std::move(job);
        if (!out)
            co_return std::nullopt;
        // The line break between the two streams keeps the last line of one from running into the
        // first line of the other.
        co_return firstAndroidEmulator(QString::fromUtf8(out->out) + QLatin1Char('\n') + QString::fromUtf8(out->err));
    } catch (...) {
        co_return std::nullopt;
    }
}

// The path from the settings wins when it names an existing file; an empty or outdated one falls
// through to the search.
QCoro::Task<std::optional<QString>> resolveFlutter()
{
    const QString path = (co_await settings::get(projects::kFlutterPath)).trimmed();
    if (!path.isEmpty() && QFileInfo(path).isFile())
        co_return path;
    co_return co_await autoDetectFlutter();
}

// The same project and prefix give the same path, so repeated runs reuse one file instead of
// filling the temp folder.
QString scriptPath(const RunnerPlatform &pf, const QString &prefix, const Project &p)
{
    return QDir(pf.tempDir()).filePath(runScriptName(prefix, p, pf.windows));
}

RunResult folderMissing()
{
    return {false, QStringLiteral("Project folder not found. Set the Local folder in project edit.")};
}

// Settles on a candidate first and checks it afterwards, so a typed .exe path that does not exist
// ends in the same "not found" answer as a fruitless search.
QCoro::Task<RunResult> runExe(Project p)
{
    const RunnerPlatform pf = RunnerPlatform::current();
    // Three readings of the target: a path ending in .exe is taken as it is, off Windows an
    // executable file is too, and anything else is searched as a folder. An empty target means the
    // project's own folder.
    const QString target = p.runTarget.trimmed();
    std::optional<QString> candidate;
    if (target.toLower().endsWith(QLatin1String(".exe")))
        candidate = target;
    else if (!pf.windows && QFileInfo(target).isFile() && QFileInfo(target).isExecutable())
        candidate = target; // a Linux build has no .exe to recognise it by
    else
        candidate = findProjectExe(target.isEmpty() ? p.localPath : target, pf.windows);
    if (!candidate || !QFileInfo(*candidate).isFile())
        co_return RunResult{
            false, QStringLiteral("Executable not found. Set the .exe path (or build the app) in project edit.")};
    // The program starts in its own folder, so files it opens by relative path are looked for
    // beside it.
    const QFileInfo exe(*candidate);
    if (const auto error = pf.startDetached(exe.absoluteFilePath(), {}, exe.absolutePath(), QString()))
        throw RunError(*error);
    co_return RunResult{true, QStringLiteral("Launched ") + exe.fileName()};
}

QCoro::Task<RunResult> runFlutterMobile(Project p)
{
    const RunnerPlatform pf = RunnerPlatform::current();
    // For this run type the target, when set, is the Flutter project's folder and takes the place
    // of the local folder.
    const QString folder = (p.runTarget.trimmed().isEmpty() ? p.localPath : p.runTarget).trimmed();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        co_return folderMissing();
    const std::optional<QString> flutter = co_await resolveFlutter();
    if (!flutter)
        co_return RunResult{
            false,
            QStringLiteral("Flutter SDK not found. Add it to PATH, or set its path in Settings \u2192 Flutter SDK.")};
    // No emulator is not a failure: the script then leaves out the launch step and Flutter offers
    // its devices in the console.
    const std::optional<QString> emulator = co_await firstEmulator(*flutter);
    const QString script = scriptPath(pf, QStringLiteral("vexo_run_"), p);
    writeScript(script, pf.windows ? flutterBat(p.name, folder, *flutter, emulator)
                                   : flutterSh(p.name, folder, *flutter, emulator));
    // Must follow the write: the console opens the file by its path. Success below means that the
    // console was started, not that the app runs.
    startScript(pf, script, folder);
    if (emulator)
        co_return RunResult{true, QStringLiteral("Booting Android emulator (%1) + flutter run\u2026").arg(*emulator)};
    co_return RunResult{
        true, QStringLiteral("Running flutter run (no emulator found \u2014 pick a device in the console)\u2026")};
}

// The folder is checked before anything is scheduled, so a missing one opens no page. The delayed
// call holds its own copies of the opener and the address, because this coroutine may have ended
// before the timer fires.
QCoro::Task<RunResult> runWebServer(Project p)
{
    const RunnerPlatform pf = RunnerPlatform::current();
    const QString folder = p.localPath.trimmed();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        co_return folderMissing();
    const QString target = p.runTarget.trimmed();
    // A target that does not begin with "http" is ignored here and the default address is opened;
    // "https" passes the test as well.
    const QString address = target.startsWith(QLatin1String("http")) ? target : QStringLiteral("http://localhost:3000");
    // Scheduled before the script, so that the page opens even when the script fails.
    pf.later(kWebOpenDelayMs, [open = pf.openUrl, address] { open(QUrl(address)); });
    const QString script = scriptPath(pf, QStringLiteral("vexo_serve_"), p);
    writeScript(script, pf.windows ? serveBat(p.name, folder, address) : serveSh(p.name, folder, address));
    startScript(pf, script, folder);
    co_return RunResult{true, QStringLiteral("Starting %1 \u2014 opening %2").arg(p.name, address)};
}

} // namespace

// ---- platform ----

RunnerPlatform RunnerPlatform::system()
{
    RunnerPlatform p;
#ifdef Q_OS_WIN
    p.windows = true;
#endif
    p.runProcess = &systemRun;
    p.startDetached = &systemStart;
    p.openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    // The application object is the timer's context, so a call still pending when that object is
    // destroyed is dropped.
    p.later = [](int ms, std::function<void()> fn) { QTimer::singleShot(ms, QCoreApplication::instance(), fn); };
    p.tempDir = [] { return QDir::tempPath(); };
    // The converted name is a temporary that lives to the end of the full expression, long enough
    // for the look-up.
    p.env = [](const QString &name) { return qEnvironmentVariable(name.toLocal8Bit().constData()); };
    p.findExecutable = [](const QString &name) { return QStandardPaths::findExecutable(name); };
    return p;
}

// Builds the system platform on first use. The reference points into the shared slot: code that
// suspends takes a copy, while openProjectTarget can use it directly because it runs straight
// through.
RunnerPlatform &RunnerPlatform::current()
{
    auto &slot = platformSlot();
    if (!slot)
        slot = system();
    return *slot;
}

// Fills each function left empty from the system platform, so a caller may replace just one and
// the rest stay callable. The windows flag is taken as given.
void RunnerPlatform::set(RunnerPlatform p)
{
    const RunnerPlatform sys = system();
    if (!p.runProcess)
        p.runProcess = sys.runProcess;
    if (!p.startDetached)
        p.startDetached = sys.startDetached;
    if (!p.openUrl)
        p.openUrl = sys.openUrl;
    if (!p.later)
        p.later = sys.later;
    if (!p.tempDir)
        p.tempDir = sys.tempDir;
    if (!p.env)
        p.env = sys.env;
    if (!p.findExecutable)
        p.findExecutable = sys.findExecutable;
    platformSlot() = std::move(p);
}

// The next current() builds the system platform anew.
void RunnerPlatform::reset() { platformSlot().reset(); }

// ---- pure parts ----

QString runScriptName(const QString &prefix, const Project &p, bool windows)
{
    QString key;
    // A stored project is named by its id, such as "vexo_run_7.sh". One without an id is named by
    // a hash of its name, so two unsaved projects of the same name share a script.
    if (p.id) {
        key = QString::number(*p.id);
    } else {
        // FNV-1a of the name: stable across runs, unlike qHash.
        quint32 h = 2166136261u;
        for (const char c : p.name.toUtf8()) {
            // The cast matters: where char is signed, a byte above 127 would be sign-extended and
            // change the upper bits too.
            h ^= quint8(c);
            // Unsigned arithmetic wraps at 32 bits, which the hash relies on.
            h *= 16777619u;
        }
        key = QString::number(h);
    }
    return prefix + key + (windows ? QStringLiteral(".bat") : QStringLiteral(".sh"));
}

// Reads lines whose fields are parted by bullets and takes the text before the first one: "emu_1 •
// My phone • android" gives "emu_1". Headings and hints without a bullet are passed over.
std::optional<QString> firstAndroidEmulator(const QString &output)
{
    // The "+" also turns away an empty id, as when a line begins with the bullet.
    static const QRegularExpression safeId(QStringLiteral("^[A-Za-z0-9._-]+$"));
    const QChar bullet(0x2022);
    for (const QString &raw : output.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (!line.contains(bullet) || !line.toLower().contains(QLatin1String("android")))
            continue;
        const QString id = line.left(line.indexOf(bullet)).trimmed();
        // The id goes into a script: anything but a plain name is not used.
        if (safeId.match(id).hasMatch())
            return id;
        // The first Android line decides: an unfit id ends the search, and later lines are not
        // tried.
        return std::nullopt;
    }
    return std::nullopt;
}

// For text outside quotes in a batch file. A caret makes the next character literal and a percent
// sign is doubled, so "A&B 50%" becomes "A^&B 50%%". Without this, "&" would end the command and
// start another.
QString batField(const QString &text)
{
    QString out;
    for (const QChar c : oneLine(text)) {
        if (c == QLatin1Char('%'))
            out += QStringLiteral("%%");
        else if (c == QLatin1Char('^') || c == QLatin1Char('&') || c == QLatin1Char('|') || c == QLatin1Char('<') ||
                 c == QLatin1Char('>'))
            out += QLatin1Char('^') + c;
        else
            out += c;
    }
    return out;
}

// For text the caller puts between double quotes. Operators such as "&" are literal there and need
// no caret, but percent signs are still expanded in a batch file and must be doubled: "C:\50%"
// becomes "C:\50%%".
QString batQuoted(const QString &text)
{
    QString out = oneLine(text);
    // A quote would end the quoted word early; Windows paths cannot hold one.
    out.remove(QLatin1Char('"'));
    out.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return out;
}

// Inside single quotes the shell expands nothing, so the quote itself is the one character to
// treat: it closes the word, adds an escaped quote and opens the word again. "it's" becomes
// 'it'\''s'.
QString shQuoted(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + out + QLatin1Char('\'');
}

QString flutterBat(const QString &name, const QString &folder, const QString &flutter,
                   const std::optional<QString> &emulator)
{
    // "cd /d" changes the drive along with the folder; a plain "cd" would stay on the current
    // drive.
    QStringList l{QStringLiteral("@echo off"), QStringLiteral("title VeXo - ") + batField(name),
                  QStringLiteral("cd /d \"") + batQuoted(folder) + QLatin1Char('"')};
    if (emulator) {
        l << QStringLiteral("echo Booting emulator ") + batField(*emulator) + QStringLiteral("...");
        // Flutter is a batch file on Windows. Without "call", control would not come back and the
        // lines after it would not run.
        l << QStringLiteral("call \"") + batQuoted(flutter) + QStringLiteral("\" emulators --launch ") +
                 batField(*emulator);
    }
    l << QStringLiteral("echo Starting flutter run...");
    l << QStringLiteral("call \"") + batQuoted(flutter) + QStringLiteral("\" run");
    // "pause" holds the window open after Flutter has ended, so that its last messages can be
    // read.
    l << QStringLiteral("echo.") << QStringLiteral("echo (window stays open so you can read any errors)")
      << QStringLiteral("pause");
    return joinBat(l);
}

QString flutterSh(const QString &name, const QString &folder, const QString &flutter,
                  const std::optional<QString> &emulator)
{
    // The "--" ends the options, so a folder whose name begins with a dash is still taken as a
    // folder.
    QStringList l{QStringLiteral("#!/bin/sh"), shTitle(name), QStringLiteral("cd -- ") + shQuoted(folder)};
    if (emulator) {
        // The sentence is put together first and quoted as a whole, so the shell sees a single
        // word.
        l << QStringLiteral("echo ") +
                 shQuoted(QStringLiteral("Booting emulator ") + *emulator + QStringLiteral("..."));
        l << shQuoted(flutter) + QStringLiteral(" emulators --launch ") + shQuoted(*emulator);
    }
    l << QStringLiteral("echo 'Starting flutter run...'");
    l << shQuoted(flutter) + QStringLiteral(" run");
    // "read" waits for the Enter key and does here what "pause" does in the batch file.
    l << QStringLiteral("echo") << QStringLiteral("echo '(window stays open so you can read any errors)'")
      << QStringLiteral("read -r _");
    return joinSh(l);
}

QString serveBat(const QString &name, const QString &folder, const QString &address)
{
    // npm is a batch file on Windows as well, so it needs "call" for the "Server stopped." line
    // and the pause to be reached. The address is only shown here; it does not set the port of the
    // server.
    return joinBat(
        {QStringLiteral("@echo off"), QStringLiteral("title VeXo - ") + batField(name),
         QStringLiteral("cd /d \"") + batQuoted(folder) + QLatin1Char('"'),
         QStringLiteral("echo Starting ") + batField(name) + QStringLiteral(" ..."),
         QStringLiteral("echo Open ") + batField(address) + QStringLiteral("   (close this window to stop the server)"),
         QStringLiteral("echo."), QStringLiteral("call npm start"), QStringLiteral("echo."),
         QStringLiteral("echo Server stopped."), QStringLiteral("pause")});
}

QString serveSh(const QString &name, const QString &folder, const QString &address)
{
    // "npm start" holds the script for as long as the server runs, so the lines after it appear
    // once it has stopped.
    return joinSh({QStringLiteral("#!/bin/sh"), shTitle(name), QStringLiteral("cd -- ") + shQuoted(folder),
                   QStringLiteral("echo ") + shQuoted(QStringLiteral("Starting ") + name + QStringLiteral(" ...")),
                   QStringLiteral("echo ") + shQuoted(QStringLiteral("Open ") + address +
                                                      QStringLiteral("   (close this window to stop the server)")),
                   QStringLiteral("echo"), QStringLiteral("npm start"), QStringLiteral("echo"),
                   QStringLiteral("echo 'Server stopped.'"), QStringLiteral("read -r _")});
}

// Goes from the most specific build folder to the project folder itself, so a finished release
// build wins over a stray program in the root. Subfolders are not searched.
std::optional<QString> findProjectExe(const QString &folder, bool windows)
{
    // An empty folder would turn the places into paths from the root, such as "/build", and the
    // last one into the current directory.
    if (folder.isEmpty())
        return std::nullopt;
    QStringList places;
    if (!windows)
        places << dirPath(folder, {"build", "linux", "x64", "release", "bundle"});
    places << dirPath(folder, {"build", "windows", "x64", "runner", "Release"})
           << dirPath(folder, {"build", "windows", "runner", "Release"}) << dirPath(folder, {"dist"})
           << dirPath(folder, {"build"}) << folder;
    for (const QString &place : places) {
        const QDir dir(place);
        if (!dir.exists())
            continue;
        // Sorted by name, so the choice is repeatable: of "app.exe" and "tool.exe" in one folder,
        // "app.exe" is taken.
        for (const QFileInfo &f : dir.entryInfoList(QDir::Files, QDir::Name))
            if (isExeName(f, windows))
                return f.absoluteFilePath();
    }
    return std::nullopt;
}

// An empty answer means nothing went wrong that could be told; a text is the message to show.
std::optional<QString> openProjectTarget(const QString &target)
{
    const RunnerPlatform &pf = RunnerPlatform::current();
    if (target.startsWith(QLatin1String("http"))) {
        const QUrl url(target, QUrl::StrictMode);
        // A name like "httpdocs" passes the prefix test but parses as a relative address without a
        // scheme, and is turned away here.
        if (!url.isValid() || url.scheme().isEmpty())
            return QStringLiteral("Invalid address: ") + target;
        pf.openUrl(url); // its answer is not used
        return std::nullopt;
    }
    const QFileInfo info(target);
    if (target.isEmpty() || !info.exists())
        return QStringLiteral("Not found: ") + target;
    // A file is shown in its folder rather than run: a link on a card never executes anything.
    const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    // Explorer expects backslashes, while Qt's paths use "/".
    if (pf.windows)
        return pf.startDetached(QStringLiteral("explorer.exe"), {QDir::toNativeSeparators(folder)}, QString(),
                                QString());
    pf.openUrl(QUrl::fromLocalFile(folder));
    return std::nullopt;
}

// ---- runs ----

QCoro::Task<std::optional<QString>> autoDetectFlutter()
{
    // Looks in the usual install folders first and asks the search path last, so a copy in a usual
    // folder wins over the one on PATH.
    const RunnerPlatform pf = RunnerPlatform::current();
    QStringList candidates;
    if (pf.windows) {
        QString home = pf.env(QStringLiteral("USERPROFILE"));
        // HOME stands in when USERPROFILE is not set; with neither, the places under the home
        // folder are left out.
        if (home.isEmpty())
            home = pf.env(QStringLiteral("HOME"));
        const QString local = pf.env(QStringLiteral("LOCALAPPDATA"));
        candidates << QStringLiteral("C:\\src\\flutter\\bin\\flutter.bat")
                   << QStringLiteral("C:\\flutter\\bin\\flutter.bat")
                   << QStringLiteral("C:\\tools\\flutter\\bin\\flutter.bat")
                   << QStringLiteral("C:\\dev\\flutter\\bin\\flutter.bat");
        if (!home.isEmpty())
            candidates << home + QStringLiteral("\\flutter\\bin\\flutter.bat")
                       << home + QStringLiteral("\\development\\flutter\\bin\\flutter.bat");
        if (!local.isEmpty())
            candidates << local + QStringLiteral("\\flutter\\bin\\flutter.bat");
    } else {
        const QString home = pf.env(QStringLiteral("HOME"));
        if (!home.isEmpty())
            candidates << home + QStringLiteral("/flutter/bin/flutter")
                       << home + QStringLiteral("/development/flutter/bin/flutter");
        candidates << QStringLiteral("/opt/flutter/bin/flutter");
    }
    for (const QString &c : candidates)
        if (QFileInfo(c).isFile())
            co_return c;

    // Off Windows the search path is looked through without starting a process, and its answer is
    // final.
    if (!pf.windows) {
        const QString found = pf.findExecutable(QStringLiteral("flutter"));
        co_return found.isEmpty() ? std::nullopt : std::optional<QString>(found);
    }
    try {
        auto job = pf.runProcess(QStringLiteral("where"), {QStringLiteral("flutter")}, kToolTimeoutMs);
        const std::optional<ProcessOutput> out = co_await std::move(job);
        if (!out || out->exitCode != 0)
            co_return std::nullopt;
        // "where" prints one match a line, the first on the path at the top. Trimming also removes
        // the "\r" that the split at "\n" leaves behind.
        for (const QString &line : QString::fromUtf8(out->out).split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty())
                co_return line.trimmed();
    } catch (...) {
    }
    co_return std::nullopt;
}

QCoro::Task<RunResult> runProject(Project project)
{
    // Each run is awaited inside the try block, so an exception thrown after it was suspended
    // still arrives here and becomes a result.
    try {
        switch (project.runType) {
        case RunType::windowsExe:
            co_return co_await runExe(std::move(project));
        case RunType::flutterMobile:
            co_return co_await runFlutterMobile(std::move(project));
        case RunType::webServer:
            co_return co_await runWebServer(std::move(project));
        case RunType::none:
            // Leaves the switch for the answer at the end, which also serves a value that none of
            // the cases names.
            break;
        }
    } catch (const std::exception &e) {
        co_return RunResult{false, QStringLiteral("Run failed: ") + QString::fromUtf8(e.what())};
    }
    co_return RunResult{false, QStringLiteral("No run configured for this project.")};
}

} // namespace vexo

// Starting a project from the portal: its built executable, its mobile app on an emulator
// through the user's Flutter SDK, or its web project through npm. The runner only starts
// things and reports in one message whether the start was made; it never waits for them.
//
// Scripts: on Windows a .bat run by cmd in a console of its own; elsewhere a .sh with the same
// steps, run in the user's terminal emulator or, without one, detached with its output in a
// .log beside it. Every project field is quoted for the script's interpreter, so a name or a
// path can never add a step of its own. The system calls sit behind RunnerPlatform.
#pragma once

#include "core/records/projects.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vexo {

struct RunResult {
    bool ok = false;
    QString message;
};

struct ProcessOutput {
    int exitCode = 0;
    QByteArray out;
    QByteArray err;
};

struct RunnerPlatform {
    // True: .bat files, cmd, the Windows SDK paths and `where`.
    bool windows = false;
    // Runs a program with an argument list (never through a shell) and waits at most
    // `timeoutMs`; none when it could not start or was stopped at the time-out.
    std::function<QCoro::Task<std::optional<ProcessOutput>>(QString program, QStringList args, int timeoutMs)>
        runProcess;
    // Starts a program detached; `logFile`, when not empty, takes its output. The error text on failure.
    std::function<std::optional<QString>(const QString &program, const QStringList &args, const QString &workDir,
                                         const QString &logFile)>
        startDetached;
    std::function<bool(const QUrl &url)> openUrl;
    // Runs `fn` once after `ms` on the event loop.
    std::function<void(int ms, std::function<void()> fn)> later;
    std::function<QString()> tempDir;
    std::function<QString(const QString &name)> env;            // empty when unset
    std::function<QString(const QString &name)> findExecutable; // a PATH search; empty when none

    static RunnerPlatform system();
    static RunnerPlatform &current();
    // Replaces the process platform (tests); empty members keep the system's.
    static void set(RunnerPlatform platform);
    static void reset();
};

inline constexpr int kToolTimeoutMs = 30000; // `flutter emulators` and `where`
inline constexpr int kWebOpenDelayMs = 3000;

QCoro::Task<RunResult> runProject(Project project);
// The Flutter tool's full path, or none.
QCoro::Task<std::optional<QString>> autoDetectFlutter();

// Opens a project's link or folder: an address beginning "http" with the URL handler, a folder
// in the file manager; for a file only its folder is opened, never the file itself. The failure
// text ("Not found: <path>") or none.
std::optional<QString> openProjectTarget(const QString &target);

// ---- the pure parts of a run: script names and texts, quoting, finding the program ----

// "vexo_run_" / "vexo_serve_", the id or a stable hash of the name, the extension.
QString runScriptName(const QString &prefix, const Project &p, bool windows);
// The first Android emulator id in `flutter emulators` output; none when no line qualifies or
// the id holds anything but letters, digits, ".", "_" and "-".
std::optional<QString> firstAndroidEmulator(const QString &output);

QString batField(const QString &text);  // for cmd outside quotes: % doubled, ^ before ^&|<>
QString batQuoted(const QString &text); // inside double quotes: % doubled
QString shQuoted(const QString &text);  // one single-quoted word, ' as '\''
QString flutterBat(const QString &name, const QString &folder, const QString &flutter,
                   const std::optional<QString> &emulator);
QString flutterSh(const QString &name, const QString &folder, const QString &flutter,
                  const std::optional<QString> &emulator);
QString serveBat(const QString &name, const QString &folder, const QString &address);
QString serveSh(const QString &name, const QString &folder, const QString &address);

// The first executable in the build folders under `folder`, or none.
std::optional<QString> findProjectExe(const QString &folder, bool windows);

} // namespace vexo

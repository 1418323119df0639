/*
 * Turns a launcher's target text into one of three system calls, chosen by the form of the text,
 * and reports a failure as a message. launchGame calls through a platform held in one process-wide
 * slot, which fills itself with the system's functions on first use and can be swapped or emptied.
 * The slot is shared without a lock, so a swap must not overlap a launch.
 */
#include "services/game_launch.h"

#include <QDesktopServices>
#include <QProcess>

namespace vexo {

namespace {

std::optional<QString> startProcess(const QString &program, const QStringList &args)
{
    QProcess p;
    p.setProgram(program);
    p.setArguments(args);
    if (p.startDetached())
        return std::nullopt;
    return p.errorString();
}

std::optional<LaunchPlatform> &platformSlot()
{
    static std::optional<LaunchPlatform> slot;
    return slot;
}

} // namespace

LaunchPlatform LaunchPlatform::system()
{
    LaunchPlatform p;
    p.openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    p.startDetached = &startProcess;
#ifdef Q_OS_WIN
    p.openShellLocation = [](const QString &target) { return startProcess(QStringLiteral("explorer.exe"), {target}); };
#else
    p.openShellLocation = [](const QString &) -> std::optional<QString> {
        return QStringLiteral("shell: locations open only on Windows");
    };
#endif
    return p;
}

// The reference points into the slot and reset destroys the object behind it, so fetch it again
// rather than keep it.
LaunchPlatform &LaunchPlatform::current()
{
    auto &slot = platformSlot();
    if (!slot)
        slot = system();
    return *slot;
}

void LaunchPlatform::set(LaunchPlatform platform)
{
    const LaunchPlatform sys = system();
    if (!platform.openUrl)
        platform.openUrl = sys.openUrl;
    if (!platform.startDetached)
        platform.startDetached = sys.startDetached;
    if (!platform.openShellLocation)
        platform.openShellLocation = sys.openShellLocation;
    platformSlot() = std::move(platform);
}

void LaunchPlatform::reset() { platformSlot().reset(); }

std::optional<QString> launchGame(const QString &name, const QString &target)
{
    const LaunchPlatform &platform = LaunchPlatform::current();
    std::optional<QString> error;
    // The prefix is tested first, so a shell location goes to the shell even if it also contains
    // "://". "C:\Games\a b.exe" meets neither test and is run as a program.
    if (target.startsWith(QLatin1String("shell:"))) {
        error = platform.openShellLocation(target);
    } else if (target.contains(QLatin1String("://"))) {
        const QUrl url(target, QUrl::StrictMode);
        if (url.isValid())
            platform.openUrl(url);
        else
            error = url.errorString();
    } else {
        // The whole text is the program: arguments written after a path are not split off.
        error = platform.startDetached(target, {});
    }
    if (!error)
        return std::nullopt;
    return QStringLiteral("Could not launch ") + name + QStringLiteral(": ") + *error;
}

} // namespace vexo

// Starting a game from a launcher's target text: a Windows shell location, an address for the
// system's URL handler, or a program started detached. The system calls sit behind a small
// platform layer so that other systems (and tests) can supply their own.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

namespace vexo {

struct LaunchPlatform {
    // Opens an address with the system's handler for its scheme; its answer is not used.
    std::function<bool(const QUrl &url)> openUrl;
    // Starts a program detached with an argument list (never a shell string); the error text on failure.
    std::function<std::optional<QString>(const QString &program, const QStringList &args)> startDetached;
    // Opens a "shell:" location; the error text on failure (always on systems without them).
    std::function<std::optional<QString>(const QString &target)> openShellLocation;

    static LaunchPlatform system();
    static LaunchPlatform &current();
    // Replaces the process platform (tests); an empty member keeps the system's.
    static void set(LaunchPlatform platform);
    static void reset();
};

// Starts the launcher's target and returns at once. On failure the message to show,
// "Could not launch <name>: <error>"; none when the start was handed to the system.
std::optional<QString> launchGame(const QString &name, const QString &target);

// Any record with `name` and `target` (the launcher record).
template <typename L>
auto launchGame(const L &launcher) -> decltype(launcher.target, std::optional<QString>())
{
    return launchGame(launcher.name, launcher.target);
}

} // namespace vexo

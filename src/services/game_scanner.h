// Finds the games installed on this machine: Steam libraries, Epic manifests, Xbox game folders
// matched against the Start menu's app list, and folders the user names. It changes nothing on
// disk and keeps no state; every scan reads everything anew. Where the stores keep their files
// comes from GameStorePaths, which tests point at fixture trees.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <stdexcept>
#include <utility>

#include <qcoro/qcorotask.h>

namespace vexo {

// One found game. Also the argument of the artwork look-ups, which build it for games that
// were never scanned.
struct ScannedGame {
    QString name;
    QString appId;  // Steam app id, Epic AppName, Xbox AppID, or an executable's full path
    QString source; // "steam", "epic", "xbox", "folder" (others from callers)
    QString target; // the launch text
    bool selected = true;

    // "<source>:<appId>": how a found game and a stored launcher are recognised as one.
    QString key() const { return source + QLatin1Char(':') + appId; }
    bool operator==(const ScannedGame &) const = default;
};

// A store file that could not be read, or a folder that could not be listed. The scan notes it,
// leaves that place out and goes on with the others.
class GameScanError : public std::runtime_error {
public:
    explicit GameScanError(const QString &why) : std::runtime_error(why.toStdString()), m_message(why) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// Where the stores keep their files on this system.
struct GameStorePaths {
    QStringList steamCandidates; // Steam installation folders, in the order they are tried
    QString epicManifests;       // the Epic launcher's manifest folder ("" when there is none)
    QStringList xboxCandidates;  // folders that are Xbox game libraries when they exist
    // The Start menu's app list as JSON; none when it cannot be had (no process, non-zero exit).
    // Called off the user-interface thread.
    std::function<std::optional<QString>()> startApps;

    static GameStorePaths system();
    static GameStorePaths current();
    static void set(GameStorePaths paths); // tests
    static void reset();
};

class GameScanner {
public:
    // ---- asynchronous: the file-system work runs on the thread pool; every place that had to be
    // left out is written to the error log ----
    // Steam, then Epic, then Xbox, then the folders, each list sorted by itself.
    static QCoro::Task<QList<ScannedGame>> scanAll(QStringList dirs);
    static QCoro::Task<QList<ScannedGame>> scanSteam();
    static QCoro::Task<QList<ScannedGame>> scanEpic();
    static QCoro::Task<QList<ScannedGame>> scanCustomDirs(QStringList dirs);

    // ---- blocking forms of the same, on explicit paths (the pool, benchmarks) ----
    // A library, drive, folder or store file that cannot be read is left out and its reason
    // added to `skipped`; the games of every other place are still found.
    static QList<ScannedGame> steamGames(const GameStorePaths &paths, QStringList *skipped = nullptr);
    static QList<ScannedGame> epicGames(const GameStorePaths &paths, QStringList *skipped = nullptr);
    static QList<ScannedGame> xboxGames(const GameStorePaths &paths, QStringList *skipped = nullptr);
    static QList<ScannedGame> folderGames(const QStringList &dirs, QStringList *skipped = nullptr);
    static QList<ScannedGame> allGames(const GameStorePaths &paths, const QStringList &dirs,
                                       QStringList *skipped = nullptr);
    static void logSkipped(const QStringList &skipped);

    static QStringList steamRoots();

    // ---- parsers: text in, records out ----
    static QStringList parseLibraryFolders(const QString &text);
    static std::optional<std::pair<QString, QString>> parseAppManifest(const QString &text); // (id, name)
    static std::optional<ScannedGame> parseEpicManifest(const QString &text);
    static QList<ScannedGame> matchXboxStartApps(const QStringList &folderNames, const QString &json);
    static std::optional<QString> pickExecutable(const QString &folder);
    static QString _norm(const QString &text);
    // The PowerShell call that lists the Start menu's apps, asking for UTF-8 output, and the
    // reading of that output.
    static QStringList startAppsArguments();
    static QString decodeStartApps(const QByteArray &output);

    static void sortByName(QList<ScannedGame> &games);
};

// The Epic launcher's URL scheme.
inline constexpr char kEpicScheme[] = "com.epicgames.launcher";

} // namespace vexo

/*
 * Finds installed games by reading the files of the Steam, Epic and Xbox stores and plain folders,
 * and gives each game a target that starts it. Each scan coroutine hands a blocking reader to the
 * thread pool through offThread, then logs what was skipped. The readers list folders, feed file
 * text to the parsers and sort what comes back; a GameScanError ends the orSkip step around it,
 * not the whole scan. The store paths sit in one slot behind a mutex, and a scan that needs them
 * works on a copy taken before its job starts.
 */
#include "services/game_scanner.h"

#include "services/error_log.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <exception>
#include <filesystem>
#include <memory>
#include <qcoro/qcorofuture.h>

namespace fs = std::filesystem;

namespace vexo {

namespace {

// Compared as whole text with the digits parseAppManifest captures, so an entry must be spelled
// exactly as in the manifest.
const QStringList kSkippedSteamIds = {
    QStringLiteral("228980"),  QStringLiteral("1070560"), QStringLiteral("1391110"), QStringLiteral("1628350"),
    QStringLiteral("961940"),  QStringLiteral("1054830"), QStringLiteral("1113280"), QStringLiteral("1245040"),
    QStringLiteral("1420170"), QStringLiteral("1580130"), QStringLiteral("1887720"), QStringLiteral("2180100"),
    QStringLiteral("250820"),
};
// Looked for anywhere in the lowercased name, so entries must be lowercase: "Proton 8.0" becomes
// "proton 8.0" and is dropped by "proton".
const QStringList kSkippedSteamNames = {
    QStringLiteral("redistributable"), QStringLiteral("proton"),  QStringLiteral("steam linux runtime"),
    QStringLiteral("steamworks"),      QStringLiteral("steamvr"), QStringLiteral("wallpaper engine workshop"),
};
// Lowercase for the same reason, and matched anywhere in the file name: "unins" drops
// "unins000.exe" and "edit" drops "MapEditor.exe".
const QStringList kSkippedExeFragments = {
    QStringLiteral("unins"),       QStringLiteral("uninstall"),
    QStringLiteral("setup"),       QStringLiteral("redist"),
    QStringLiteral("vcredist"),    QStringLiteral("directx"),
    QStringLiteral("dxsetup"),     QStringLiteral("crashhandler"),
    QStringLiteral("crashreport"), QStringLiteral("launcher_installer"),
    QStringLiteral("dotnetfx"),    QStringLiteral("oalinst"),
    QStringLiteral("touchup"),     QStringLiteral("edit"),
    QStringLiteral("server"),      QStringLiteral("benchmark"),
};

// Goes through the system's own file name encoding, wide characters on Windows and encodeName
// elsewhere, so names outside ASCII still reach the right file. fromPath is the way back and must
// use the same encoding.
fs::path toPath(const QString &s)
{
#ifdef Q_OS_WIN
    return fs::path(s.toStdWString());
#else
    return fs::path(QFile::encodeName(s).toStdString());
#endif
}

QString fromPath(const fs::path &p)
{
#ifdef Q_OS_WIN
    return QString::fromStdWString(p.wstring());
#else
    return QFile::decodeName(QByteArray::fromStdString(p.string()));
#endif
}

QString joined(const QString &dir, const QString &name) { return QDir(dir).filePath(name); }

// Both flags stay false for an entry whose type cannot be read, for a device, and for a link when
// links are not followed; readers then pass it over.
struct Entry {
    QString name;
    QString path;
    bool isFile = false;
    bool isDir = false;
};

// The direct entries of a folder, by name. `follow`: a link counts as what it points at;
// otherwise it is neither a file nor a folder. None when the folder cannot be listed.
std::optional<QList<Entry>> listDir(const QString &dir, bool follow)
{
    std::error_code ec;
    fs::directory_iterator it(toPath(dir), fs::directory_options::none, ec);
    if (ec)
        return std::nullopt;
    QList<Entry> out;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec)
            return std::nullopt;
        // A separate error code keeps one unreadable entry from looking like a failed listing: the
        // entry stays in the list with both flags false.
        std::error_code sec;
        const fs::file_status st = follow ? it->status(sec) : it->symlink_status(sec);
        Entry e;
        e.path = fromPath(it->path());
        e.name = fromPath(it->path().filename());
        e.isFile = !sec && fs::is_regular_file(st);
        e.isDir = !sec && fs::is_directory(st);
        out << e;
    }
    // A failed increment turns the iterator into the end iterator, so the loop stops as if the
    // folder were complete. This check keeps a partial list from being returned as a full one.
    if (ec)
        return std::nullopt;
    // The system gives entries in no fixed order. Sorting makes "the first match" in
    // pickExecutable the same on each run; capitals sort before small letters.
    std::sort(out.begin(), out.end(), [](const Entry &a, const Entry &b) { return a.name < b.name; });
    return out;
}

QList<Entry> listOrThrow(const QString &dir)
{
    // Links are followed here, so a linked manifest counts as a file and a linked game folder as a
    // folder.
    auto entries = listDir(dir, true);
    if (!entries)
        throw GameScanError(QStringLiteral("Could not list %1").arg(QDir::toNativeSeparators(dir)));
    return *entries;
}

// Whether a path exists; a test the system refuses ends the scan.
bool existsChecked(const QString &path, bool wantDir)
{
    std::error_code ec;
    const fs::file_status st = fs::status(toPath(path), ec);
    // A missing path, or one that runs through a plain file, is an ordinary "no". Other errors,
    // such as denied access, throw, so that the place is noted as skipped rather than taken for
    // absent.
    if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory)
        throw GameScanError(QStringLiteral("Could not look at %1: %2")
                                .arg(QDir::toNativeSeparators(path), QString::fromStdString(ec.message())));
    if (ec || !fs::exists(st))
        return false;
    return wantDir ? fs::is_directory(st) : true;
}

// A store file as UTF-8 text; unreadable or malformed ends the scan.
QString readUtf8(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw GameScanError(
            QStringLiteral("Could not read %1: %2").arg(QDir::toNativeSeparators(path), f.errorString()));
    const QByteArray bytes = f.readAll();
    // Stateless makes a sequence cut off at the end of the file an error instead of input held
    // back for a next call.
    QStringDecoder decode(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // The decoder converts when its result is turned into a QString, so hasError has a meaning
    // only after this line.
    QString text = decode(bytes);
    if (decode.hasError())
        throw GameScanError(QStringLiteral("%1 is not UTF-8 text").arg(QDir::toNativeSeparators(path)));
    return text;
}

// Runs one step of a scan; a place it cannot read is noted in `skipped` and the scan goes on
// without it.
template <typename F>
void orSkip(QStringList *skipped, F step)
{
    // Steps nest: a throw ends the innermost step, so one bad manifest costs that manifest and a
    // folder that cannot be listed costs that folder. Other exception types pass through to
    // offThread.
    try {
        step();
    } catch (const GameScanError &e) {
        if (skipped)
            *skipped << e.message();
    }
}

bool excludedExe(const QString &fileName)
{
    const QString lower = fileName.toLower();
    // Anything that is not an .exe counts as excluded, on each platform, so callers need no test
    // of their own for the ending.
    if (!lower.endsWith(QLatin1String(".exe")))
        return true;
    for (const QString &f : kSkippedExeFragments)
        if (lower.contains(f))
            return true;
    return false;
}

QString baseName(const QString &fileName)
{
    // Cuts at the last dot, so "Game.v2.exe" gives "Game.v2".
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? fileName : fileName.left(dot);
}

QString lastComponent(const QString &path)
{
    // cleanPath drops a trailing slash, which would otherwise leave an empty last part:
    // "/games/Foo/" gives "Foo". Without a slash, lastIndexOf is -1 and the whole text is kept.
    QString p = QDir::cleanPath(QDir::fromNativeSeparators(path));
    return p.mid(p.lastIndexOf(QLatin1Char('/')) + 1);
}

// Starts at depth 0 and goes down while depth is below 2, so it sees the folder and two levels
// under it: "Foo/bin/x64/a.exe" is found, "Foo/bin/x64/old/a.exe" is not. Links are not followed,
// so a link back to a parent cannot cause a loop. A subfolder that cannot be listed adds nothing
// and is not reported.
void collectExes(const QString &dir, int depth, QList<QString> &out)
{
    const auto entries = listDir(dir, false);
    if (!entries)
        return;
    for (const Entry &e : *entries) {
        if (e.isFile && !excludedExe(e.name))
            out << e.path;
        else if (e.isDir && depth < 2)
            collectExes(e.path, depth + 1, out);
    }
}

// Callers hold pathsMutex while they use the reference. system() runs under that lock here and in
// reset, so it must not take the lock itself.
GameStorePaths &slotPaths()
{
    static GameStorePaths paths = GameStorePaths::system();
    return paths;
}

QMutex &pathsMutex()
{
    static QMutex m;
    return m;
}

// Runs a blocking job on the pool; what it throws reaches the awaiting coroutine unchanged.
template <typename F>
QCoro::Task<QList<ScannedGame>> offThread(F fn)
{
    // QtConcurrent would replace an exception not derived from QException with its own type.
    // Carrying it as an exception_ptr beside the result keeps the original for the rethrow below.
    auto job = QtConcurrent::run([fn = std::move(fn)]() mutable {
        std::pair<QList<ScannedGame>, std::exception_ptr> out;
        try {
            out.first = fn();
        } catch (...) {
            out.second = std::current_exception();
        }
        return out;
    });
    auto out = co_await job;
    if (out.second)
        std::rethrow_exception(out.second);
    co_return out.first;
}

std::optional<QString> runStartApps()
{
    QProcess p;
    p.start(QStringLiteral("powershell"), GameScanner::startAppsArguments());
    // Waits without a time limit and blocks its thread, so it belongs on a pool thread, where
    // scanAll runs it.
    if (!p.waitForStarted() || !p.waitForFinished(-1))
        return std::nullopt;
    // The exit code means something only after a normal exit, so the status is tested first.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    return GameScanner::decodeStartApps(p.readAllStandardOutput());
}

} // namespace

// ---- paths ----

GameStorePaths GameStorePaths::system()
{
    GameStorePaths p;
#ifdef Q_OS_WIN
    p.steamCandidates = {QStringLiteral("C:\\Program Files (x86)\\Steam"), QStringLiteral("C:\\Program Files\\Steam")};
    const QString x86 = qEnvironmentVariable("ProgramFiles(x86)");
    // An unset variable reads as empty and would give a relative "Steam" path. A repeat of a fixed
    // path above does no harm, since steamGames stops at the first candidate that has a library
    // file.
    if (!x86.isEmpty())
        p.steamCandidates << QDir::toNativeSeparators(joined(x86, QStringLiteral("Steam")));
    p.epicManifests = QStringLiteral("C:\\ProgramData\\Epic\\EpicGamesLauncher\\Data\\Manifests");
    // Six drives with two folder names each give twelve candidates, from "C:\XboxGames" and
    // "C:\Xbox" up to drive H.
    for (QChar drive : QStringLiteral("CDEFGH"))
        for (const char *name : {"XboxGames", "Xbox"})
            p.xboxCandidates << QStringLiteral("%1:\\%2").arg(drive).arg(QLatin1String(name));
    p.startApps = &runStartApps;
#else
    // The same Steam formats under the native, the symlinked and the Flatpak installation.
    const QString home = QDir::homePath();
    // Order matters: steamGames takes the first of these that has a library file and does not look
    // at the rest.
    p.steamCandidates = {joined(home, QStringLiteral(".steam/steam")),
                         joined(home, QStringLiteral(".local/share/Steam")),
                         joined(home, QStringLiteral(".var/app/com.valvesoftware.Steam/.local/share/Steam"))};
    p.startApps = [] { return std::optional<QString>(); };
    (void)&runStartApps;
#endif
    return p;
}

GameStorePaths GameStorePaths::current()
{
    // The copy is made while the lock is held, so a later set or reset does not touch a scan
    // already under way.
    QMutexLocker lock(&pathsMutex());
    return slotPaths();
}

void GameStorePaths::set(GameStorePaths paths)
{
    // Calling an empty std::function throws, so it is replaced by one that answers "none". Empty
    // path fields are kept as they are and simply leave that store without results.
    if (!paths.startApps)
        paths.startApps = [] { return std::optional<QString>(); };
    QMutexLocker lock(&pathsMutex());
    slotPaths() = std::move(paths);
}

void GameStorePaths::reset()
{
    QMutexLocker lock(&pathsMutex());
    slotPaths() = system();
}

// ---- parsers ----

QStringList GameScanner::startAppsArguments()
{
    // Left alone, PowerShell writes to a pipe in the console's code page, which garbles every name
    // outside it; asked first, it writes UTF-8 without a byte-order mark.
    return {QStringLiteral("-NoProfile"), QStringLiteral("-NonInteractive"), QStringLiteral("-Command"),
            QStringLiteral("[Console]::OutputEncoding = New-Object System.Text.UTF8Encoding $false; "
                           "Get-StartApps | ConvertTo-Json -Compress")};
}

QString GameScanner::decodeStartApps(const QByteArray &output)
{
    // A byte-order mark, should one come anyway, is dropped by the decoder.
    QStringDecoder decode(QStringConverter::Utf8);
    // Unlike readUtf8, malformed bytes do not end the step: they become replacement characters.
    // Trimming removes the line end PowerShell writes after the JSON.
    return QString(decode(output)).trimmed();
}

// Reduces a name to a-z and 0-9 so that spelling differences in spaces, case and marks do not
// matter: "Star-Wolf 2" and "star wolf 2" both give "starwolf2". Letters outside ASCII are
// dropped, not converted: "Café" gives "caf".
QString GameScanner::_norm(const QString &text)
{
    const QString lower = text.toLower();
    QString out;
    out.reserve(lower.size());
    for (QChar c : lower)
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            out += c;
    return out;
}

void GameScanner::sortByName(QList<ScannedGame> &games)
{
    // Ignores case, and being stable it leaves games with equal names in the order the reader
    // found them.
    std::stable_sort(games.begin(), games.end(),
                     [](const ScannedGame &a, const ScannedGame &b) { return a.name.toLower() < b.name.toLower(); });
}

QStringList GameScanner::parseLibraryFolders(const QString &text)
{
    // The value pattern takes a backslash together with the character after it, so an escaped
    // quote does not end the path early.
    static const QRegularExpression re(QStringLiteral(R"re("path"\s+"((?:[^"\\]|\\.)*)")re"));
    QStringList out;
    for (auto it = re.globalMatch(text); it.hasNext();) {
        QString value = it.next().captured(1);
        // The file doubles its backslashes: "D:\\Games" on disk becomes "D:\Games". Left doubled,
        // the text would not equal the root in steamGames.
        value.replace(QLatin1String("\\\\"), QLatin1String("\\"));
        out << value;
    }
    return out;
}

std::optional<std::pair<QString, QString>> GameScanner::parseAppManifest(const QString &text)
{
    static const QRegularExpression idRe(QStringLiteral(R"re("appid"\s+"([0-9]+)")re"));
    static const QRegularExpression nameRe(QStringLiteral(R"re("name"\s+"((?:[^"\\]|\\.)*)")re"));
    const auto id = idRe.match(text);
    // Each pattern takes its first match in the text, and both must be found, or the manifest
    // yields no game.
    const auto name = nameRe.match(text);
    if (!id.hasMatch() || !name.hasMatch())
        return std::nullopt;
    QString n = name.captured(1);
    n.replace(QLatin1String("\\\""), QLatin1String("\""));
    return std::pair{id.captured(1), n};
}

std::optional<ScannedGame> GameScanner::parseEpicManifest(const QString &text)
{
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    // A member that is present must be text; a missing one reads as "".
    auto text_ = [&](const char *key, QString &out) {
        // A missing key reads as undefined and leaves the output empty, while an explicit null is
        // present but not text and rejects the manifest.
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return true;
        if (!v.isString())
            return false;
        out = v.toString();
        return true;
    };
    QString ns, display, app;
    if (!text_("CatalogNamespace", ns) || !text_("DisplayName", display) || !text_("AppName", app))
        return std::nullopt;
    // The namespace may be missing, but a missing name or app id is refused here because it reads
    // as empty.
    if (ns == QLatin1String("ue") || display.isEmpty() || app.isEmpty())
        return std::nullopt;
    ScannedGame g;
    g.name = display;
    g.appId = app;
    g.source = QStringLiteral("epic");
    g.target =
        QLatin1String(kEpicScheme) + QLatin1String("://apps/") + app + QLatin1String("?action=launch&silent=true");
    return g;
}

QList<ScannedGame> GameScanner::matchXboxStartApps(const QStringList &folderNames, const QString &json)
{
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &err);
    if (err.error != QJsonParseError::NoError)
        return {};
    // ConvertTo-Json writes a lone result as a bare object instead of an array, so that form is
    // wrapped to go through the same loop.
    QJsonArray apps;
    if (doc.isArray())
        apps = doc.array();
    else if (doc.isObject())
        apps.append(doc.object());
    QSet<QString> names;
    for (const QString &n : folderNames)
        names.insert(_norm(n));
    // A number is turned into text, so 2048 reads as "2048"; other types read as empty and the
    // entry is dropped below.
    auto textOf = [](const QJsonValue &v) {
        return v.isString() ? v.toString().trimmed() : v.isDouble() ? QString::number(v.toDouble()) : QString();
    };
    QSet<QString> taken;
    QList<ScannedGame> out;
    for (const QJsonValue &v : apps) {
        if (!v.isObject())
            continue;
        const QJsonObject o = v.toObject();
        const QString name = textOf(o.value(QLatin1String("Name")));
        const QString id = textOf(o.value(QLatin1String("AppID")));
        // The id of a packaged app has the form "family!app", so the "!" keeps out ordinary Start
        // menu programs. The name must match a game folder after _norm, and a repeated id counts
        // once, with its first name.
        if (name.isEmpty() || id.isEmpty() || !id.contains(QLatin1Char('!')) || id.contains(QLatin1String("://")) ||
            !names.contains(_norm(name)) || taken.contains(id))
            continue;
        taken.insert(id);
        out << ScannedGame{name, id, QStringLiteral("xbox"), QStringLiteral("shell:AppsFolder\\") + id};
    }
    sortByName(out);
    return out;
}

std::optional<QString> GameScanner::pickExecutable(const QString &folder)
{
    // For a folder "Star Wolf" the key is "starwolf". Three passes follow, from strict to loose,
    // and each runs over all candidates before the next begins, so an exact name deep in the tree
    // beats a partial one found earlier.
    const QString key = _norm(lastComponent(folder));
    QList<QString> candidates;
    collectExes(folder, 0, candidates);
    if (candidates.isEmpty())
        return std::nullopt;
    for (const QString &c : candidates)
        if (_norm(baseName(lastComponent(c))) == key)
            return c;
    // Containment counts in both directions: with key "starwolf", "StarWolf-Win64.exe" matches
    // because it contains the key, and "Wolf.exe" because the key contains it.
    for (const QString &c : candidates) {
        const QString n = _norm(baseName(lastComponent(c)));
        if (n.contains(key) || key.contains(n))
            return c;
    }
    // With no name match the largest file wins. If the first file's size cannot be read, bestKnown
    // stays false and the first candidate is returned whatever the others measure.
    QString best = candidates.first();
    std::uintmax_t bestSize = 0;
    bool bestKnown = false;
    {
        std::error_code ec;
        bestSize = fs::file_size(toPath(best), ec);
        bestKnown = !ec;
    }
    for (int i = 1; i < candidates.size(); ++i) {
        std::error_code ec;
        const std::uintmax_t size = fs::file_size(toPath(candidates[i]), ec);
        if (ec || !bestKnown)
            continue; // an unreadable size compares as equal: the earlier candidate stays
        // Strictly greater, so of two files of equal size the earlier one stays.
        if (size > bestSize) {
            best = candidates[i];
            bestSize = size;
        }
    }
    return best;
}

// ---- readers ----

QStringList GameScanner::steamRoots() { return GameStorePaths::current().steamCandidates; }

QList<ScannedGame> GameScanner::steamGames(const GameStorePaths &paths, QStringList *skipped)
{
    QString root;
    QString libraryFile;
    // The first candidate with a library file becomes the root and ends the search. One that
    // cannot be examined is noted and the next is tried.
    for (const QString &candidate : paths.steamCandidates) {
        const QString file =
            joined(joined(candidate, QStringLiteral("steamapps")), QStringLiteral("libraryfolders.vdf"));
        bool there = false;
        orSkip(skipped, [&] { there = existsChecked(file, false); });
        if (there) {
            root = candidate;
            libraryFile = file;
            break;
        }
    }
    if (root.isEmpty())
        return {};
    // An unreadable library list still leaves the root's own library.
    QStringList libraries;
    orSkip(skipped, [&] { libraries = parseLibraryFolders(readUtf8(libraryFile)); });
    // The root's own library is added if the list does not name it. The comparison is by text, so
    // a different spelling of the same folder is read twice; the taken set below then drops the
    // repeats.
    if (!libraries.contains(root))
        libraries << root;

    QSet<QString> taken;
    QList<ScannedGame> out;
    for (const QString &lib : std::as_const(libraries)) {
        orSkip(skipped, [&] {
            const QString apps = joined(lib, QStringLiteral("steamapps"));
            // A library listed in the file may be on a drive that is not connected; its missing
            // folder is passed over without a note.
            if (!existsChecked(apps, true))
                return;
            for (const Entry &e : listOrThrow(apps)) {
                if (!e.isFile || !e.name.startsWith(QLatin1String("appmanifest_")) ||
                    !e.name.endsWith(QLatin1String(".acf")))
                    continue;
                std::optional<std::pair<QString, QString>> parsed;
                // The inner step confines an unreadable manifest to itself. Without it, one bad
                // file would end the loop for the whole library.
                orSkip(skipped, [&] { parsed = parseAppManifest(readUtf8(e.path)); });
                if (!parsed)
                    continue;
                const auto &[id, name] = *parsed;
                if (taken.contains(id) || kSkippedSteamIds.contains(id))
                    continue;
                const QString lower = name.toLower();
                if (std::any_of(kSkippedSteamNames.begin(), kSkippedSteamNames.end(),
                                [&](const QString &f) { return lower.contains(f); }))
                    continue;
                // Recorded after the filters, so the set holds just the ids that are in the
                // result; the first library to name an id supplies its entry.
                taken.insert(id);
                out << ScannedGame{name, id, QStringLiteral("steam"), QStringLiteral("steam://rungameid/") + id};
            }
        });
    }
    sortByName(out);
    return out;
}

QList<ScannedGame> GameScanner::epicGames(const GameStorePaths &paths, QStringList *skipped)
{
    QList<ScannedGame> out;
    if (paths.epicManifests.isEmpty())
        return out;
    orSkip(skipped, [&] {
        if (!existsChecked(paths.epicManifests, true))
            return;
        for (const Entry &e : listOrThrow(paths.epicManifests)) {
            if (!e.isFile || !e.path.endsWith(QLatin1String(".item")))
                continue;
            orSkip(skipped, [&] {
                // A manifest the parser turns down is passed over silently; a file that cannot be
                // read as text is noted as skipped.
                if (auto g = parseEpicManifest(readUtf8(e.path)))
                    out << *g;
            });
        }
    });
    sortByName(out);
    return out;
}

QList<ScannedGame> GameScanner::xboxGames(const GameStorePaths &paths, QStringList *skipped)
{
    QStringList names;
    for (const QString &c : paths.xboxCandidates) {
        orSkip(skipped, [&] {
            if (!existsChecked(c, true))
                return;
            for (const Entry &e : listOrThrow(c))
                if (e.isDir)
                    orSkip(skipped, [&] {
                        // A folder counts as a game when it holds a "Content" folder. Its name
                        // goes no further than matching: the name shown comes from the Start menu
                        // entry.
                        if (existsChecked(joined(e.path, QStringLiteral("Content")), true))
                            names << e.name;
                    });
        });
    }
    // Without a game folder nothing could match, so the costly PowerShell run is avoided.
    if (names.isEmpty() || !paths.startApps)
        return {};
    // Whatever the app list throws costs just the Xbox part, so allGames still goes on to the
    // custom folders.
    try {
        const auto json = paths.startApps();
        if (!json)
            return {};
        return matchXboxStartApps(names, *json);
    } catch (...) {
        return {};
    }
}

QList<ScannedGame> GameScanner::folderGames(const QStringList &dirs, QStringList *skipped)
{
    QList<ScannedGame> out;
    for (const QString &dir : dirs) {
        orSkip(skipped, [&] {
            if (!existsChecked(dir, true))
                return;
            // Listed without following links, unlike listOrThrow, so a linked folder is not
            // searched. The failure is therefore raised by hand, to be noted the same way.
            const auto entries = listDir(dir, false);
            if (!entries)
                throw GameScanError(QStringLiteral("Could not list %1").arg(QDir::toNativeSeparators(dir)));
            // A subfolder gives at most one game, named after the folder, while each loose program
            // in the second loop is a game of its own. The executable's path serves as both id and
            // target.
            for (const Entry &e : *entries)
                if (e.isDir)
                    if (const auto exe = pickExecutable(e.path))
                        out << ScannedGame{e.name, *exe, QStringLiteral("folder"), *exe};
            for (const Entry &e : *entries)
                if (e.isFile && !excludedExe(e.name))
                    out << ScannedGame{baseName(e.name), e.path, QStringLiteral("folder"), e.path};
        });
    }
    sortByName(out);
    return out;
}

QList<ScannedGame> GameScanner::allGames(const GameStorePaths &paths, const QStringList &dirs, QStringList *skipped)
{
    // Each reader sorts its own list and the parts are joined in this order without a new sort.
    // Ids are not compared across sources, so a game found by two of them appears twice.
    QList<ScannedGame> out = steamGames(paths, skipped);
    out += epicGames(paths, skipped);
    out += xboxGames(paths, skipped);
    out += folderGames(dirs, skipped);
    return out;
}

QCoro::Task<QList<ScannedGame>> GameScanner::scanAll(QStringList dirs)
{
    // Shared by the job and the coroutine, so the list the job writes to lives as long as the job
    // does. It is read after the await, when the job has finished, and so needs no lock.
    auto skipped = std::make_shared<QStringList>();
    auto pending1 =
        offThread([paths = GameStorePaths::current(), dirs, skipped] { return allGames(paths, dirs, skipped.get()); });
    QList<ScannedGame> games = co_await std::move(pending1);
    logSkipped(*skipped);
    co_return games;
}

QCoro::Task<QList<ScannedGame>> GameScanner::scanSteam()
{
    auto skipped = std::make_shared<QStringList>();
    // The paths are copied in the capture, before the job is queued, so the pool thread does not
    // touch the shared slot.
    auto pending2 =
        offThread([paths = GameStorePaths::current(), skipped] { return steamGames(paths, skipped.get()); });
    QList<ScannedGame> games = co_await std::move(pending2);
    logSkipped(*skipped);
    co_return games;
}

QCoro::Task<QList<ScannedGame>> GameScanner::scanEpic()
{
    auto skipped = std::make_shared<QStringList>();
    auto pending3 = offThread([paths = GameStorePaths::current(), skipped] { return epicGames(paths, skipped.get()); });
    QList<ScannedGame> games = co_await std::move(pending3);
    logSkipped(*skipped);
    co_return games;
}

QCoro::Task<QList<ScannedGame>> GameScanner::scanCustomDirs(QStringList dirs)
{
    auto skipped = std::make_shared<QStringList>();
    // Takes no store paths, since folderGames works from the given folders alone.
    auto pending5 = offThread([dirs, skipped] { return folderGames(dirs, skipped.get()); });
    QList<ScannedGame> games = co_await std::move(pending5);
    logSkipped(*skipped);
    co_return games;
}

// Called after the await rather than inside the job, and writes one entry for each skipped place.
void GameScanner::logSkipped(const QStringList &skipped)
{
    for (const QString &why : skipped)
        ErrorLog::instance().write(QStringLiteral("game scan"), QStringLiteral("skipped: ") + why);
}

} // namespace vexo

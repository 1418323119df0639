/*
 * Decides which asset files move between two devices, and maps, lists and writes them. Paths from
 * the other device pass through assetFile, which checks their text and then where links lead,
 * before toFetch looks at the disk. Every choice about moving a file rests on shouldSend, with the
 * roles of sender and receiver set by the caller. A received file goes from startReceiving,
 * through the caller's writes, to finishReceiving, which asks shouldSend again before the file
 * takes its final name.
 */
#include "services/sync_assets.h"

#include "core/app_db.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonObject>
#include <QSaveFile>
#include <QSet>

namespace vexo::sync_assets {

namespace {

// A ":" names a drive ("C:") or a file's side stream on Windows, and a control character (a NUL
// above all, which cuts the name where the system reads it) names no file of ours either.
bool refusedName(const QString &name)
{
    for (const QChar c : name)
        if (c == QLatin1Char(':') || c.unicode() < 0x20)
            return true;
    return false;
}

// Splits a path after turning "\" into "/". Empty parts are refused, which also covers an absolute
// path ("/x" splits into "" and "x"), a doubled or trailing "/", and the empty path. The result
// therefore has at least one part, and the first is an asset folder's name.
QStringList checkedParts(const QString &path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList parts = p.split(QLatin1Char('/'));
    for (const QString &part : parts)
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..") || refusedName(part))
            throw BadAssetPath();
    if (!AppDb::assetFolders().contains(parts.first()))
        throw BadAssetPath();
    return parts;
}

// The added "/" keeps a sibling with the same beginning out: "/d/art2/x" is not inside "/d/art".
bool inside(const QString &canonical, const QString &folder)
{
    return canonical == folder || canonical.startsWith(folder + QLatin1Char('/'));
}

// The file must resolve inside its asset folder: the deepest part of its path that exists
// (a link, even a dangling one, counts) is resolved and compared with the folder resolved.
void checkContained(const QString &folder, const QString &file)
{
    const QFileInfo folderInfo(folder);
    // exists() follows links and is false for a dangling one, so this case must be caught before
    // the next test takes the folder for merely missing.
    if (folderInfo.isSymLink() && !folderInfo.exists())
        throw BadAssetPath();
    if (!folderInfo.exists())
        return; // nothing below it exists, so no link can lead away
    const QString root = folderInfo.canonicalFilePath();
    // Walks up from the file until something exists. With only "/d/art" present, "/d/art/x/y.png"
    // is tried, then "/d/art/x", and the loop ends at "/d/art" itself. The length comparison
    // relies on `file` beginning with `folder`, as join builds both.
    QString probe = file;
    while (probe.size() > folder.size()) {
        const QFileInfo info(probe);
        if (info.exists() || info.isSymLink()) {
            const QString canonical = info.canonicalFilePath();
            // A dangling link has an empty canonical path and is refused here, since its target
            // cannot be checked.
            if (canonical.isEmpty() || !inside(canonical, root))
                throw BadAssetPath();
            return;
        }
        probe = QFileInfo(probe).path();
    }
}

AssetEntry entryOf(const QString &path, const QFileInfo &info)
{
    const QDateTime modified = info.lastModified();
    return {path, info.size(), modified.isValid() ? std::optional<qint64>(modified.toMSecsSinceEpoch()) : std::nullopt};
}

// cleanPath drops a trailing "/" of the data folder, so "/d/" with "art" and "a.png" gives
// "/d/art/a.png".
QString join(const QString &dataDir, const QStringList &parts)
{
    QString out = QDir::cleanPath(dataDir);
    for (const QString &part : parts)
        out += QLatin1Char('/') + part;
    return out;
}

} // namespace

// The text is checked before the disk is touched. The returned path is the joined one, not the
// resolved one, and the file need not exist.
QString assetFile(const QString &dataDir, const QString &path)
{
    const QStringList parts = checkedParts(path);
    if (parts.size() < 2)
        throw BadAssetPath(); // the folder itself is no file
    const QString file = join(dataDir, parts);
    checkContained(join(dataDir, {parts.first()}), file);
    return file;
}

QString reducedPath(const QString &path)
{
    const QStringList parts = checkedParts(path);
    if (parts.size() < 2)
        throw BadAssetPath(); // the folder itself is no file
    return parts.first() + QLatin1Char('/') + parts.last();
}

namespace {

bool aheadOfClock(qint64 modifiedMs, qint64 nowMs) { return modifiedMs > nowMs + kAheadMs; }

} // namespace

// The order of the tests matters. A missing file is sent whatever the sender's time, even an
// unknown one. The sender's clock test comes before the receiver's, so when both times are too far
// ahead nothing moves. Otherwise the time must be strictly newer: 2000 replaces 1000, but equal
// times move nothing, so files already in step are not sent again.
bool shouldSend(const AssetEntry &sender, const std::optional<AssetEntry> &receiver, qint64 nowMs)
{
    if (!receiver)
        return true;
    if (!sender.modifiedMs || !receiver->modifiedMs)
        return false;
    if (aheadOfClock(*sender.modifiedMs, nowMs))
        return false; // a time that cannot be yet replaces no file
    if (aheadOfClock(*receiver->modifiedMs, nowMs))
        return true; // nor does it keep one
    return *sender.modifiedMs > *receiver->modifiedMs;
}

bool shouldSend(const AssetEntry &sender, const std::optional<AssetEntry> &receiver)
{
    return shouldSend(sender, receiver, QDateTime::currentMSecsSinceEpoch());
}

// A folder at this place also gives none, so shouldSend treats the file as lacking. `path` is only
// copied into the entry.
std::optional<AssetEntry> localEntry(const QString &file, const QString &path)
{
    const QFileInfo info(file);
    if (!info.isFile())
        return std::nullopt;
    return entryOf(path, info);
}

QList<AssetEntry> localAssets(const QString &dataDir)
{
    QList<AssetEntry> out;
    for (const QString &name : AppDb::assetFolders()) {
        const QString folder = QDir(dataDir).filePath(name);
        const QFileInfo folderInfo(folder);
        if (!folderInfo.isDir())
            continue;
        const QString root = folderInfo.canonicalFilePath();
        const QDir dir(folder);
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
        while (it.hasNext()) {
            it.next();
            const QFileInfo info = it.fileInfo();
            // Links are followed by the iterator, so each file is resolved and compared with its
            // resolved folder. A file that cannot be resolved has an empty canonical path and is
            // left out too.
            if (!inside(info.canonicalFilePath(), root))
                continue; // a link leading out of the folder is never offered
            QString rel = dir.relativeFilePath(info.filePath());
            rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
            if (refusedName(rel.split(QLatin1Char('/')).join(QString())))
                continue; // a name the other side would refuse
            out.append(entryOf(name + QLatin1Char('/') + rel, info));
        }
    }
    return out;
}

// An unknown time is left out rather than written as 0, which would read as a real time in 1970.
QJsonArray toJson(const QList<AssetEntry> &entries)
{
    QJsonArray out;
    for (const AssetEntry &e : entries) {
        QJsonObject o{{QStringLiteral("p"), e.path}, {QStringLiteral("s"), e.size}};
        if (e.modifiedMs)
            o.insert(QStringLiteral("m"), *e.modifiedMs);
        out.append(o);
    }
    return out;
}

QList<AssetEntry> fromJson(const QJsonArray &array)
{
    QList<AssetEntry> out;
    for (const QJsonValue &v : array) {
        // A member that is no object becomes an empty one, which fails the test below. The paths
        // are taken as sent; toFetch has them checked by assetFile.
        const QJsonObject o = v.toObject();
        const QJsonValue p = o.value(QStringLiteral("p"));
        const QJsonValue s = o.value(QStringLiteral("s"));
        const QJsonValue m = o.value(QStringLiteral("m"));
        if (p.isString() && s.isDouble())
            out.append({p.toString(), qint64(s.toDouble()),
                        m.isDouble() ? std::optional<qint64>(m.toInteger()) : std::nullopt});
    }
    return out;
}

QList<AssetEntry> toFetch(const QList<AssetEntry> &theirs, const QString &dataDir, qint64 maxBytes)
{
    QList<AssetEntry> out;
    // Duplicates are told by the file they map to, not by their text: "art\a.png" and "art/a.png"
    // are one file. The first entry accepted for a file wins.
    QSet<QString> files;
    for (const AssetEntry &e : theirs) {
        // Fetched, it would be refused only once that much had been written to the disk.
        if (e.size < 0 || e.size > maxBytes)
            continue;
        // Caught per entry, so a refused path drops only itself and the rest of the list still
        // counts.
        try {
            const QString file = assetFile(dataDir, e.path);
            if (!files.contains(file) && shouldSend(e, localEntry(file, e.path))) {
                files.insert(file);
                out.append(e);
            }
        } catch (const BadAssetPath &) {
        }
    }
    return out;
}

QList<AssetEntry> toSend(const QList<AssetEntry> &mine, const QList<AssetEntry> &theirs)
{
    QHash<QString, AssetEntry> remote;
    // One entry with a time is enough to show that the peer keeps folders. An empty list leaves
    // this false, but then nothing is found in `remote` and every file is sent.
    bool keepsFolders = false;
    for (const AssetEntry &e : theirs) {
        remote.insert(e.path, e);
        keepsFolders = keepsFolders || e.modifiedMs.has_value();
    }
    QList<AssetEntry> out;
    for (const AssetEntry &e : mine) {
        std::optional<AssetEntry> other;
        if (const auto it = remote.constFind(e.path); it != remote.cend()) {
            other = *it;
        } else if (!keepsFolders) {
            // For our "art/x/cover.png" this looks for the peer's "art/cover.png". No entry of
            // such a list has a time, so a match makes shouldSend answer no; without a match the
            // file is sent.
            try {
                if (const auto r = remote.constFind(reducedPath(e.path)); r != remote.cend())
                    other = *r;
            } catch (const BadAssetPath &) {
            }
        }
        if (shouldSend(e, other))
            out.append(e);
    }
    return out;
}

// Here the other device is the sender and this one the receiver. Files that only one side has are
// not counted.
int newerThere(const QList<AssetEntry> &mine, const QList<AssetEntry> &theirs)
{
    QHash<QString, AssetEntry> there;
    for (const AssetEntry &e : theirs)
        there.insert(e.path, e);
    int newer = 0;
    for (const AssetEntry &e : mine)
        if (const auto it = there.constFind(e.path); it != there.cend())
            newer += shouldSend(*it, e) ? 1 : 0;
    return newer;
}

// QSaveFile writes to a temporary file and replaces the target only on commit, so the old file
// stays whole until then. Destroying the object without a commit drops what was written. The path
// is not checked here; that is assetFile's part.
std::unique_ptr<QSaveFile> startReceiving(const QString &file)
{
    const QString folder = QFileInfo(file).path();
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        throw std::runtime_error(QStringLiteral("cannot create the folder %1").arg(folder).toStdString());
    auto out = std::make_unique<QSaveFile>(file);
    if (!out->open(QIODevice::WriteOnly))
        throw std::runtime_error(QStringLiteral("cannot write %1: %2").arg(file, out->errorString()).toStdString());
    return out;
}

// The question is asked again at the end because the local file may have changed while the pieces
// arrived. One reading of the clock serves both this decision and the limit on the time set below.
bool finishReceiving(QSaveFile &received, std::optional<qint64> modifiedMs)
{
    const QString file = received.fileName();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (!shouldSend(AssetEntry{QString(), received.size(), modifiedMs}, localEntry(file, QString()), now)) {
        received.cancelWriting();
        received.commit(); // drops the temporary file
        return false;
    }
    if (!received.commit())
        throw std::runtime_error(QStringLiteral("cannot write %1: %2").arg(file, received.errorString()).toStdString());
    // A time ahead of this clock would keep every later change of the file away.
    if (modifiedMs && *modifiedMs > now)
        modifiedMs = now;
    // Without a time the file keeps the one it got when written. ReadWrite is needed because
    // WriteOnly alone would empty the file, and ExistingOnly keeps a vanished file from being
    // created anew. The new content is already in place here, so an exception from this step does
    // not mean that the old file is still there.
    if (modifiedMs) {
        QFile written(file);
        if (!written.open(QIODevice::ReadWrite | QIODevice::ExistingOnly) ||
            !written.setFileTime(QDateTime::fromMSecsSinceEpoch(*modifiedMs, Qt::UTC),
                                 QFileDevice::FileModificationTime))
            throw std::runtime_error(
                QStringLiteral("cannot set the time of %1: %2").arg(file, written.errorString()).toStdString());
    }
    return true;
}

bool writeReceived(const QString &file, const QByteArray &bytes, std::optional<qint64> modifiedMs)
{
    // Asked before anything is written, so a file that would be dropped costs no temporary file
    // and creates no folder.
    if (!shouldSend(AssetEntry{QString(), bytes.size(), modifiedMs}, localEntry(file, QString())))
        return false;
    const std::unique_ptr<QSaveFile> out = startReceiving(file);
    // A short write throws before the commit, which leaves an existing file as it was.
    if (out->write(bytes) != bytes.size())
        throw std::runtime_error(QStringLiteral("cannot write %1: %2").arg(file, out->errorString()).toStdString());
    return finishReceiving(*out, modifiedMs);
}

QByteArray readAll(const QString &file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("cannot read %1: %2").arg(file, in.errorString()).toStdString());
    return in.readAll();
}

} // namespace vexo::sync_assets

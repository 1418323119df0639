// The asset files of LAN sync: the guarded mapping of a path sent by the other device to a file
// of this data folder, the listing of this device's asset files, the rule that decides which
// files move, and the writing of a received file. A path is "<asset folder>/<…>/<name>" with "/"
// between parts, and a received file is stored under that same path; no path that reaches
// outside its asset folder (by "..", an absolute form or a symbolic link) is read or written.
//
// Pictures never go back in time: a file moves only when the other side lacks it, or when both
// modification times are known and the sender's is newer. A file whose age cannot be compared
// (an older peer lists no times) stays as it is. A time more than a day ahead of this device's
// clock cannot be right: such a file replaces no file and keeps none, and a received file is
// never given a time ahead of the clock.
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <stdexcept>

class QSaveFile;

namespace vexo {

class BadAssetPath : public std::runtime_error {
public:
    BadAssetPath() : std::runtime_error("bad asset path") {}
};

struct AssetEntry {
    QString path; // "art/cover.png"
    qint64 size = 0;
    std::optional<qint64> modifiedMs; // "m": last modification, ms since the epoch; none when unknown
    bool operator==(const AssetEntry &) const = default;
};

namespace sync_assets {

// The file a path names inside `dataDir`: every "\" is read as "/"; a path with an empty, "."
// or ".." part, a part holding ":" (a drive or a stream) or a control character (U+0000 to
// U+001F), or whose first part is not an asset
// folder, is refused; so are the asset folder alone and a path that resolves (symbolic links
// followed) outside its asset folder. Throws BadAssetPath.
QString assetFile(const QString &dataDir, const QString &path);
// "<asset folder>/<file name>" of a path ("art/x/cover.png" gives "art/cover.png"), where an
// older peer stores what it receives; throws BadAssetPath.
QString reducedPath(const QString &path);

// A day, in ms: how far a file's time may lie ahead of this device's clock and still count.
inline constexpr qint64 kAheadMs = 24LL * 3600 * 1000;
// Whether the sender's file goes to the receiver, whose file at that path is `receiver` (none
// when it has none), with this device's clock at `nowMs` (the system clock when not given).
bool shouldSend(const AssetEntry &sender, const std::optional<AssetEntry> &receiver, qint64 nowMs);
bool shouldSend(const AssetEntry &sender, const std::optional<AssetEntry> &receiver);
// The entry of one local file: its size and modification time; none when it is no file.
std::optional<AssetEntry> localEntry(const QString &file, const QString &path);
// The files the other device listed (`theirs`) that this data folder fetches: those it lacks or
// holds older, one per path; entries whose path is refused, or whose listed size is over what an
// answer may carry (`maxBytes`), are left out. Reads the files' times.
QList<AssetEntry> toFetch(const QList<AssetEntry> &theirs, const QString &dataDir, qint64 maxBytes);
// This device's files (`mine`) that go to the other device, whose list is `theirs`. A peer
// whose list carries no times is an older version that keeps what it receives as
// "<folder>/<name>": a file there stands for one of ours deeper down, which is then not sent.
QList<AssetEntry> toSend(const QList<AssetEntry> &mine, const QList<AssetEntry> &theirs);

// How many of this device's files (`mine`) the other device holds newer (its list `theirs`), so
// that it keeps its own copies.
int newerThere(const QList<AssetEntry> &mine, const QList<AssetEntry> &theirs);

// Every file of the asset folders that exist, in folder order, recursively (links followed
// while they stay inside their folder; names assetFile would refuse left out), as
// "<folder>/<relative path>" with its size.
QList<AssetEntry> localAssets(const QString &dataDir);

// [{"p": path, "s": size, "m": modified}, …]; "m" only when known.
QJsonArray toJson(const QList<AssetEntry> &entries);
// The entries of a list the other device sent; members that are not {"p": text, "s": number}
// are left out, an "m" that is not a number is read as unknown.
QList<AssetEntry> fromJson(const QJsonArray &array);

// A file received from the other device, modified at `modifiedMs`: written (with that time, so
// that both sides then agree on it, or with now when it lies ahead of the clock) unless a file
// is there that shouldSend would keep. Answers whether it was written. Throws
// std::runtime_error.
bool writeReceived(const QString &file, const QByteArray &bytes, std::optional<qint64> modifiedMs);
// The same in two steps, for a file that arrives a piece at a time: a temporary file beside
// `file` (its folder created when missing) to write the pieces to, then kept under the file's
// name, or dropped when a file is there that shouldSend would keep. Both throw
// std::runtime_error.
std::unique_ptr<QSaveFile> startReceiving(const QString &file);
bool finishReceiving(QSaveFile &received, std::optional<qint64> modifiedMs);
// The whole file; throws std::runtime_error when it cannot be read.
QByteArray readAll(const QString &file);

} // namespace sync_assets
} // namespace vexo

// The asset files of LAN sync: the guarded mapping of a path sent by the other device to a file
// of this data folder, the listing of this device's asset files, and the writing of a received
// file. A path is "<asset folder>/<…>/<name>" with "/" between parts; no path that reaches
// outside its asset folder (by "..", an absolute form or a symbolic link) is read or written.
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QList>
#include <QString>
#include <stdexcept>

namespace vexo {

class BadAssetPath : public std::runtime_error {
public:
    BadAssetPath() : std::runtime_error("bad asset path") {}
};

struct AssetEntry {
    QString path; // "art/cover.png"
    qint64 size = 0;
    bool operator==(const AssetEntry &) const = default;
};

namespace sync_assets {

// The file a path names inside `dataDir`: every "\" is read as "/"; a path with an empty, "."
// or ".." part, a part holding ":" (a drive or a stream), or whose first part is not an asset
// folder, is refused; so are the asset folder alone and a path that resolves (symbolic links
// followed) outside its asset folder. Throws BadAssetPath.
QString assetFile(const QString &dataDir, const QString &path);
// Where a received file is written: "<asset folder>/<file name>" of the path, where the data
// store's look-up by name finds it. Throws BadAssetPath like assetFile.
QString receivedFile(const QString &dataDir, const QString &path);
// The same as a relative path ("art/x/cover.png" gives "art/cover.png"); throws BadAssetPath.
QString reducedPath(const QString &path);

// Every file of the asset folders that exist, in folder order, recursively (links followed
// while they stay inside their folder; names holding ":" left out), as
// "<folder>/<relative path>" with its size.
QList<AssetEntry> localAssets(const QString &dataDir);

QJsonArray toJson(const QList<AssetEntry> &entries);
// The entries of a list the other device sent; members that are not {"p": text, "s": number}
// are left out.
QList<AssetEntry> fromJson(const QJsonArray &array);

// Writes `bytes` to a temporary file beside `file` and renames it over `file`, creating the
// folder when missing; a failure leaves the old file whole. Throws std::runtime_error.
void writeReplacing(const QString &file, const QByteArray &bytes);
// The whole file; throws std::runtime_error when it cannot be read.
QByteArray readAll(const QString &file);

} // namespace sync_assets
} // namespace vexo

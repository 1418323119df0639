// Copies of user files inside the data folder's asset sub-folders. A copy is named by the
// milliseconds of the moment of copying; when that name is taken (two files of one name within
// one millisecond, or a clock set back) a counter is added, so an existing file is never replaced.
#pragma once

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>
#include <stdexcept>
#include <utility>

namespace vexo {

struct AssetCopyError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// `fileName` split into its base name, with every character but A-Z, a-z, 0-9, "_" and "-" made
// "_", and its last extension with the dot ("" when it has none; a leading dot is no extension).
std::pair<QString, QString> safeBaseAndExtension(const QString &fileName);

// "<ms>_<name>", then "<ms>_1_<name>", "<ms>_2_<name>", … until one is free.
QString assetCandidateName(qint64 ms, const QString &fileName, int counter);
// The name a stamped copy shows: its file name without the leading milliseconds and "_"
// ("1797461597016_Quotes.xlsx" → "Quotes.xlsx"); a name without a stamp as it is.
QString assetShownName(const QString &fileName);

// Copies `source` into `folder` under the first free stamped name and returns the copy's full
// path. Throws AssetCopyError when the source is missing or the copy fails.
QString copyIntoFolder(const QString &folder, const QString &source);
// The same, named by a stamp of the caller's choosing in place of the milliseconds.
QString copyIntoFolder(const QString &folder, const QString &source, qint64 stamp);
// Writes `bytes` into `folder` as "<prefix><ms><suffix>" (with "_<n>" before the suffix when
// taken) and returns the full path. Throws AssetCopyError on failure.
QString writeIntoFolder(const QString &folder, const QString &prefix, const QString &suffix, const QByteArray &bytes);

// A note picture: the copy's full path in the notes sub-folder, or "" on any failure.
QCoro::Task<QString> importNoteImage(QString path);
// Clipboard picture bytes stored as "paste_<ms>.png" in the notes sub-folder; "" on failure.
QString storePastedNoteImage(const QByteArray &bytes);

} // namespace vexo

// What crash_mode_child writes and crash_loop --mode checks: the names, sizes and markers both
// sides must agree on.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vexo::crash {

inline constexpr int kBulkRows = 3000; // to-dos in every data folder, so that copies take a while
inline constexpr int kAssetFiles = 24; // files in art/
inline constexpr int kBatchRows = 40;  // to-dos of one merged batch (an import holds ten times as many)
inline constexpr int kPeerRows = 60;   // to-dos of the other installation's exchange file
inline const QString kGenerationKey = QStringLiteral("crash_generation"); // import: the document's number
inline const QString kBatchKey = QStringLiteral("crash_batch");           // merge: the newest batch
inline const QString kRestoreKey = QStringLiteral("crash_restore");       // restore: "backup" or "live-N"
inline const QString kRestoredValue = QStringLiteral("backup");

// restore: the asset folder the backup brings, which today's data lacks before every restore.
inline constexpr int kRestoreFiles = 48;
inline const QString kRestoreFolder = QStringLiteral("recipes");
inline QString restoreFileName(int i) { return QStringLiteral("dish-%1.jpg").arg(i); }
inline QByteArray restoreBytes(int i) { return QByteArray(196608 + i * 1013, char('A' + i % 26)); }
inline QString assetName(int i) { return QStringLiteral("cover-%1.png").arg(i); }
inline QByteArray assetBytes(int i) { return QByteArray(16384 + i * 997, char('a' + i % 26)); }

// "g<tag>-<i>": rows of one import document or one merged batch.
inline QString generationTitle(qint64 tag, int i) { return QStringLiteral("g%1-%2").arg(tag).arg(i); }
inline QString batchUid(qint64 tag, int i)
{
    return QStringLiteral("%1").arg(tag * 10000 + i, 18, 16, QLatin1Char('0'));
}

// The long operations crash_loop --mode knows.
inline const QStringList &crashModes()
{
    static const QStringList modes = {QStringLiteral("import"), QStringLiteral("merge"),   QStringLiteral("folder"),
                                      QStringLiteral("backup"), QStringLiteral("restore"), QStringLiteral("move")};
    return modes;
}

// Runs the loop of one mode (crash_modes.cpp); the exit code of crash_loop.
int runModeLoop(const QString &mode, int kills, quint32 seed, const QString &dir, bool verbose);

} // namespace vexo::crash

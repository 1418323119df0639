// The game library without widgets: the snapshot one load reads, and the texts and rules of the
// scan and import that tests check without a screen.
#pragma once

#include "core/records/launchers.h"
#include "services/game_scanner.h"
#include "ui/kit/section_loader.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vexo {

struct GamingSnapshot {
    QList<Launcher> launchers;        // by name
    std::optional<QString> coverSize; // the stored size word, when it was read and is set
};

// One load: every launcher; the stored cover size too when `withSize`.
QCoro::Task<GamingSnapshot> loadGamingSnapshot(bool withSize);
// The section's loader; `withSize` answers whether the stored cover size is still to be read.
SectionLoader<GamingSnapshot> gamingLoader(std::function<bool()> withSize);

// Tile width limit of a size word: 168 for "s" (and anything unknown), 224 for "m", 290 for "l".
int coverMaxWidth(const QString &size);

// What a tile without a picture shows: the name's first character, "?" for an empty name.
QString coverInitial(const QString &name);

// The folder list of the setting: split on line feeds, trimmed, empty pieces dropped.
QStringList parseScanDirs(const QString &stored);
QString joinScanDirs(const QStringList &dirs);

// "Scanning Steam, Epic & Xbox libraries…", or "… and <n> folder(s)…".
QString scanStatusText(int folders);
QString fetchStatusText(int done, int total);
QString importSummaryText(int done, int withArt);
inline const QString kNoGamesFound =
    QStringLiteral("No games found \u2014 is Steam installed? You can also point the scan at your own folders.");

// Ticks every found game whose "<source>:<appId>" is not among the launchers'.
void preselect(QList<ScannedGame> &games, const QList<Launcher> &launchers);
// The record the art look-ups take for a launcher: its appId, or its name when that is empty.
ScannedGame scannedGameFor(const Launcher &l);
// A new launcher for a found game and its cover path ("" for none).
Launcher launcherFor(const ScannedGame &g, const QString &imagePath);

} // namespace vexo

// The two paced batches of the films and series shelf: posters for the titles that have none,
// and the season count of every series. Both ask the film database only with the user's key,
// one request at a time, and stop before the next title once `alive` says the shelf is gone.
#pragma once

#include "core/records/collections.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace vexo {

// Titles whose stored poster path is empty or names no file. The stored path itself is tested:
// one that points into an old data folder counts as missing.
QList<MediaItem> missingPosters(const QList<MediaItem> &items);

struct BatchHooks {
    std::function<bool()> alive;                   // false: stop before the next title
    std::function<void(const MediaItem &)> stored; // after a title was written
    std::function<void(int done, int total)> step; // after each title
    int pauseMs = 0;                               // between titles, after the last one too
};

// Fetches each title's poster with MediaArt.resolve and writes only its path into its row by id
// (no change counter advances). Answers how many titles were looked at.
QCoro::Task<int> fetchPosters(QList<MediaItem> missing, BatchHooks hooks);

// Looks up each series' season count and writes its database id and season total by id (a data
// change); nothing else of the row. Answers the number of series that now have a new season to
// watch, or none when it stopped early.
QCoro::Task<std::optional<int>> checkSeasons(QList<MediaItem> series, BatchHooks hooks);

// "All caught up — …" or "<n> series has/have a new season to watch!".
QString seasonCheckSummary(int found);

inline const QString kSeasonsNeedKey = QStringLiteral("Add a free TMDB API key in Settings to check for new seasons.");

// Waits `ms` on the event loop.
QCoro::Task<> pauseFor(int ms);

} // namespace vexo

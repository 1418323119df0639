// The backlog hub and its game shelf without widgets: the hub's tab and size rules, the game
// shelf's snapshot, its filters (saved as JSON) and the texts tests check without a screen.
#pragma once

#include "core/records/collections.h"
#include "ui/kit/parted_loader.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vexo {

// ---- hub ----

// Largest tile width of a poster size: 205 for "m", 265 for "l", 150 for anything else.
int posterExtent(const QString &size);

struct BacklogHubSettings {
    QString tab; // stored values, applied unchecked
    QString size;
};
QCoro::Task<BacklogHubSettings> loadBacklogHubSettings();

// ---- game shelf ----

struct BacklogFilters {
    std::optional<QString> status;
    std::optional<QString> platform;
    std::optional<QString> launcher;
    std::optional<QString> year;
    std::optional<QString> genre;

    bool any() const { return status || platform || launcher || year || genre; }
    QString toJson() const;
    // None for a text that is not a JSON object.
    static std::optional<BacklogFilters> fromJson(const QString &text);
    bool operator==(const BacklogFilters &) const = default;
};

// What the shelf counts over all games, worked out off the interface thread as each load reads them.
struct BacklogFacts {
    QHash<QString, int> statusCounts;
    QStringList statusesInUse, genresInUse, platformsInUse; // distinct, as the games carry them
    QList<BacklogGame> missingCovers;                       // gamesMissingCovers
};
BacklogFacts backlogFacts(const QList<BacklogGame> &games);

struct BacklogSnapshot {
    QList<BacklogGame> games; // by name, case-insensitive
    BacklogFacts facts;
    QStringList statusOptions;
    QStringList genreOptions;
    QStringList platformOptions;
};
// After saves that name their games only those are read again.
PartedLoader<BacklogSnapshot> backlogLoader();

// What the shelf reads once when it starts: the saved filters and the filter switch.
struct BacklogShelfSettings {
    std::optional<BacklogFilters> filters;
    bool filtersOpen = true;
};
QCoro::Task<BacklogShelfSettings> loadBacklogShelfSettings();

bool passesBacklogFilters(const BacklogGame &g, const BacklogFilters &f, const QString &query);
// The games that pass; with no filter and no search, `games` itself (shared, not copied).
QList<BacklogGame> filterBacklog(const QList<BacklogGame> &games, const BacklogFilters &f, const QString &query);
// Trimmed, non-empty, distinct launcher (or lastFinished) values sorted by character codes.
QStringList distinctLaunchers(const QList<BacklogGame> &games);
QStringList distinctYears(const QList<BacklogGame> &games);
// Games with no usable cover as stored (the path is empty or names no file).
QList<BacklogGame> gamesMissingCovers(const QList<BacklogGame> &games);

// The seven statuses the game dialog offers, in order.
const QStringList &backlogStatuses();
// Star i (1..5) clicked on a score: i, or 0 when the score already is i.
int toggledScore(int score, int star);

QString backlogCountText(int all);             // "<n> games"
QString backlogShownText(int shown, int all);  // "<shown> of <all>"
QString backlogFetchText(int done, int total); // "cover art <done>/<total>"
inline const QString kNoGamesMatch = QStringLiteral("No games match this filter.");

} // namespace vexo

// The films and series shelf without widgets: the snapshot one load reads, the saved filters,
// the visible titles and the texts of the header, tiles and editor.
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

// The five saved filters; none means "All".
struct FilmsFilters {
    std::optional<QString> status, type, platform, genre, year;
    bool any() const { return status || type || platform || genre || year; }
    bool operator==(const FilmsFilters &) const = default;
};
// The setting's JSON object, members in the order status, type, platform, genre, year.
QString encodeFilmsFilters(const FilmsFilters &f);
// None when the text is not a JSON object; a missing or null member means "All".
std::optional<FilmsFilters> decodeFilmsFilters(const QString &text);

// What the shelf's header and filter rows count over all titles, worked out off the interface
// thread as each load reads them.
struct FilmsFacts {
    QHash<QString, int> statusCounts;
    QStringList platforms;                  // filmPlatforms
    QStringList years;                      // filmYears
    int newSeasons = 0;                     // newSeasonCount
    QStringList statusesInUse, genresInUse; // distinct, as the titles carry them
};
FilmsFacts filmsFacts(const QList<MediaItem> &items);

struct FilmsSnapshot {
    QList<MediaItem> items; // by name, ignoring case
    FilmsFacts facts;
    bool alertsOn = false;
    QStringList statusOptions; // the vocabulary, then statuses in use
    QStringList genreOptions;
    // Read only by the first load: the saved filters and whether the filter rows show.
    std::optional<FilmsFilters> filters;
    std::optional<bool> filtersOpen;
};
// The shelf's loader; `first` answers whether the saved filters are still to be read.
// After saves that name their titles only those are read again.
PartedLoader<FilmsSnapshot> filmsLoader(std::function<bool()> first);

struct FilmsView {
    FilmsFilters filters;
    QString query; // lower-cased contains on the name, untrimmed
    bool newOnly = false;
    bool passes(const MediaItem &m) const;
};
// The titles that pass; with no filter, search or new-season choice, `items` itself (shared).
QList<MediaItem> filterFilms(const QList<MediaItem> &items, const FilmsView &view);

// The trimmed, distinct, non-empty platforms or years watched, in character-code order.
QStringList filmPlatforms(const QList<MediaItem> &items);
QStringList filmYears(const QList<MediaItem> &items);
int newSeasonCount(const QList<MediaItem> &items);

QString titlesCountText(int n);                   // "<n> titles", always plural
QString postersProgressText(int done, int total); // "posters 5/7"
QString newSeasonPillText(int k);                 // "1 new season to watch", "2 new seasons to watch"
QString checkingText(int done, int total);        // "Checking 2/5"
// The tile's season text for a series with a known total: "S3/5", "S–/4"; "" otherwise.
QString seasonBadgeText(const MediaItem &m);
QString newSeasonTooltip(const MediaItem &m);
// The editor's season status line: the text and whether it is the "new season" (warn) one.
struct SeasonLine {
    QString text;
    bool behind = false;
};
std::optional<SeasonLine> seasonStatusLine(int current, int total);

inline const QString kNeedKeyHint = QStringLiteral("Add a free TMDB API key in Settings to fetch all posters");
inline const QString kNoTitlesMatch = QStringLiteral("No titles match this filter.");
inline const QString kSeasonCheckFailed =
    QStringLiteral("Couldn't check seasons \u2014 needs a TMDB key (Settings) or no match found.");
// The statuses the editor offers, in this order.
const QStringList &filmStatuses();

} // namespace vexo

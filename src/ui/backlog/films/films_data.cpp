/*
 * Turns stored media rows into what the films shelf shows: a snapshot per load, the filtered list,
 * and the texts of header, tiles and editor. A load starts in filmsLoader; readFilms fetches the
 * titles, filmsOf adds the facts, the alert switch and the tag choices, and the first load also
 * adds the saved filters. Those filters are stored as one JSON text, written by encodeFilmsFilters
 * and read back by decodeFilmsFilters. The counting and filtering functions read only their
 * arguments, which is why filmsFacts can run off the interface thread.
 */
#include "ui/backlog/films/films_data.h"

#include "core/app_db.h"
#include "core/ops/collection_ops.h"
#include "core/ops/tag_ops.h"
#include "core/settings/films_settings.h"
#include "core/settings/setting_store.h"
#include "core/tables.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <algorithm>

namespace vexo {

namespace {

// Qt does the quoting and escaping, so a quote or backslash in a value cannot break the object
// text built around it: a"b becomes ["a\"b"] and, without the brackets, "a\"b".
QString jsonValue(const std::optional<QString> &v)
{
    if (!v)
        return QStringLiteral("null");
    // A one-element array gives the string's JSON form; its brackets are cut off.
    const QByteArray a = QJsonDocument(QJsonArray{*v}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(a.mid(1, a.size() - 2));
}

// A missing key yields an undefined value, which is not a string, so missing, null and non-string
// members all come back as none.
std::optional<QString> member(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isString())
        return v.toString();
    return std::nullopt;
}

QStringList labels(const QList<Tag> &tags)
{
    QStringList out;
    for (const Tag &t : tags)
        out << t.label;
    return out;
}

// Two sets are needed: one of raw texts, so that a repeat is skipped before trimming, and one of
// trimmed texts, so that variants merge. With "Cinema", "Cinema " and "Cinema", the third is
// skipped as stored, the second trims to a known text, and the result is one "Cinema". Blank texts
// are dropped.
QStringList distinctTrimmed(const QList<MediaItem> &items, QString MediaItem::*field)
{
    // Each stored text is trimmed once: a few distinct ones stand in thousands of titles.
    QSet<QString> stored, seen;
    QStringList out;
    for (const MediaItem &m : items) {
        const QString &raw = m.*field;
        if (stored.contains(raw))
            continue;
        stored.insert(raw);
        const QString v = raw.trimmed();
        if (!v.isEmpty() && !seen.contains(v)) {
            seen.insert(v);
            out << v;
        }
    }
    std::sort(out.begin(), out.end()); // character-code order
    return out;
}

} // namespace

// Written from a pattern because QJsonObject keeps its keys sorted and would lose the member
// order. All five values go into a single arg call, which fills the places in one pass, so a value
// that itself contains "%2" is not replaced again.
QString encodeFilmsFilters(const FilmsFilters &f)
{
    return QStringLiteral("{\"status\":%1,\"type\":%2,\"platform\":%3,\"genre\":%4,\"year\":%5}")
        .arg(jsonValue(f.status), jsonValue(f.type), jsonValue(f.platform), jsonValue(f.genre), jsonValue(f.year));
}

std::optional<FilmsFilters> decodeFilmsFilters(const QString &text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    // Broken JSON and an empty text both give a null document, so they end here as well as arrays
    // do.
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    return FilmsFilters{member(o, "status"), member(o, "type"), member(o, "platform"), member(o, "genre"),
                        member(o, "year")};
}

namespace {
// The titles with their facts, the alert switch and the tag choices; the saved filters on the
// first load.
QCoro::Task<FilmsSnapshot> filmsOf(QList<MediaItem> items)
{
    AppDb &db = AppDb::instance();
    FilmsSnapshot s;
    s.items = std::move(items);
    // The lambda holds its own shared copy of the list, so the worker does not depend on the
    // snapshot in this coroutine while it walks all titles.
    auto facts = offUiThread([items = s.items] { return filmsFacts(items); });
    s.facts = co_await std::move(facts);
    auto alerts = settings::get(films_settings::kAlertNewSeasons);
    s.alertsOn = co_await std::move(alerts);
    // Needs the facts first: the statuses in use are passed along so that one missing from the
    // vocabulary can still be offered. The genres below work the same way.
    auto st = ops::tagOptions(db, QStringLiteral("media_status"), s.facts.statusesInUse);
    s.statusOptions = labels(co_await std::move(st));
    auto gn = ops::tagOptions(db, QStringLiteral("media_genre"), s.facts.genresInUse);
    s.genreOptions = labels(co_await std::move(gn));
    co_return s;
}

// Fills the caller's snapshot in place, so that snapshot must live until this task is done. With
// no saved text the filters stay none, and the shelf then keeps the ones it has.
QCoro::Task<> readSavedFilters(FilmsSnapshot &s)
{
    auto saved = settings::get(films_settings::kFilters);
    const QString text = co_await std::move(saved);
    if (!text.isEmpty())
        s.filters = decodeFilmsFilters(text);
    auto open = settings::get(films_settings::kFiltersOpen);
    s.filtersOpen = co_await std::move(open);
}

// The one part's reads: after saves that name their titles, only those are read again.
using FilmsReads = OnePartReads<std::optional<FilmsSnapshot>>;
using FilmsParts = OnePartLoader<std::optional<FilmsSnapshot>>;

// Reads every title when all rows are marked changed or when there is no earlier snapshot to build
// on; otherwise it hands over the earlier list with the changed ids. The facts are worked out
// again over the whole list either way, since one changed title can move any count.
QCoro::Task<> readFilms(FilmsReads &r, NoAsk &, const PartRows &rows)
{
    AppDb &db = AppDb::instance();
    auto read = rows.all || !r.snapshot ? ops::media(db) : ops::media(db, r.snapshot->items, rows.ids());
    QList<MediaItem> items = co_await std::move(read);
    r.snapshot = co_await filmsOf(std::move(items));
}

// The shared pointer and the ticket are taken by value, so the coroutine keeps them alive across
// its waits. Snapshots from later loads carry no saved filters, so a reload does not overwrite
// what the user has chosen since.
QCoro::Task<FilmsSnapshot> loadFilmsChanged(std::shared_ptr<FilmsParts> parts, LiveReload::Ticket ticket, bool first)
{
    FilmsSnapshot s = *co_await readOnePart(std::move(parts), std::move(ticket));
    if (first)
        co_await readSavedFilters(s);
    co_return s;
}
} // namespace

// The tests combine with "and", and an unset one lets every title through: status "Watching" with
// the search "dar" keeps only titles being watched whose name contains "dar" in either case.
bool FilmsView::passes(const MediaItem &m) const
{
    if (newOnly && !m.hasNewSeason())
        return false;
    if (filters.status && m.status != *filters.status)
        return false;
    if (filters.type && m.type != *filters.type)
        return false;
    if (filters.platform && m.platform != *filters.platform)
        return false;
    if (filters.genre && m.genre != *filters.genre)
        return false;
    if (filters.year && m.yearWatched != *filters.year)
        return false;
    return query.isEmpty() || m.name.toLower().contains(query.toLower());
}

// Order is kept, so the grid shows the titles in the order of the loaded list.
QList<MediaItem> filterFilms(const QList<MediaItem> &items, const FilmsView &view)
{
    if (!view.newOnly && !view.filters.any() && view.query.isEmpty())
        return items;
    QList<MediaItem> out;
    for (const MediaItem &m : items)
        if (view.passes(m))
            out << m;
    return out;
}

QStringList filmPlatforms(const QList<MediaItem> &items) { return distinctTrimmed(items, &MediaItem::platform); }
QStringList filmYears(const QList<MediaItem> &items) { return distinctTrimmed(items, &MediaItem::yearWatched); }

int newSeasonCount(const QList<MediaItem> &items)
{
    return int(std::count_if(items.begin(), items.end(), [](const MediaItem &m) { return m.hasNewSeason(); }));
}

FilmsFacts filmsFacts(const QList<MediaItem> &items)
{
    // Each value's first appearance in one pass: collecting every title's values and removing
    // the repeats afterwards hashed ten thousand of them for a handful.
    FilmsFacts f;
    QSet<QString> genres;
    for (const MediaItem &m : items) {
        // Indexing inserts a zero for a new status and the increment returns the old count, so
        // only the first title of a status adds it to the list. Watching, Dropped, Watching gives
        // counts 2 and 1 and the list Watching, Dropped.
        if (f.statusCounts[m.status]++ == 0)
            f.statusesInUse << m.status;
        // Genres are not counted, so a set is enough to spot the first appearance.
        if (!genres.contains(m.genre)) {
            genres.insert(m.genre);
            f.genresInUse << m.genre;
        }
    }
    f.platforms = filmPlatforms(items);
    f.years = filmYears(items);
    f.newSeasons = newSeasonCount(items);
    return f;
}

QString titlesCountText(int n) { return QStringLiteral("%1 titles").arg(n); }

QString postersProgressText(int done, int total) { return QStringLiteral("posters %1/%2").arg(done).arg(total); }

QString newSeasonPillText(int k)
{
    return QStringLiteral("%1 new season%2 to watch").arg(k).arg(k == 1 ? QString() : QStringLiteral("s"));
}

QString checkingText(int done, int total) { return QStringLiteral("Checking %1/%2").arg(done).arg(total); }

QString seasonBadgeText(const MediaItem &m)
{
    if (!m.isSeries() || m.totalSeasons <= 0)
        return {};
    const QString cur = m.currentSeason == 0 ? QStringLiteral("\u2013") : QString::number(m.currentSeason);
    return QStringLiteral("S%1/%2").arg(cur).arg(m.totalSeasons);
}

QString newSeasonTooltip(const MediaItem &m)
{
    return QStringLiteral("New season! You're on S%1, S%2 is out").arg(m.currentSeason).arg(m.totalSeasons);
}

// Season 3 of 5 gives the warning with "2 behind"; season 5 of 5 gives "Up to date". A zero on
// either side means not started or no known total, and then there is no line at all.
std::optional<SeasonLine> seasonStatusLine(int current, int total)
{
    if (total > 0 && current > 0 && current < total)
        return SeasonLine{QStringLiteral("New season to watch! You're on S%1 \u2014 S%2 is out (%3 behind).")
                              .arg(current)
                              .arg(total)
                              .arg(total - current),
                          true};
    if (total > 0 && current >= total && current > 0)
        return SeasonLine{QStringLiteral("Up to date \u2014 S%1 is the latest.").arg(total), false};
    return std::nullopt;
}

// Built on the first call and kept for the life of the program, so callers may hold the reference.
const QStringList &filmStatuses()
{
    static const QStringList s = {QStringLiteral("To Watch"),   QStringLiteral("Watching"), QStringLiteral("Completed"),
                                  QStringLiteral("Continuing"), QStringLiteral("On Hold"),  QStringLiteral("Dropped")};
    return s;
}

// The parts object is shared with the load function and so outlives single loads; its kept
// snapshot is what a partial read builds on. `first` is asked anew at the start of each load, not
// once when the loader is made.
PartedLoader<FilmsSnapshot> filmsLoader(std::function<bool()> first)
{
    auto parts = std::make_shared<FilmsParts>(
        QList<FilmsParts::Part>{{QStringLiteral("titles"),
                                 {table::kMedia, table::kTags, films_settings::kAlertNewSeasons.change()},
                                 readFilms,
                                 {},
                                 table::kMedia}});
    return {{parts->tables(),
             false,
             [parts, first = std::move(first)](LiveReload::Ticket t) {
                 return loadFilmsChanged(parts, std::move(t), first());
             },
             {films_settings::kFilters.change(), films_settings::kFiltersOpen.change()}},
            parts->declared()};
}

} // namespace vexo

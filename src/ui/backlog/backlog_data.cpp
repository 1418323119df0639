/*
 * Turns the stored backlog games into the snapshot that a shelf shows, and holds the plain rules
 * applied to it, such as filtering, counting and wording. The loader has a single part whose
 * reader fetches the rows, works out facts from them and then asks for tag choices based on those
 * facts. The finished snapshot is kept between loads, so a later load can start from its games and
 * read again just the rows that changed. Filters are saved as JSON through two parallel arrays,
 * one of keys and one of members, which must stay in step.
 */
#include "ui/backlog/backlog_data.h"

#include "core/app_db.h"
#include "core/count_text.h"
#include "core/ops/collection_ops.h"
#include "core/ops/tag_ops.h"
#include "core/settings/backlog_settings.h"
#include "core/settings/setting_store.h"
#include "core/tables.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <algorithm>

namespace vexo {

// The hub's "s" segment has no branch of its own: it ends at 150 together with an empty size and
// an unknown word.
int posterExtent(const QString &size)
{
    if (size == QLatin1String("m"))
        return 205;
    if (size == QLatin1String("l"))
        return 265;
    return 150;
}

QCoro::Task<BacklogHubSettings> loadBacklogHubSettings()
{
    BacklogHubSettings s;
    // The reads run one after the other: the size is asked for once the tab has arrived.
    auto tab = settings::get(backlog_settings::kTab);
    s.tab = co_await std::move(tab);
    auto size = settings::get(backlog_settings::kPosterSize);
    s.size = co_await std::move(size);
    co_return s;
}

namespace {
// These words are the keys in the saved text. Renaming one makes the value saved under the old key
// load as unset.
const char *const kFilterKeys[5] = {"status", "platform", "launcher", "year", "genre"};

// Entry i belongs to key i above, so both arrays must keep the same order. A new filter needs an
// entry in both, a higher count in the two JSON loops, and its own test in any() and
// passesBacklogFilters.
std::optional<QString> BacklogFilters::*const kFilterMembers[5] = {&BacklogFilters::status, &BacklogFilters::platform,
                                                                   &BacklogFilters::launcher, &BacklogFilters::year,
                                                                   &BacklogFilters::genre};

QStringList labelsOf(const QList<Tag> &tags)
{
    QStringList out;
    for (const Tag &t : tags)
        out << t.label;
    return out;
}

// The member pointer picks the column to read, so launchers and years share this code. The set
// answers "seen already?" while the list carries the result.
QStringList distinctOf(const QList<BacklogGame> &games, QString BacklogGame::*field)
{
    QSet<QString> seen;
    QStringList out;
    for (const BacklogGame &g : games) {
        // Trimming comes before the tests, so " Steam", "Steam" and "  " together give the single
        // entry "Steam".
        const QString v = (g.*field).trimmed();
        if (!v.isEmpty() && !seen.contains(v)) {
            seen.insert(v);
            out << v;
        }
    }
    // Capitals sort before small letters: "Steam" comes before "epic".
    std::sort(out.begin(), out.end()); // by character codes
    return out;
}
} // namespace

QString BacklogFilters::toJson() const
{
    QJsonObject o;
    for (int i = 0; i < 5; ++i) {
        // An unset filter is written as null, which keeps it apart from a filter set to the empty
        // string. With just the status set, the text is
        // {"genre":null,"launcher":null,"platform":null,"status":"Finished","year":null}.
        const auto &v = this->*kFilterMembers[i];
        o.insert(QLatin1String(kFilterKeys[i]), v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null));
    }
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

std::optional<BacklogFilters> BacklogFilters::fromJson(const QString &text)
{
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &err);
    // An empty text fails to parse, and "[]" parses but is no object; both give no filters at all,
    // as opposed to a filter set with nothing chosen.
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    BacklogFilters f;
    for (int i = 0; i < 5; ++i) {
        // A key that is absent yields an undefined value, so absent, null and non-string values
        // all leave the filter unset: {"year":2024} is ignored, {"year":"2024"} is taken.
        const QJsonValue v = o.value(QLatin1String(kFilterKeys[i]));
        if (v.isString())
            f.*kFilterMembers[i] = v.toString();
    }
    return f;
}

namespace {
// The facts and the tag choices of `games`, read as a whole or again from the kept ones.
QCoro::Task<BacklogSnapshot> backlogOf(QList<BacklogGame> games)
{
    BacklogSnapshot s;
    s.games = std::move(games);
    // The lambda holds its own reference to the implicitly shared list, so the rows stay alive on
    // the other thread without a deep copy.
    auto facts = offUiThread([games = s.games] { return backlogFacts(games); });
    s.facts = co_await std::move(facts);
    // The three tag reads need the in-use lists, so they can't start before the facts are there.
    auto st = ops::tagOptions(AppDb::instance(), QStringLiteral("game_status"), s.facts.statusesInUse);
    s.statusOptions = labelsOf(co_await std::move(st));
    auto ge = ops::tagOptions(AppDb::instance(), QStringLiteral("game_genre"), s.facts.genresInUse);
    s.genreOptions = labelsOf(co_await std::move(ge));
    auto pl = ops::tagOptions(AppDb::instance(), QStringLiteral("game_platform"), s.facts.platformsInUse);
    s.platformOptions = labelsOf(co_await std::move(pl));
    co_return s;
}

// The one part's reads: after saves that name their games, only those are read again.
using BacklogReads = OnePartReads<std::optional<BacklogSnapshot>>;
using BacklogParts = OnePartLoader<std::optional<BacklogSnapshot>>;

QCoro::Task<> readBacklog(BacklogReads &r, NoAsk &, const PartRows &rows)
{
    AppDb &db = AppDb::instance();
    // The whole table is read when the change names no particular rows or when no earlier snapshot
    // exists to build on. Otherwise the kept games and the changed ids go in.
    auto read = rows.all || !r.snapshot ? ops::backlog(db) : ops::backlog(db, r.snapshot->games, rows.ids());
    QList<BacklogGame> games = co_await std::move(read);
    // Facts and tag choices are worked out anew for the full list even after a change to one row.
    // The kept snapshot is replaced at the very end, so a read that throws leaves the earlier one
    // in place.
    r.snapshot = co_await backlogOf(std::move(games));
}

QCoro::Task<BacklogSnapshot> loadBacklogChanged(std::shared_ptr<BacklogParts> parts, LiveReload::Ticket ticket)
{
    // The dereference relies on readBacklog having filled the snapshot by the time the part is
    // done.
    co_return *co_await readOnePart(std::move(parts), std::move(ticket));
}
} // namespace

QCoro::Task<BacklogShelfSettings> loadBacklogShelfSettings()
{
    BacklogShelfSettings s;
    auto filters = settings::get(backlog_settings::kFilters);
    const QString text = co_await std::move(filters);
    // An empty text and one that fromJson refuses look the same to the caller: filters holds no
    // value.
    if (!text.isEmpty())
        s.filters = BacklogFilters::fromJson(text);
    auto open = settings::get(backlog_settings::kFiltersOpen);
    s.filtersOpen = co_await std::move(open);
    co_return s;
}

// The conditions are joined by "and", and an unset filter lets everything through. Filter values
// must match exactly, including case; for the genre it is enough that one of the game's tags is
// equal.
bool passesBacklogFilters(const BacklogGame &g, const BacklogFilters &f, const QString &query)
{
    if (f.status && g.status != *f.status)
        return false;
    if (f.platform && g.platform != *f.platform)
        return false;
    if (f.launcher && g.launcher != *f.launcher)
        return false;
    if (f.year && g.lastFinished != *f.year)
        return false;
    if (f.genre && !g.genreTags().contains(*f.genre))
        return false;
    if (!query.isEmpty()) {
        // The search ignores case and matches inside the name or the developer, so "zel" finds
        // "Zelda". Spaces in the query count as part of it.
        const QString q = query.toLower();
        if (!g.name.toLower().contains(q) && !g.developer.toLower().contains(q))
            return false;
    }
    return true;
}

QList<BacklogGame> filterBacklog(const QList<BacklogGame> &games, const BacklogFilters &f, const QString &query)
{
    if (!f.any() && query.isEmpty())
        return games;
    QList<BacklogGame> out;
    for (const BacklogGame &g : games)
        if (passesBacklogFilters(g, f, query))
            out << g;
    return out;
}

QStringList distinctLaunchers(const QList<BacklogGame> &games) { return distinctOf(games, &BacklogGame::launcher); }
QStringList distinctYears(const QList<BacklogGame> &games) { return distinctOf(games, &BacklogGame::lastFinished); }

BacklogFacts backlogFacts(const QList<BacklogGame> &games)
{
    // One pass that keeps each value's first appearance: collecting every game's values and
    // removing the repeats afterwards hashed and split ten thousand of them for a handful.
    BacklogFacts f;
    QSet<QString> genreTexts, genres, platforms;
    for (const BacklogGame &g : games) {
        // The increment returns the old count, so 0 marks a first appearance. Finished, Backlog,
        // Finished gives counts of 2 and 1 and the list Finished, Backlog.
        if (f.statusCounts[g.status]++ == 0)
            f.statusesInUse << g.status;
        // Whole genre texts are remembered first, so a text shared by many games is split once;
        // the second set then drops tags that occur in different texts.
        if (!genreTexts.contains(g.genre)) {
            genreTexts.insert(g.genre);
            for (const QString &t : g.genreTags())
                if (!genres.contains(t)) {
                    genres.insert(t);
                    f.genresInUse << t;
                }
        }
        if (!platforms.contains(g.platform)) {
            platforms.insert(g.platform);
            f.platformsInUse << g.platform;
        }
    }
    // This looks at the disk for each game with a path, which is a reason to run the whole
    // function off the interface thread, as backlogOf does.
    f.missingCovers = gamesMissingCovers(games);
    return f;
}

QList<BacklogGame> gamesMissingCovers(const QList<BacklogGame> &games)
{
    // Which ones first, so that the list is made at its size rather than grown game by game.
    QList<qsizetype> missing;
    for (qsizetype i = 0; i < games.size(); ++i)
        if (games[i].imagePath.isEmpty() || !QFileInfo::exists(games[i].imagePath))
            missing << i;
    QList<BacklogGame> out;
    out.reserve(missing.size());
    // The const view keeps the loop from detaching the list.
    for (const qsizetype i : std::as_const(missing))
        out << games[i];
    return out;
}

// The list is built on the first call and lives until the program ends, so the reference may be
// kept.
const QStringList &backlogStatuses()
{
    static const QStringList s = {QStringLiteral("Backlog"), QStringLiteral("In Progress"), QStringLiteral("Finished"),
                                  QStringLiteral("Endless"), QStringLiteral("On Hold"),     QStringLiteral("Abandoned"),
                                  QStringLiteral("Wishlist")};
    return s;
}

int toggledScore(int score, int star) { return score == star ? 0 : star; }

QString backlogCountText(int all) { return countText(all, QStringLiteral("game"), QStringLiteral("games")); }
QString backlogShownText(int shown, int all) { return QStringLiteral("%1 of %2").arg(shown).arg(all); }
QString backlogFetchText(int done, int total) { return QStringLiteral("cover art %1/%2").arg(done).arg(total); }

PartedLoader<BacklogSnapshot> backlogLoader()
{
    // The lambda shares ownership of the parts, so successive loads go through the same object,
    // while another call of backlogLoader gets its own. The tags table is listed too because the
    // snapshot carries tag choices.
    auto parts = std::make_shared<BacklogParts>(QList<BacklogParts::Part>{
        {QStringLiteral("games"), {table::kBacklog, table::kTags}, readBacklog, {}, table::kBacklog}});
    return {{parts->tables(), false, [parts](LiveReload::Ticket t) { return loadBacklogChanged(parts, std::move(t)); }},
            parts->declared()};
}

} // namespace vexo

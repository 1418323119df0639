/*
 * Converts the collection records to and from table rows and derives what is shown about them,
 * such as ownership, status colours, genre tags and reading progress. Each fromRow insists only on
 * the name or title and gives the other columns a fallback; toRow writes the same columns back.
 * Structured fields are packed into text: the season log as a JSON object, book formats as a
 * comma-separated list. That text has to come out the same for the same data, because
 * changedColumns compares rows by value to decide what an edit writes.
 */
#include "core/records/collections.h"

#include "core/amount.h"
#include "core/iso_time.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>

namespace vexo {

// ---- InventoryItem ----

bool InventoryItem::owned() const
{
    // A sale outranks the flag, and the flag outranks the purchase price: soldFor 80 with
    // ownedFlag true is not owned, while boughtFor 0 with ownedFlag true is.
    if (soldFor > 0)
        return false;
    if (ownedFlag)
        return *ownedFlag;
    return boughtFor > 0;
}

std::optional<int> InventoryItem::euroDecimals(double amount)
{
    if (amount == 0)
        return std::nullopt;
    // A whole amount equals its own truncation: 12.0 gives 0 decimals, 12.5 gives 2.
    return amount == std::trunc(amount) ? 0 : 2;
}

// A result of 0 can mean a typed zero or text that is no amount; a caller that must tell them
// apart needs readAmount itself.
double InventoryItem::parseEuro(const QString &text) { return readAmount(text).value_or(0); }

QVariantMap InventoryItem::toRow() const
{
    QVariantMap m;
    if (id)
        m.insert(QStringLiteral("id"), *id);
    m.insert(QStringLiteral("name"), name);
    m.insert(QStringLiteral("category"), category);
    m.insert(QStringLiteral("price"), price);
    m.insert(QStringLiteral("boughtFor"), boughtFor);
    m.insert(QStringLiteral("soldFor"), soldFor);
    // A missing sale date is written as an empty value instead of being left out. changedColumns
    // walks only the keys of the new row, so without the key, clearing the date in an editor would
    // leave the old one stored. ownedFlag below follows the same rule.
    m.insert(QStringLiteral("soldAt"), soldAt ? QVariant(localIso(*soldAt)) : QVariant());
    m.insert(QStringLiteral("buyUrl"), buyUrl);
    m.insert(QStringLiteral("imagePath"), imagePath);
    m.insert(QStringLiteral("notes"), notes); // lint: not a table (column)
    m.insert(QStringLiteral("ownedFlag"), ownedFlag ? QVariant(*ownedFlag ? 1 : 0) : QVariant());
    return m;
}

// requireText throws RowError when the name is not text, which makes readRecords and queryRecords
// skip and report this row while the rest of the list still loads.
InventoryItem InventoryItem::fromRow(const Row &r)
{
    InventoryItem i;
    i.id = r.optInteger(u"id");
    i.name = r.requireText(u"name");
    i.category = r.text(u"category");
    i.price = r.real(u"price", 0);
    i.boughtFor = r.real(u"boughtFor", 0);
    i.soldFor = r.real(u"soldFor", 0);
    if (const auto t = r.optText(u"soldAt"))
        i.soldAt = parseLocalIso(*t);
    i.buyUrl = r.text(u"buyUrl");
    i.imagePath = r.text(u"imagePath");
    i.notes = r.text(u"notes"); // lint: not a table (column)
    // An empty column leaves the flag unset, so owned() falls back to the purchase price; a stored
    // number other than 1 reads as an explicit "not owned".
    if (const auto f = r.optInteger(u"ownedFlag"))
        i.ownedFlag = *f == 1;
    return i;
}

// ---- BacklogGame ----

QStringList BacklogGame::genreTags() const
{
    // Pieces are trimmed and blank ones dropped, so "RPG, , Indie " gives "RPG" and "Indie". The
    // stored genre text itself is not altered.
    QStringList out;
    for (const QString &piece : genre.split(QLatin1Char(','))) {
        const QString t = piece.trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

// The match is exact and case-sensitive. A text not listed here, including the default "Backlog",
// gets the faint tone.
ToneColor BacklogGame::statusColor(const QString &status)
{
    if (status == QLatin1String("Finished"))
        return ToneColor::palette(Tone::ok);
    if (status == QLatin1String("In Progress"))
        return ToneColor::palette(Tone::purpleHi);
    if (status == QLatin1String("Endless"))
        return ToneColor::fixedColor(0xFF4EE7C8);
    if (status == QLatin1String("On Hold"))
        return ToneColor::palette(Tone::warn);
    if (status == QLatin1String("Abandoned"))
        return ToneColor::palette(Tone::err);
    if (status == QLatin1String("Wishlist"))
        return ToneColor::fixedColor(0xFF4EA7E7);
    return ToneColor::palette(Tone::faint);
}

QVariantMap BacklogGame::toRow() const
{
    QVariantMap m;
    if (id)
        m.insert(QStringLiteral("id"), *id);
    m.insert(QStringLiteral("name"), name);
    m.insert(QStringLiteral("developer"), developer);
    m.insert(QStringLiteral("genre"), genre);
    m.insert(QStringLiteral("hoursPlayed"), hoursPlayed);
    m.insert(QStringLiteral("lastFinished"), lastFinished);
    m.insert(QStringLiteral("launcher"), launcher);
    m.insert(QStringLiteral("platform"), platform);
    m.insert(QStringLiteral("score"), score);
    m.insert(QStringLiteral("status"), status);
    m.insert(QStringLiteral("summary"), summary);
    m.insert(QStringLiteral("imagePath"), imagePath);
    return m;
}

BacklogGame BacklogGame::fromRow(const Row &r)
{
    BacklogGame g;
    g.id = r.optInteger(u"id");
    g.name = r.requireText(u"name");
    g.developer = r.text(u"developer");
    g.genre = r.text(u"genre");
    g.hoursPlayed = r.text(u"hoursPlayed");
    g.lastFinished = r.text(u"lastFinished");
    g.launcher = r.text(u"launcher");
    g.platform = r.text(u"platform");
    g.score = int(r.integer(u"score", 0));
    g.status = r.text(u"status", QStringLiteral("Backlog"));
    g.summary = r.text(u"summary");
    g.imagePath = r.text(u"imagePath");
    return g;
}

// ---- MediaItem ----

bool MediaItem::hasNewSeason() const
{
    // Both counts must be above 0, so a series not started or with no known total never qualifies.
    // Season 2 of 3 gives true; 3 of 3 and 0 of 3 give false.
    return isSeries() && totalSeasons > 0 && currentSeason > 0 && currentSeason < totalSeasons;
}

ToneColor MediaItem::statusColor(const QString &status)
{
    if (status == QLatin1String("Completed"))
        return ToneColor::palette(Tone::ok);
    if (status == QLatin1String("Watching"))
        return ToneColor::palette(Tone::purpleHi);
    if (status == QLatin1String("Continuing"))
        return ToneColor::fixedColor(0xFF4EE7C8);
    if (status == QLatin1String("On Hold"))
        return ToneColor::palette(Tone::warn);
    if (status == QLatin1String("Dropped"))
        return ToneColor::palette(Tone::err);
    return ToneColor::palette(Tone::faint);
}

// Reads leniently: a column that is not text or not a JSON object gives an empty log, and an entry
// with a non-numeric key or a moment parseLocalIso cannot read is dropped alone. No RowError is
// thrown here, so a damaged log does not cost the whole item.
QMap<int, QDateTime> MediaItem::decodeSeasonLog(const QVariant &column)
{
    QMap<int, QDateTime> out;
    if (column.typeId() != QMetaType::QString)
        return out;
    const QJsonDocument doc = QJsonDocument::fromJson(column.toString().toUtf8());
    if (!doc.isObject())
        return out;
    const QJsonObject o = doc.object();
    for (auto it = o.begin(); it != o.end(); ++it) {
        bool ok = false;
        const int season = it.key().toInt(&ok);
        if (!ok)
            continue;
        const QJsonValue v = it.value();
        const QString text = v.isString() ? v.toString() : v.isDouble() ? QString::number(v.toDouble()) : QString();
        if (const auto at = parseLocalIso(text))
            out.insert(season, *at);
    }
    return out;
}

// JSON keys must be strings, so season 2 becomes "2", which decodeSeasonLog turns back into a
// number. The object orders its keys as text ("10" before "2"), but decoding into a QMap restores
// the numeric order. An empty log is written as "{}".
QString MediaItem::encodeSeasonLog(const QMap<int, QDateTime> &log)
{
    QJsonObject o;
    for (auto it = log.cbegin(); it != log.cend(); ++it)
        o.insert(QString::number(it.key()), localIso(it.value()));
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

QVariantMap MediaItem::toRow() const
{
    QVariantMap m;
    if (id)
        m.insert(QStringLiteral("id"), *id);
    m.insert(QStringLiteral("name"), name);
    m.insert(QStringLiteral("type"), type);
    m.insert(QStringLiteral("genre"), genre);
    m.insert(QStringLiteral("platform"), platform);
    m.insert(QStringLiteral("rating"), rating);
    m.insert(QStringLiteral("status"), status);
    m.insert(QStringLiteral("yearWatched"), yearWatched);
    m.insert(QStringLiteral("notes"), notes); // lint: not a table (column)
    m.insert(QStringLiteral("imagePath"), imagePath);
    m.insert(QStringLiteral("tmdbId"), tmdbId);
    m.insert(QStringLiteral("currentSeason"), currentSeason);
    m.insert(QStringLiteral("totalSeasons"), totalSeasons);
    m.insert(QStringLiteral("seasonLog"), encodeSeasonLog(seasonLog));
    return m;
}

MediaItem MediaItem::fromRow(const Row &r)
{
    MediaItem m;
    m.id = r.optInteger(u"id");
    m.name = r.requireText(u"name");
    // The fallbacks for type and status repeat the member defaults in the header; keep the two in
    // step, or a row with an empty column will differ from a newly made item.
    m.type = r.text(u"type", QStringLiteral("Movie"));
    m.genre = r.text(u"genre");
    m.platform = r.text(u"platform");
    m.rating = int(r.integer(u"rating", 0));
    m.status = r.text(u"status", QStringLiteral("To Watch"));
    m.yearWatched = r.text(u"yearWatched");
    m.notes = r.text(u"notes"); // lint: not a table (column)
    m.imagePath = r.text(u"imagePath");
    m.tmdbId = r.integer(u"tmdbId", 0);
    m.currentSeason = int(r.integer(u"currentSeason", 0));
    m.totalSeasons = int(r.integer(u"totalSeasons", 0));
    m.seasonLog = decodeSeasonLog(r.value(u"seasonLog"));
    return m;
}

// ---- Book ----

double Book::progress() const
{
    // Prevents a division by zero for a book without a page count. The clamp below keeps the
    // result in range when pagesRead exceeds pages: 50 of 200 gives 0.25, 250 of 200 gives 1.
    if (pages < 1)
        return 0;
    return std::clamp(double(pagesRead) / pages, 0.0, 1.0);
}

QVariantMap Book::toRow() const
{
    QStringList f(formats.cbegin(), formats.cend());
    // A QSet has no fixed iteration order. Without the sort, an unchanged set could produce a
    // different text and changedColumns would take it for an edit. "physical" and "audio" are
    // stored as "audio,physical".
    f.sort();
    QVariantMap m;
    if (id)
        m.insert(QStringLiteral("id"), *id);
    m.insert(QStringLiteral("title"), title);
    m.insert(QStringLiteral("author"), author);
    m.insert(QStringLiteral("coverPath"), coverPath);
    m.insert(QStringLiteral("status"), status);
    m.insert(QStringLiteral("pages"), pages);
    m.insert(QStringLiteral("pagesRead"), pagesRead);
    m.insert(QStringLiteral("rating"), rating);
    m.insert(QStringLiteral("notes"), notes); // lint: not a table (column)
    m.insert(QStringLiteral("startedAt"), startedAt);
    m.insert(QStringLiteral("finishedAt"), finishedAt);
    m.insert(QStringLiteral("olKey"), olKey);
    m.insert(QStringLiteral("formats"), f.join(QLatin1Char(',')));
    return m;
}

Book Book::fromRow(const Row &r)
{
    Book b;
    b.id = r.optInteger(u"id");
    b.title = r.requireText(u"title");
    b.author = r.text(u"author");
    b.coverPath = r.text(u"coverPath");
    b.status = r.text(u"status", QStringLiteral("To Read"));
    b.pages = int(r.integer(u"pages", 0));
    b.pagesRead = int(r.integer(u"pagesRead", 0));
    b.rating = int(r.integer(u"rating", 0));
    b.notes = r.text(u"notes"); // lint: not a table (column)
    b.startedAt = r.text(u"startedAt");
    b.finishedAt = r.text(u"finishedAt");
    b.olKey = r.text(u"olKey");
    // Thousands of books share a handful of format texts: the set read from the last text is
    // kept (and shared) rather than made again for each book of a list.
    thread_local QString lastText;
    // Being per thread, the cached pair needs no lock. Both start empty, which already agrees: a
    // first book with empty formats text matches lastText and gets the empty set.
    thread_local QSet<QString> lastFormats;
    const QString text = r.text(u"formats");
    if (text != lastText) {
        const QStringList f = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
        lastFormats = QSet<QString>(f.cbegin(), f.cend());
        // Updated together with lastFormats; if only one of them changed, later books would be
        // given the formats of another text.
        lastText = text;
    }
    b.formats = lastFormats;
    return b;
}

} // namespace vexo

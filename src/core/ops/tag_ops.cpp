/*
 * Keeps the choices that records pick from in the tags table, one list per kind, and lets callers
 * list, find, add, rename, delete and count them. The operations hand their SQL to db.run as jobs
 * and await the result; findOn and listOn run inside such jobs, which lets addTag look up and
 * insert in a single one. A tag's value is what look-ups and usage counts compare, while its label
 * can change without touching any record.
 */
#include "core/ops/tag_ops.h"

#include "core/app_db.h"
#include "core/record_io.h"
#include "core/tables.h"

#include <algorithm>

namespace vexo {

namespace {

const QString &kTable = table::kTags;

// Matches the value, not the label. NOCASE in SQLite folds ASCII letters only, so "rpg" finds
// "RPG" while "é" does not find "É". Blank text answers none without a query.
std::optional<Tag> findOn(Sql &sql, const QString &kind, const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    const auto found = queryRecords<Tag>(
        sql, kTable, QStringLiteral("SELECT * FROM tags WHERE kind = ? AND value = ? COLLATE NOCASE LIMIT 1"),
        {kind, t}, &Tag::fromRow);
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

QList<Tag> listOn(Sql &sql, const QString &kind)
{
    return queryRecords<Tag>(
        sql, kTable, QStringLiteral("SELECT * FROM tags WHERE kind = ? ORDER BY sortOrder, label COLLATE NOCASE"),
        {kind}, &Tag::fromRow);
}

} // namespace

const QList<qint64> &tagColorCycle()
{
    static const QList<qint64> cycle = {0xFF9D4EDDLL, 0xFF4EA7E7LL, 0xFFFF9F43LL, 0xFF2ECC71LL,
                                        0xFFE74C3CLL, 0xFF1ABC9CLL, 0xFFE056A0LL, 0xFFF1C40FLL};
    return cycle;
}

QString tagSlug(const QString &label)
{
    const QString lower = label.trimmed().toLower();
    QString out;
    out.reserve(lower.size());
    bool inRun = false;
    for (QChar c : lower) {
        const char16_t u = c.unicode();
        if ((u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9')) {
            out += c;
            inRun = false;
        } else if (!inRun) {
            // A whole run of other characters becomes one underscore, so the three in " & " add
            // just one. Letters outside a to z count as such characters too.
            out += QLatin1Char('_');
            inRun = true;
        }
    }
    // "(RPG)" has become "_rpg_" by this point and leaves as "rpg".
    while (out.startsWith(QLatin1Char('_')))
        out.remove(0, 1);
    while (out.endsWith(QLatin1Char('_')))
        out.chop(1);
    return out;
}

// tagUsageCount puts these names into its SQL text, so they must be identifiers that
// checkedIdentifier accepts. A kind that is not listed here counts as 0 there.
std::optional<std::pair<QString, QString>> tagUsageColumn(const QString &kind)
{
    static const QHash<QString, std::pair<QString, QString>> columns = {
        {QStringLiteral("project_category"), {table::kProjects, QStringLiteral("category")}},
        {QStringLiteral("game_status"), {table::kBacklog, QStringLiteral("status")}},
        {QStringLiteral("game_genre"), {table::kBacklog, QStringLiteral("genre")}},
        {QStringLiteral("game_platform"), {table::kBacklog, QStringLiteral("platform")}},
        {QStringLiteral("media_status"), {table::kMedia, QStringLiteral("status")}},
        {QStringLiteral("media_genre"), {table::kMedia, QStringLiteral("genre")}},
        {QStringLiteral("inventory_category"), {table::kInventory, QStringLiteral("category")}},
    };
    auto it = columns.constFind(kind);
    if (it == columns.cend())
        return std::nullopt;
    return *it;
}

QCoro::Task<QList<Tag>> ops::tags(AppDb &db, QString kind)
{
    auto job = db.run([kind](Sql &sql) { return listOn(sql, kind); });
    co_return co_await job;
}

QCoro::Task<QList<Tag>> ops::tagOptions(AppDb &db, QString kind, QStringList values, qint64 placeholderColor)
{
    QList<Tag> tags = co_await ops::tags(db, kind);
    QSet<QString> known;
    for (const Tag &t : tags)
        known.insert(t.value.toLower());
    QList<Tag> extra;
    for (const QString &v : values) {
        const QString text = v.trimmed();
        const QString lower = text.toLower();
        if (text.isEmpty() || known.contains(lower))
            continue;
        // Remembered at once, so that values differing only in case or outer spaces give one
        // entry: "RPG" followed by " rpg" offers just "RPG".
        known.insert(lower);
        Tag t;
        t.kind = kind;
        t.value = text;
        t.label = text;
        t.colorValue = placeholderColor;
        t.sortOrder = 9999;
        extra.append(t);
    }
    // Only the extras are sorted; the stored tags stay in front, in the order listOn gave them.
    std::stable_sort(extra.begin(), extra.end(),
                     [](const Tag &a, const Tag &b) { return a.label.toLower() < b.label.toLower(); });
    tags.append(extra);
    co_return tags;
}

QCoro::Task<std::optional<Tag>> ops::findTag(AppDb &db, QString kind, QString text)
{
    auto job = db.run([kind, text](Sql &sql) { return findOn(sql, kind, text); });
    co_return co_await job;
}

QCoro::Task<Tag> ops::addTag(AppDb &db, QString kind, QString label)
{
    // Look-up and insert in one job: nothing can add the same entry in between.
    auto job = db.run([kind, label](Sql &sql) -> std::pair<Tag, bool> {
        const QString trimmed = label.trimmed();
        if (auto existing = findOn(sql, kind, trimmed))
            return {*existing, false};
        // MAX is NULL for a kind without tags and reads as 0, so its first tag takes the first
        // colour and sortOrder 1.
        const qint64 m =
            sql.scalar(QStringLiteral("SELECT MAX(sortOrder) m FROM tags WHERE kind = ?"), {kind}).toLongLong();
        const auto &cycle = tagColorCycle();
        Tag t;
        t.kind = kind;
        t.value = tagSlug(trimmed);
        t.label = trimmed;
        // The colour follows the highest sortOrder and wraps at eight: m = 9 gives index 1. The
        // added size keeps a negative m in range: -3 % 8 is -3 in C++ and ends up as 5.
        t.colorValue = cycle.at(int(((m % cycle.size()) + cycle.size()) % cycle.size()));
        t.sortOrder = int(m + 1);
        t.builtIn = false;
        t.id = saveRow(sql, kTable, t.toRow(), std::nullopt);
        return {t, true};
    });
    const auto [tag, stored] = co_await job;
    co_return tag;
}

QCoro::Task<> ops::renameTag(AppDb &db, qint64 id, QString label)
{
    auto job = db.run([id, label = label.trimmed()](Sql &sql) {
        sql.exec(QStringLiteral("UPDATE tags SET label = ? WHERE id = ?"), {label, id});
    });
    co_await job;
}

QCoro::Task<> ops::deleteTag(AppDb &db, qint64 id)
{
    auto job = db.run([id](Sql &sql) { sql.exec(QStringLiteral("DELETE FROM tags WHERE id = ?"), {id}); });
    co_await job;
}

QCoro::Task<int> ops::tagUsageCount(AppDb &db, QString kind, QString value)
{
    const auto where = tagUsageColumn(kind);
    if (!where)
        co_return 0;
    try {
        auto job = db.run([table = where->first, column = where->second, value](Sql &sql) {
            const QString q = QStringLiteral("SELECT COUNT(*) c FROM %1 WHERE %2 = ? COLLATE NOCASE")
                                  .arg(Sql::checkedIdentifier(table), Sql::checkedIdentifier(column));
            return int(sql.scalar(q, {value}).toLongLong());
        });
        // Awaited inside the try, so that a failure in the job also ends in the catch and answers
        // 0.
        co_return co_await job;
    } catch (...) {
        co_return 0;
    }
}

} // namespace vexo

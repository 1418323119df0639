// The built-in seeds: the exercise catalogue, the starter and cable exercises, and the tag
// vocabularies.
#include "core/schema.h"
#include "core/tables.h"

#include <QHash>
#include <QRegularExpression>

namespace vexo::schema {

// Fills the exercises and tags tables with their starting rows. Three routines draw on one
// exercise catalogue: this one merges it whole into whatever rows exist, matching names without
// regard to case, while the other two insert fixed slices of it by position, so the catalogue's
// order matters as much as its content. The tag routine adds three fixed vocabularies, each only
// while its kind has no tags, then gathers further tags from text columns of other tables.
void _seedCatalog(Sql &db)
{
    // One read up front serves every lookup below. If two rows differ only in case, the one read
    // last is the one updated.
    QHash<QString, qint64> byName;
    for (const Row &r : db.query(QStringLiteral("SELECT id, name FROM exercises")))
        byName.insert(r.text(u"name").toLower(), r.integer(u"id"));
    for (const CatalogExercise &e : exerciseCatalog()) {
        auto it = byName.constFind(e.name.toLower());
        if (it == byName.cend()) {
            db.exec(
                QStringLiteral("INSERT INTO exercises (name, muscles, custom, imagePath, asset, measure, bodyweight) "
                               "VALUES (?, ?, 0, '', ?, ?, ?)"),
                {e.name, e.muscles, e.asset, e.measure, e.bodyweight});
            continue;
        }
        // Only an empty asset is filled, so a value already stored survives repeated runs.
        if (!e.asset.isEmpty())
            db.exec(QStringLiteral("UPDATE exercises SET asset = ? WHERE id = ? AND (asset IS NULL OR asset = '')"),
                    {e.asset, it.value()});
        // Unlike asset, these two are overwritten on each run: the catalogue's values win over the
        // row's.
        db.exec(QStringLiteral("UPDATE exercises SET measure = ?, bodyweight = ? WHERE id = ?"),
                {e.measure, e.bodyweight, it.value()});
    }
}

void _seedExercises(Sql &db)
{
    const auto &cat = exerciseCatalog();
    // Takes positions 0 to 19 without looking for existing names, so reordering the catalogue
    // changes what is seeded.
    for (int i = 0; i < 20; ++i)
        db.exec(QStringLiteral("INSERT INTO exercises (name, muscles) VALUES (?, ?)"),
                {cat.at(i).name, cat.at(i).muscles});
}

void _seedCableExercises(Sql &db)
{
    const auto &cat = exerciseCatalog();
    for (int i = 20; i < 38; ++i) {
        QString name = cat.at(i).name;
        QString muscles = cat.at(i).muscles;
        if (i == 34) { // the cable list has the abduction where the catalogue has the adduction
            name = QStringLiteral("Cable hip abduction");
            muscles = QStringLiteral("glutes");
        }
        // Looked up after the swap above, so position 34 is checked under the name it will be
        // inserted with.
        if (db.queryOne(QStringLiteral("SELECT id FROM exercises WHERE name = ?"), {name}))
            continue;
        db.exec(QStringLiteral("INSERT INTO exercises (name, muscles) VALUES (?, ?)"), {name, muscles});
    }
}

void _seedTags(Sql &db)
{
    // Asked once per vocabulary, before its first insert; asked per tag, the first insert would
    // stop the rest. A kind with even one tag left is not refilled.
    auto has = [&](const QString &kind) {
        return db.queryOne(QStringLiteral("SELECT 1 FROM tags WHERE kind = ? LIMIT 1"), {kind}).has_value();
    };
    // The colours exceed the range of a signed 32-bit integer, hence qint64.
    auto put = [&](const QString &kind, const QString &value, const QString &label, qint64 color, int sortOrder,
                   bool builtIn) {
        // Read afresh on each call, so tags added earlier in the same run count too: after "RPG",
        // a later "rpg" is dropped and the first spelling stays.
        for (const Row &r : db.query(QStringLiteral("SELECT value FROM tags WHERE kind = ?"), {kind}))
            if (r.text(u"value").compare(value, Qt::CaseInsensitive) == 0)
                return;
        db.exec(QStringLiteral(
                    "INSERT INTO tags (kind, value, label, colorValue, sortOrder, builtIn) VALUES (?, ?, ?, ?, ?, ?)"),
                {kind, value, label, color, sortOrder, builtIn ? 1 : 0});
    };
    const QString pc = QStringLiteral("project_category");
    if (!has(pc)) {
        put(pc, QStringLiteral("game"), QStringLiteral("Game"), 0xFF9D4EDDLL, 0, true);
        put(pc, QStringLiteral("app"), QStringLiteral("App"), 0xFF4EA7E7LL, 1, true);
        put(pc, QStringLiteral("tool"), QStringLiteral("Tool"), 0xFFFF9F43LL, 2, true);
        put(pc, QStringLiteral("third_party"), QStringLiteral("Third Party"), 0xFF2ECC71LL, 3, true);
    }
    const QString gs = QStringLiteral("game_status");
    if (!has(gs)) {
        const QStringList v = {QStringLiteral("Backlog"), QStringLiteral("In Progress"), QStringLiteral("Finished"),
                               QStringLiteral("Endless"), QStringLiteral("On Hold"),     QStringLiteral("Abandoned"),
                               QStringLiteral("Wishlist")};
        for (int i = 0; i < v.size(); ++i)
            put(gs, v[i], v[i], 0xFF9D4EDDLL, i, true);
    }
    const QString ms = QStringLiteral("media_status");
    if (!has(ms)) {
        const QStringList v = {QStringLiteral("To Watch"), QStringLiteral("Watching"), QStringLiteral("Completed"),
                               QStringLiteral("Continuing"), QStringLiteral("Dropped")};
        for (int i = 0; i < v.size(); ++i)
            put(ms, v[i], v[i], 0xFF4EA7E7LL, i, true);
    }
    struct Harvest {
        const char *kind;
        // A reference, not a copy: the name it is bound to must outlive the static array below.
        const QString &table;
        const char *column;
        bool split;
    };
    static const Harvest harvests[] = {
        {"project_platform", table::kProjects, "platform", true},     {"game_genre", table::kBacklog, "genre", true},
        {"game_platform", table::kBacklog, "platform", false},        {"media_genre", table::kMedia, "genre", true},
        {"inventory_category", table::kInventory, "category", false},
    };
    static const QRegularExpression splitter(QStringLiteral("[\u00B7,/|]"));
    for (const Harvest &h : harvests) {
        try {
            const QList<Row> rows =
                db.query(QStringLiteral("SELECT DISTINCT %1 AS v FROM %2 WHERE %1 IS NOT NULL AND trim(%1) <> ''")
                             .arg(QLatin1String(h.column), h.table));
            // Restarts for each source. With splitting, "RPG, Action / Indie" gives three tags at
            // 100, 101 and 102.
            int counter = 100;
            for (const Row &r : rows) {
                const QString value = r.text(u"v");
                const QStringList pieces = h.split ? value.split(splitter) : QStringList{value.trimmed()};
                for (QString piece : pieces) {
                    piece = piece.trimmed();
                    // Catches the gap in "RPG,,Action", and values of tabs alone, which SQL's trim
                    // leaves in place because it strips only spaces.
                    if (piece.isEmpty())
                        continue;
                    put(QString::fromLatin1(h.kind), piece, piece, 0xFF6C7086LL, counter, false);
                    // Advances even when put finds a duplicate, so the stored order can have gaps.
                    ++counter;
                }
            }
        } catch (const SqlError &) {
        }
    }
}

} // namespace vexo::schema

// The change times a document may bring, and this database's own times that lie ahead.
#include "core/iso_time.h"
#include "core/ops/sync_rows.h"
#include "core/schema.h"
#include "core/settings/setting.h"
#include "core/store_changes.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>

namespace vexo {

using namespace ops;
using namespace ops::detail;

namespace {

// Long texts are cut in a message: a hostile document decides their length.
QString shown(const QString &text) { return text.size() > 40 ? text.left(40) + QStringLiteral("\u2026") : text; }

// The moment a change time names, in UTC; none when it is no time. A time without a zone is
// UTC, as the triggers write it.
std::optional<QDateTime> utcOf(const QString &text)
{
    const std::optional<QDateTime> parsed = parseLocalIso(text);
    if (!parsed)
        return std::nullopt;
    static const QRegularExpression zoned(QStringLiteral(R"((Z|[+-]\d{2}:?\d{2})\s*$)"));
    const bool hasZone = text.size() > 10 && zoned.match(text.mid(10)).hasMatch();
    return hasZone ? parsed->toUTC() : QDateTime(parsed->date(), parsed->time(), Qt::UTC);
}

class StampCheck {
public:
    explicit StampCheck(const QDateTime &latest) : m_latest(latest) {}

    // Throws when `v` is a change time no row may carry; `what` names its owner in the message.
    void check(const QJsonValue &v, const QString &what) const
    {
        if (v.isUndefined() || v.isNull() || (v.isString() && v.toString().isEmpty()))
            return; // no time: it loses every comparison
        const QString text = v.isString() ? v.toString() : QString();
        const std::optional<QDateTime> at = v.isString() ? utcOf(text) : std::nullopt;
        if (!at)
            throw StampError(QStringLiteral("%1 carries \u201c%2\u201d as its change time, which is not a time "
                                            "\u2014 the document was refused.")
                                 .arg(what, shown(v.isString() ? text : valueText(v))));
        if (*at > m_latest)
            // Said where the refusing device is not the one reading it: the fault is the sender's.
            throw StampError(QStringLiteral("%1 is stamped %2, more than a day ahead of the receiving device's "
                                            "clock: the sending device's clock or data is wrong \u2014 the "
                                            "document was refused.")
                                 .arg(what, shown(text)));
    }

private:
    static QString valueText(const QJsonValue &v)
    {
        if (v.isDouble())
            return QString::number(v.toDouble(), 'g', 17);
        if (v.isBool())
            return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        return v.isArray() ? QStringLiteral("[\u2026]") : QStringLiteral("{\u2026}");
    }

    QDateTime m_latest;
};

QString recordName(const QString &table, const QJsonObject &row)
{
    const QJsonValue uid = row.value(kUid);
    if (uid.isString() && !uid.toString().isEmpty())
        return QStringLiteral("The %1 record %2").arg(table, shown(uid.toString()));
    if (const auto id = exactInteger(row.value(kId)))
        return QStringLiteral("The %1 record with id %2").arg(table).arg(*id);
    return QStringLiteral("A %1 record without an identity").arg(table);
}

} // namespace

QDateTime ops::latestAcceptedStamp() { return QDateTime::currentDateTimeUtc().addDays(1); }

void ops::checkDocument(const QJsonObject &tables, const QString &refusal, const KeyFilter &keepLocal,
                        const QDateTime &latest)
{
    checkShape(tables, refusal);
    const StampCheck check(latest);
    for (const QString &table : schema::syncedTables()) {
        for (const QJsonValue &v : tables.value(table).toArray()) {
            const QJsonObject row = v.toObject();
            if (row.contains(kUpdatedAt))
                check.check(row.value(kUpdatedAt), recordName(table, row));
        }
    }
    for (const QJsonValue &v : tables.value(kTombstones).toArray()) {
        const QJsonObject o = v.toObject();
        const QString table = textOf(o.value(QStringLiteral("tbl")));
        check.check(o.value(QStringLiteral("deletedAt")),
                    QStringLiteral("The deletion of the %1 record %2").arg(shown(table), shown(textOf(o.value(kUid)))));
    }
    for (const QJsonValue &v : tables.value(kSettings).toArray()) {
        const QJsonObject o = v.toObject();
        const QString key = textOf(o.value(kKey));
        if (key.isEmpty() || (keepLocal && keepLocal(key)))
            continue; // never taken from a document
        check.check(o.value(kUpdatedAt), QStringLiteral("The setting \u201c%1\u201d").arg(shown(key)));
    }
}

QList<std::pair<QString, QString>> ops::detail::futureStamps(Sql &sql, const QString &limit)
{
    QList<std::pair<QString, QString>> found; // table, column
    const QStringList local = tableNames(sql, false);
    const QSet<QString> present(local.cbegin(), local.cend());
    QList<std::pair<QString, QString>> candidates;
    for (const QString &t : schema::syncedTables())
        candidates.append({t, kUpdatedAt});
    candidates.append({kSettings, kUpdatedAt});
    candidates.append({kTombstones, QStringLiteral("deletedAt")});
    for (const auto &[table, column] : candidates) {
        if (!present.contains(table) || !loadInfo(sql, table).index.contains(column))
            continue;
        if (sql.queryOne(QStringLiteral("SELECT 1 FROM %1 WHERE %2 > ? LIMIT 1").arg(quoted(table), quoted(column)),
                         {limit}))
            found.append({table, column});
    }
    return found;
}

SettledStamps ops::detail::settleStamps(Sql &sql, const QList<std::pair<QString, QString>> &found, const QString &limit)
{
    SettledStamps settled;
    for (const auto &[table, column] : found) {
        // A setting's change is named by its key, so that only the views showing it read again.
        if (table == kSettings)
            for (const Row &r :
                 sql.query(QStringLiteral("SELECT key FROM settings WHERE %1 > ?").arg(quoted(column)), {limit})) {
                settled.tables << settings::changeOf(r.text(u"key"));
                noteSettingWritten(r.text(u"key"));
            }
        const int rows = sql.exec(QStringLiteral("UPDATE %1 SET %2 = strftime('%Y-%m-%dT%H:%M:%f','now') WHERE %2 > ?")
                                      .arg(quoted(table), quoted(column)),
                                  {limit});
        settled.rows += rows;
        if (rows > 0 && table != kSettings)
            settled.tables << table;
    }
    return settled;
}

QString ops::detail::stampLimit(const QDateTime &latest)
{
    return latest.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

SettledStamps ops::detail::settleFutureStamps(Sql &sql, const QDateTime &latest)
{
    // Only times that sort after the limit win a comparison they should lose; text that is no
    // time but sorts before it loses every one already.
    const QString limit = stampLimit(latest);
    const QList<std::pair<QString, QString>> found = futureStamps(sql, limit);
    if (found.isEmpty())
        return {};
    return underGuard(sql, [&] { return settleStamps(sql, found, limit); });
}

} // namespace vexo

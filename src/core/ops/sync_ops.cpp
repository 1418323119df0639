#include "core/ops/sync_ops.h"

#include "core/schema.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QSet>
#include <QVarLengthArray>
#include <algorithm>
#include <cmath>
#include <map>
#include <sqlite3.h>

namespace vexo::sync_ops {

QString notAnExportFileMessage() { return QStringLiteral("Not a VeXo Portal export file."); }
QString notAnExportMessage() { return QStringLiteral("Not a VeXo Portal export."); }
QString newerVersionMessage()
{
    return QStringLiteral("This file comes from a newer version of VeXo Portal \u2014 update this copy first.");
}

QString malformedMessage(const QString &refusal, const QString &table)
{
    QString base = refusal;
    if (base.endsWith(QLatin1Char('.')))
        base.chop(1);
    return QStringLiteral("%1: \"%2\" is not a list of records.").arg(base, table);
}

const QStringList &parentTables()
{
    static const QStringList t = {
        QStringLiteral("projects"),     QStringLiteral("exercises"), QStringLiteral("habits"),
        QStringLiteral("builds"),       QStringLiteral("goals"),     QStringLiteral("todos"),
        QStringLiteral("fin_profiles"),
    };
    return t;
}

const QList<Link> &foreignKeyMap()
{
    auto l = [](const char *t, const char *c, const char *p, bool nullable) {
        return Link{QString::fromLatin1(t), QString::fromLatin1(c), QString::fromLatin1(p), nullable};
    };
    static const QList<Link> links = {
        l("todos", "projectId", "projects", false),
        l("todos", "buildId", "builds", true),
        l("notes", "projectId", "projects", false),
        l("reminders", "projectId", "projects", false),
        l("builds", "projectId", "projects", false),
        l("project_files", "projectId", "projects", false),
        l("routine_items", "exerciseId", "exercises", false),
        l("exercise_log", "exerciseId", "exercises", false),
        l("habit_log", "habitId", "habits", false),
        l("goals", "projectId", "projects", true),
        l("goals", "habitId", "habits", true),
        l("goal_milestones", "goalId", "goals", false),
        l("focus_sessions", "projectId", "projects", true),
        l("focus_sessions", "todoId", "todos", true),
        l("fin_entries", "profileId", "fin_profiles", true),
        l("meetings", "projectId", "projects", false),
    };
    return links;
}

const QList<Link> &extraLinks()
{
    static const QList<Link> links = {
        {QStringLiteral("set_log"), QStringLiteral("exerciseId"), QStringLiteral("exercises"), false},
    };
    return links;
}

QString ownerTableOf(const QString &entityType)
{
    if (entityType == QLatin1String("fin_entry"))
        return QStringLiteral("fin_entries");
    if (entityType == QLatin1String("inventory"))
        return QStringLiteral("inventory");
    if (entityType == QLatin1String("project"))
        return QStringLiteral("projects");
    return {};
}

namespace {

const QString kAttachments = QStringLiteral("attachments");
const QString kSettings = QStringLiteral("settings");
const QString kTombstones = QStringLiteral("tombstones");
const QString kSyncGuard = QStringLiteral("sync_guard");
const QString kUid = QStringLiteral("uid");
const QString kUpdatedAt = QStringLiteral("updatedAt");
const QString kId = QStringLiteral("id");
const QString kKey = QStringLiteral("key");

// Names come from the database itself; quoting keeps any of them a plain name.
QString quoted(const QString &name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QStringList tableNames(Sql &sql, bool skipAndroid)
{
    QString q = QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%'");
    if (skipAndroid)
        q += QStringLiteral(" AND name NOT LIKE 'android_%'");
    QStringList out;
    for (const Row &r : sql.query(q))
        out << r.text(u"name");
    return out;
}

QStringList columnNames(Sql &sql, const QString &table)
{
    QStringList out;
    for (const Row &r : sql.query(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table))))
        out << r.text(u"name");
    return out;
}

// A statement of our own, finalized with its owner.
struct StmtDeleter {
    void operator()(sqlite3_stmt *s) const { sqlite3_finalize(s); }
};
using StmtPtr = std::unique_ptr<sqlite3_stmt, StmtDeleter>;

StmtPtr prepareRaw(Sql &sql, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_stmt *s = nullptr;
    const int rc = sqlite3_prepare_v2(sql.handle(), utf8.constData(), int(utf8.size()), &s, nullptr);
    if (rc != SQLITE_OK)
        sql.fail(rc, text);
    return StmtPtr(s);
}

// ---- JSON text ----

// Appends `n` bytes of UTF-8 as a JSON string. Text the database holds that is not valid UTF-8
// is written with replacement characters, so the document always decodes.
void appendJsonString(QByteArray &out, const char *s, qsizetype n)
{
    static const char hex[] = "0123456789abcdef";
    const auto *p = reinterpret_cast<const unsigned char *>(s);
    const qsizetype start = out.size();
    out.append('"');
    qsizetype i = 0;
    while (i < n) {
        const unsigned c = p[i];
        if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
            qsizetype j = i + 1;
            while (j < n && p[j] >= 0x20 && p[j] < 0x80 && p[j] != '"' && p[j] != '\\')
                ++j;
            out.append(s + i, j - i);
            i = j;
            continue;
        }
        if (c < 0x80) {
            switch (c) {
            case '"':
                out.append("\\\"");
                break;
            case '\\':
                out.append("\\\\");
                break;
            case '\n':
                out.append("\\n");
                break;
            case '\r':
                out.append("\\r");
                break;
            case '\t':
                out.append("\\t");
                break;
            case '\b':
                out.append("\\b");
                break;
            case '\f':
                out.append("\\f");
                break;
            default: {
                const char u[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
                out.append(u, 6);
            }
            }
            ++i;
            continue;
        }
        // A multi-byte sequence: copy it when it is well formed.
        int len = 0;
        unsigned cp = 0, min = 0;
        if ((c & 0xE0) == 0xC0)
            len = 2, cp = c & 0x1F, min = 0x80;
        else if ((c & 0xF0) == 0xE0)
            len = 3, cp = c & 0x0F, min = 0x800;
        else if ((c & 0xF8) == 0xF0)
            len = 4, cp = c & 0x07, min = 0x10000;
        bool ok = len > 0 && i + len <= n;
        for (int k = 1; ok && k < len; ++k) {
            const unsigned d = p[i + k];
            ok = (d & 0xC0) == 0x80;
            cp = (cp << 6) | (d & 0x3F);
        }
        ok = ok && cp >= min && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
        if (!ok) {
            out.truncate(start);
            const QByteArray clean = QString::fromUtf8(s, n).toUtf8();
            appendJsonString(out, clean.constData(), clean.size());
            return;
        }
        out.append(s + i, len);
        i += len;
    }
    out.append('"');
}

void appendJsonString(QByteArray &out, const QString &text)
{
    const QByteArray u = text.toUtf8();
    appendJsonString(out, u.constData(), u.size());
}

void appendColumn(QByteArray &out, sqlite3_stmt *st, int i)
{
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_NULL:
        out.append("null");
        break;
    case SQLITE_INTEGER:
        out.append(QByteArray::number(sqlite3_column_int64(st, i)));
        break;
    case SQLITE_FLOAT: {
        const double d = sqlite3_column_double(st, i);
        if (std::isfinite(d))
            out.append(QByteArray::number(d, 'g', QLocale::FloatingPointShortest));
        else
            out.append("null"); // JSON has no infinities
        break;
    }
    default: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(st, i));
        appendJsonString(out, text ? text : "", sqlite3_column_bytes(st, i));
    }
    }
}

// ---- values ----

// The exact whole number a JSON number holds, if it holds one.
std::optional<qint64> exactInteger(const QJsonValue &v)
{
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    const qint64 i = v.toInteger(0);
    if (i == 0)
        return d == 0 ? std::optional<qint64>(0) : std::nullopt;
    return double(i) == d ? std::optional<qint64>(i) : std::nullopt;
}

// Binds a document value: numbers keep 64-bit integers exact, objects and arrays (which no
// export writes) are bound as their JSON text.
void bindJson(sqlite3_stmt *st, int index, const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        sqlite3_bind_null(st, index);
        break;
    case QJsonValue::Bool:
        sqlite3_bind_int64(st, index, v.toBool() ? 1 : 0);
        break;
    case QJsonValue::Double:
        if (const auto i = exactInteger(v))
            sqlite3_bind_int64(st, index, *i);
        else
            sqlite3_bind_double(st, index, v.toDouble());
        break;
    case QJsonValue::String: {
        const QByteArray u = v.toString().toUtf8();
        sqlite3_bind_text64(st, index, u.constData(), sqlite3_uint64(u.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
    }
    default: {
        const QByteArray u = v.isArray() ? QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact)
                                         : QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact);
        sqlite3_bind_text64(st, index, u.constData(), sqlite3_uint64(u.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    }
}

QString textOf(const QJsonValue &v) { return v.isString() ? v.toString() : QString(); }

// Runs a bound statement once and resets it. A failure that belongs to this row alone (a
// constraint, a type or size the column refuses) answers false while the transaction stands;
// any other failure, or one that ended the transaction, is thrown.
bool stepRow(Sql &sql, sqlite3_stmt *st)
{
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_DONE || rc == SQLITE_ROW) {
        sqlite3_reset(st);
        return true;
    }
    const QString message = QString::fromUtf8(sqlite3_errmsg(sql.handle()));
    sqlite3_reset(st);
    const int primary = rc & 0xff;
    const bool rowOnly = primary == SQLITE_CONSTRAINT || primary == SQLITE_MISMATCH || primary == SQLITE_TOOBIG ||
                         primary == SQLITE_RANGE;
    if (rowOnly && !sqlite3_get_autocommit(sql.handle()))
        return false;
    throw SqlError(message, rc);
}

// Runs `body` in one transaction with a sync_guard row, so writes keep the uid and updatedAt
// they bring and deletions leave no tombstones. The guard goes with the commit or the rollback;
// it is cleared once more after a failure in case the transaction had already ended.
template <typename F>
auto underGuard(Sql &sql, F body) -> decltype(body())
{
    try {
        Transaction tx(sql, "BEGIN IMMEDIATE");
        sql.exec(QStringLiteral("INSERT INTO sync_guard (x) VALUES (1)"));
        auto result = body();
        sql.exec(QStringLiteral("DELETE FROM sync_guard"));
        tx.commit();
        return result;
    } catch (...) {
        try {
            sql.exec(QStringLiteral("DELETE FROM sync_guard"));
        } catch (...) {
        }
        throw;
    }
}

// The column layout of one local table, and its prepared writes keyed by the columns they set.
struct TableInfo {
    QString name;
    QStringList cols;
    QHash<QString, int> index;
    int idCol = -1;
    int uidCol = -1;
    int updatedCol = -1;
    std::unordered_map<std::string, StmtPtr> stmts;

    bool exists() const { return !cols.isEmpty(); }

    // "INSERT[ OR IGNORE] INTO t (a, b) VALUES (?, ?)" or "UPDATE t SET a = ?, b = ? WHERE rowid = ?"
    // over the columns of `which`, in that order.
    sqlite3_stmt *statement(Sql &sql, char op, const QVarLengthArray<int, 48> &which)
    {
        std::string key(1, op);
        for (int c : which) {
            key.push_back(char(c & 0xff));
            key.push_back(char(c >> 8));
        }
        auto it = stmts.find(key);
        if (it != stmts.end())
            return it->second.get();
        QStringList names;
        for (int c : which)
            names << quoted(cols.at(c));
        QString text;
        if (op == 'U') {
            text = QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?")
                       .arg(quoted(name), names.join(QStringLiteral(" = ?, ")));
        } else {
            QStringList marks;
            for (qsizetype i = 0; i < names.size(); ++i)
                marks << QStringLiteral("?");
            text = QStringLiteral("INSERT%1 INTO %2 (%3) VALUES (%4)")
                       .arg(op == 'O' ? QStringLiteral(" OR IGNORE") : QString(), quoted(name),
                            names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        }
        sqlite3_stmt *raw = prepareRaw(sql, text).release();
        stmts.emplace(std::move(key), StmtPtr(raw));
        return raw;
    }
};

TableInfo loadInfo(Sql &sql, const QString &table)
{
    TableInfo info;
    info.name = table;
    info.cols = columnNames(sql, table);
    for (int i = 0; i < info.cols.size(); ++i)
        info.index.insert(info.cols.at(i), i);
    info.idCol = info.index.value(kId, -1);
    info.uidCol = info.index.value(kUid, -1);
    info.updatedCol = info.index.value(kUpdatedAt, -1);
    return info;
}

// One row of the document spread over the local table's columns.
struct SpreadRow {
    QVarLengthArray<QJsonValue, 48> vals;
    QVarLengthArray<bool, 48> present;

    // The members of `row` that are columns of the table; answers how many were not.
    int spread(const TableInfo &info, const QJsonObject &row)
    {
        vals.clear();
        vals.resize(info.cols.size());
        present.resize(info.cols.size());
        std::fill(present.begin(), present.end(), false);
        int unknown = 0;
        for (auto it = row.constBegin(); it != row.constEnd(); ++it) {
            const int c = info.index.value(it.key(), -1);
            if (c < 0) {
                ++unknown;
                continue;
            }
            vals[c] = it.value();
            present[c] = true;
        }
        return unknown;
    }
    void bindInto(sqlite3_stmt *st, const QVarLengthArray<int, 48> &which) const
    {
        for (int i = 0; i < which.size(); ++i)
            bindJson(st, i + 1, vals[which[i]]);
    }
};

// Every member of "tables" must be an array of row objects; anything else refuses the whole
// document before a row is written, so a damaged or hostile one is never half merged.
void checkShape(const QJsonObject &tables, const QString &refusal)
{
    for (auto it = tables.constBegin(); it != tables.constEnd(); ++it) {
        const QJsonValue v = it.value();
        bool ok = v.isArray();
        if (ok) {
            const QJsonArray rows = v.toArray();
            ok = std::all_of(rows.cbegin(), rows.cend(), [](const QJsonValue &r) { return r.isObject(); });
        }
        if (!ok)
            throw DocumentError(malformedMessage(refusal, it.key()));
    }
}

} // namespace

// ---- export ----

QByteArray exportDocument(Sql &sql, const QString &exportedAt, const KeyFilter &omitSetting, qint64 *rowCount)
{
    QByteArray whole;
    writeExportDocument(
        sql, exportedAt, omitSetting,
        [&whole](QByteArrayView piece) {
            whole.append(piece);
            return true;
        },
        rowCount);
    return whole;
}

bool writeExportDocument(Sql &sql, const QString &exportedAt, const KeyFilter &omitSetting, const DocumentSink &sink,
                         qint64 *rowCount)
{
    constexpr qsizetype kPiece = 1 << 20;
    Transaction tx(sql); // one consistent reading of every table
    QByteArray out;
    out.reserve(kPiece + (1 << 16));
    // Hands what is gathered to the sink once it reaches a piece's size (or at the end).
    const auto flush = [&](qsizetype atLeast) {
        if (out.size() < atLeast)
            return true;
        const bool taken = sink(out);
        out.resize(0); // keeps the capacity
        return taken;
    };
    out.append("{\"app\":\"VexoPortal\",\"exportedAt\":");
    appendJsonString(out, exportedAt);
    out.append(",\"tables\":{");
    qint64 rows = 0;
    bool firstTable = true;
    for (const QString &table : tableNames(sql, true)) {
        if (!firstTable)
            out.append(',');
        firstTable = false;
        appendJsonString(out, table);
        out.append(":[");
        StmtPtr st = prepareRaw(sql, QStringLiteral("SELECT * FROM %1").arg(quoted(table)));
        const int n = sqlite3_column_count(st.get());
        QList<QByteArray> keys;
        int keyCol = -1;
        for (int i = 0; i < n; ++i) {
            const QString name = QString::fromUtf8(sqlite3_column_name(st.get(), i));
            QByteArray k;
            appendJsonString(k, name);
            k.append(':');
            keys << k;
            if (name == kKey)
                keyCol = i;
        }
        const bool filterSettings = table == kSettings && keyCol >= 0 && omitSetting;
        bool firstRow = true;
        int rc;
        while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
            if (filterSettings) {
                const auto *k = reinterpret_cast<const char *>(sqlite3_column_text(st.get(), keyCol));
                if (k && omitSetting(QString::fromUtf8(k, sqlite3_column_bytes(st.get(), keyCol))))
                    continue;
            }
            out.append(firstRow ? "{" : ",{");
            firstRow = false;
            for (int i = 0; i < n; ++i) {
                if (i)
                    out.append(',');
                out.append(keys.at(i));
                appendColumn(out, st.get(), i);
            }
            out.append('}');
            ++rows;
            if (!flush(kPiece))
                return false;
        }
        if (rc != SQLITE_DONE)
            sql.fail(rc, table);
        out.append(']');
    }
    out.append("}}");
    if (!flush(0))
        return false;
    tx.commit();
    if (rowCount)
        *rowCount = rows;
    return true;
}

// ---- replacing import ----

int replaceTables(Sql &sql, const QJsonObject &tables, const KeyFilter &keepLocal)
{
    const QStringList localNames = tableNames(sql, false);
    const QSet<QString> local(localNames.cbegin(), localNames.cend());

    // Check the whole document first: a refusal must come before anything is emptied.
    checkShape(tables, notAnExportFileMessage());
    std::vector<TableInfo> plan;
    for (auto it = tables.constBegin(); it != tables.constEnd(); ++it) {
        const QString name = it.key();
        if (!local.contains(name) || name == kSyncGuard)
            continue;
        TableInfo info = loadInfo(sql, name);
        for (const QJsonValue &row : it.value().toArray()) {
            const QJsonObject obj = row.toObject();
            for (auto m = obj.constBegin(); m != obj.constEnd(); ++m)
                if (!info.index.contains(m.key()))
                    throw DocumentError(newerVersionMessage());
        }
        plan.push_back(std::move(info));
    }

    return underGuard(sql, [&] {
        // This device's settings that no import takes from the document.
        QList<QJsonObject> kept;
        bool settingsReplaced = false;
        if (keepLocal) {
            for (const Row &r : sql.query(QStringLiteral("SELECT key, value, updatedAt FROM settings"))) {
                if (!keepLocal(r.text(u"key")))
                    continue;
                QJsonObject o;
                o.insert(kKey, r.text(u"key"));
                o.insert(QStringLiteral("value"), QJsonValue::fromVariant(r.value(u"value")));
                o.insert(kUpdatedAt, QJsonValue::fromVariant(r.value(u"updatedAt")));
                kept << o;
            }
        }

        int inserted = 0;
        SpreadRow spread;
        QVarLengthArray<int, 48> which;
        for (TableInfo &info : plan) {
            const bool isSettings = info.name == kSettings;
            settingsReplaced = settingsReplaced || isSettings;
            const int keyCol = info.index.value(kKey, -1);
            sql.exec(QStringLiteral("DELETE FROM %1").arg(quoted(info.name)));
            for (const QJsonValue &value : tables.value(info.name).toArray()) {
                spread.spread(info, value.toObject());
                if (isSettings && keyCol >= 0) {
                    const QJsonValue &key = spread.vals[keyCol];
                    if (!key.isString() || key.toString().isEmpty())
                        continue; // a setting without a key is no setting
                    if (keepLocal && keepLocal(key.toString()))
                        continue;
                }
                which.clear();
                for (int c = 0; c < info.cols.size(); ++c)
                    if (spread.present[c])
                        which.append(c);
                if (which.isEmpty())
                    continue; // an empty object is no row
                sqlite3_stmt *st = info.statement(sql, 'I', which);
                spread.bindInto(st, which);
                if (stepRow(sql, st) && sqlite3_changes(sql.handle()) > 0)
                    ++inserted;
            }
            info.stmts.clear();
        }
        if (settingsReplaced) {
            for (const QJsonObject &o : kept) {
                sql.exec(QStringLiteral("INSERT OR REPLACE INTO settings (key, value, updatedAt) VALUES (?, ?, ?)"),
                         {o.value(kKey).toString(), o.value(QStringLiteral("value")).toVariant(),
                          o.value(kUpdatedAt).toVariant()});
            }
        }
        return inserted;
    });
}

// ---- merge ----

namespace {

class Merger {
public:
    Merger(Sql &sql, const QJsonObject &tables, const KeyFilter &keepLocal)
        : m_sql(sql), m_tables(tables), m_keep(keepLocal)
    {
        const QStringList &synced = schema::syncedTables();
        m_synced = QSet<QString>(synced.cbegin(), synced.cend());
    }

    MergeCounts run()
    {
        applyTombstones();
        readTombstones();
        for (const QString &t : tableOrder())
            mergeTable(t);
        settleDanglingLinks();
        mergeSettings();
        return m_counts;
    }

private:
    struct Local {
        qint64 rowid;
        QString updatedAt;
    };
    using UidMap = QHash<QString, Local>;

    TableInfo &info(const QString &table)
    {
        auto it = m_info.find(table);
        if (it == m_info.end())
            it = m_info.emplace(table, loadInfo(m_sql, table)).first;
        return it->second;
    }

    // uid → (rowid, updatedAt) of a local table, read once and kept current by every write of
    // this merge. For the tables that others link to, the rowid is the integer id.
    UidMap &uids(const QString &table)
    {
        auto it = m_uids.find(table);
        if (it != m_uids.end())
            return it->second;
        UidMap map;
        if (info(table).uidCol >= 0) {
            const bool stamped = info(table).updatedCol >= 0;
            StmtPtr st = prepareRaw(
                m_sql, QStringLiteral("SELECT rowid, uid, %1 FROM %2")
                           .arg(stamped ? QStringLiteral("updatedAt") : QStringLiteral("NULL"), quoted(table)));
            int rc;
            while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
                if (sqlite3_column_type(st.get(), 1) != SQLITE_TEXT)
                    continue;
                const QString uid = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st.get(), 1)),
                                                      sqlite3_column_bytes(st.get(), 1));
                if (map.contains(uid))
                    continue; // the first match stands
                const auto *u = reinterpret_cast<const char *>(sqlite3_column_text(st.get(), 2));
                map.insert(uid, {sqlite3_column_int64(st.get(), 0),
                                 u ? QString::fromUtf8(u, sqlite3_column_bytes(st.get(), 2)) : QString()});
            }
            if (rc != SQLITE_DONE)
                m_sql.fail(rc, table);
        }
        return m_uids.emplace(table, std::move(map)).first->second;
    }

    // The other side's id → uid of a table, from the document's rows.
    const QHash<qint64, QString> &remoteIds(const QString &table)
    {
        auto it = m_remote.find(table);
        if (it != m_remote.end())
            return it->second;
        QHash<qint64, QString> map;
        for (const QJsonValue &v : m_tables.value(table).toArray()) {
            const QJsonObject o = v.toObject();
            const QJsonValue uid = o.value(kUid);
            const auto id = exactInteger(o.value(kId));
            if (uid.isString() && id && !map.contains(*id))
                map.insert(*id, uid.toString());
        }
        return m_remote.emplace(table, std::move(map)).first->second;
    }

    // The local id for the other side's id of a row of `parent`, if both are known.
    std::optional<qint64> translate(const QString &parent, const QJsonValue &remote)
    {
        const auto id = exactInteger(remote);
        if (!id)
            return std::nullopt;
        const auto &remoteMap = remoteIds(parent);
        const auto r = remoteMap.constFind(*id);
        if (r == remoteMap.cend())
            return std::nullopt;
        const UidMap &local = uids(parent);
        const auto l = local.constFind(r.value());
        if (l == local.cend())
            return std::nullopt;
        return l->rowid;
    }

    // The other side's deletions. A row changed here at or after a deletion survives it, and
    // then the deletion is void here: a tombstone beside a live row would outlive the row's
    // next deletion with an older time. Of two deletions of one row the later time is kept.
    // Rows that others depend on come last, once the deletions of their dependents are known.
    void applyTombstones()
    {
        const QJsonArray stones = m_tables.value(kTombstones).toArray();
        if (stones.isEmpty())
            return;
        QList<std::tuple<QString, QString, QString>> later; // uid, table, deletedAt
        for (const QJsonValue &v : stones) {
            const QJsonObject o = v.toObject();
            const QJsonValue uidV = o.value(kUid), tblV = o.value(QStringLiteral("tbl"));
            if (!uidV.isString() || !tblV.isString())
                continue;
            const QString uid = uidV.toString(), tbl = tblV.toString();
            const QString deletedAt = textOf(o.value(QStringLiteral("deletedAt")));
            if (!m_synced.contains(tbl))
                continue;
            if (dependentsOf(tbl).isEmpty())
                applyStone(uid, tbl, deletedAt);
            else
                later.append({uid, tbl, deletedAt});
        }
        for (const auto &[uid, tbl, deletedAt] : later)
            applyStone(uid, tbl, deletedAt);
    }

    void applyStone(const QString &uid, const QString &tbl, const QString &deletedAt)
    {
        if (info(tbl).exists()) {
            UidMap &local = uids(tbl);
            const auto it = local.find(uid);
            if (it != local.end()) {
                const qint64 rowid = it->rowid;
                // Records that cannot stand without this one go with the deletion when they were
                // last changed before it, even when this row itself outlives it (changed at or
                // after it). One changed at or after it keeps this row alive here, and the other
                // side takes it back with that record (see comingBack).
                bool kept = !(it->updatedAt < deletedAt);
                for (const DependentLink &d : dependentsOf(tbl))
                    kept = kept || hasDependent(d, rowid, deletedAt, true);
                for (const DependentLink &d : dependentsOf(tbl))
                    dropDependents(d, rowid, deletedAt);
                if (kept)
                    return;
                m_sql.exec(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoted(tbl)), {rowid});
                local.erase(it);
                ++m_counts.changes;
                writeStone(uid, tbl, deletedAt);
                return;
            }
        }
        // Identities are unique across tables and a tombstone deletes its identity everywhere: one
        // that names the wrong table for a row that lives here in another would leave that row
        // alive beside its own tombstone. Only a damaged or hostile document says that; it is ignored.
        if (livesInAnotherTable(uid, tbl))
            return;
        writeStone(uid, tbl, deletedAt);
    }

    bool livesInAnotherTable(const QString &uid, const QString &tbl)
    {
        for (const QString &t : std::as_const(m_synced))
            if (t != tbl && info(t).exists() && uids(t).contains(uid))
                return true;
        return false;
    }

    void writeStone(const QString &uid, const QString &tbl, const QString &deletedAt)
    {
        if (!m_stoneWrite)
            m_stoneWrite =
                prepareRaw(m_sql, QStringLiteral("INSERT INTO tombstones (uid, tbl, deletedAt) VALUES (?, ?, ?) "
                                                 "ON CONFLICT (uid) DO UPDATE SET tbl = excluded.tbl, "
                                                 "deletedAt = excluded.deletedAt WHERE tombstones.deletedAt "
                                                 "IS NULL OR excluded.deletedAt > tombstones.deletedAt"));
        sqlite3_stmt *ins = m_stoneWrite.get();
        bindJson(ins, 1, QJsonValue(uid));
        bindJson(ins, 2, QJsonValue(tbl));
        bindJson(ins, 3, QJsonValue(deletedAt));
        const int rc = sqlite3_step(ins);
        sqlite3_reset(ins);
        if (rc != SQLITE_DONE)
            m_sql.fail(rc, kTombstones);
    }

    // A link whose row cannot stand without its parent (a build without its project, a set
    // without its exercise, an attachment without its owner).
    struct DependentLink {
        QString child;
        QString column;
        QString entityType; // attachments: the owner's type; otherwise empty
    };

    // The condition that selects the dependents of parent row ?1 (and, for attachments, owner type ?2).
    static QString dependentWhere(const DependentLink &d)
    {
        return d.entityType.isEmpty() ? QStringLiteral("%1 = ?").arg(quoted(d.column))
                                      : QStringLiteral("%1 = ? AND entityType = ?").arg(quoted(d.column));
    }
    static QVariantList dependentArgs(const DependentLink &d, qint64 rowid)
    {
        QVariantList args{rowid};
        if (!d.entityType.isEmpty())
            args << d.entityType;
        return args;
    }

    const QList<DependentLink> &dependentsOf(const QString &parent)
    {
        auto it = m_dependents.find(parent);
        if (it != m_dependents.end())
            return it->second;
        QList<DependentLink> out;
        for (const QList<Link> *list : {&foreignKeyMap(), &extraLinks()})
            for (const Link &l : *list)
                if (l.parent == parent && !l.nullable && !looseChildTables().contains(l.table) &&
                    info(l.table).index.contains(l.column) && info(l.table).updatedCol >= 0)
                    out.append({l.table, l.column, {}});
        for (const QString &type :
             {QStringLiteral("project"), QStringLiteral("inventory"), QStringLiteral("fin_entry")})
            if (ownerTableOf(type) == parent && info(kAttachments).updatedCol >= 0)
                out.append({kAttachments, QStringLiteral("entityId"), type});
        return m_dependents.emplace(parent, std::move(out)).first->second;
    }

    // Whether parent row `rowid` has a dependent changed at or after `since` (or before it).
    bool hasDependent(const DependentLink &d, qint64 rowid, const QString &since, bool atOrAfter)
    {
        QVariantList args = dependentArgs(d, rowid);
        args << since;
        return m_sql
            .queryOne(QStringLiteral("SELECT 1 FROM %1 WHERE %2 AND %3 LIMIT 1")
                          .arg(quoted(d.child), dependentWhere(d),
                               atOrAfter ? QStringLiteral("updatedAt >= ?")
                                         : QStringLiteral("(updatedAt IS NULL OR updatedAt < ?)")),
                      args)
            .has_value();
    }

    // Deletes the dependents of parent row `rowid` last changed before `deletedAt`, each leaving
    // a tombstone of that time so the other side drops its copies too.
    void dropDependents(const DependentLink &d, qint64 rowid, const QString &deletedAt)
    {
        QVariantList args = dependentArgs(d, rowid);
        args << deletedAt;
        const QList<Row> rows = m_sql.query(
            QStringLiteral("SELECT rowid AS r, uid FROM %1 WHERE %2 AND (updatedAt IS NULL OR updatedAt < ?)")
                .arg(quoted(d.child), dependentWhere(d)),
            args);
        for (const Row &r : rows) {
            m_sql.exec(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoted(d.child)), {r.integer(u"r")});
            ++m_counts.changes;
            const QString uid = r.text(u"uid");
            if (!uid.isEmpty())
                writeStone(uid, d.child, deletedAt);
        }
        if (!rows.isEmpty())
            m_uids.erase(d.child);
    }

    // A parent deleted here comes back when the document holds it changed at or after the
    // deletion, or holds a dependent of it so changed (and not deleted here since): the
    // dependent cannot stand alone, and the change must not be lost. Either way the parent's
    // dependents changed before the deletion stay deleted: their tombstones are written here and
    // travel back. Answers the parents that come back only for a dependent.
    QSet<QString> comingBack(const QString &parent)
    {
        QSet<QString> needed;
        const QList<DependentLink> &deps = dependentsOf(parent);
        if (deps.isEmpty() || m_tombs.isEmpty())
            return needed;
        QSet<QString> back;
        for (const QJsonValue &v : m_tables.value(parent).toArray()) {
            const QJsonObject o = v.toObject();
            const QString uid = textOf(o.value(kUid));
            const auto tomb = m_tombs.constFind(uid);
            if (!uid.isEmpty() && tomb != m_tombs.cend() && !(tomb.value() > textOf(o.value(kUpdatedAt))))
                back.insert(uid);
        }
        const QHash<qint64, QString> &remote = remoteIds(parent);
        struct Doomed {
            QString uid, child, parentUid;
        };
        QList<Doomed> older;
        for (const DependentLink &d : deps) {
            for (const QJsonValue &v : m_tables.value(d.child).toArray()) {
                const QJsonObject o = v.toObject();
                if (!d.entityType.isEmpty() && textOf(o.value(QStringLiteral("entityType"))) != d.entityType)
                    continue;
                const auto id = exactInteger(o.value(d.column));
                const QJsonValue uidV = o.value(kUid);
                if (!id || !uidV.isString())
                    continue;
                const QString parentUid = remote.value(*id);
                const auto tomb = m_tombs.constFind(parentUid);
                if (parentUid.isEmpty() || tomb == m_tombs.cend())
                    continue;
                const QString updatedAt = textOf(o.value(kUpdatedAt));
                const auto own = m_tombs.constFind(uidV.toString());
                if (own != m_tombs.cend() && own.value() > updatedAt)
                    continue; // deleted here after its last change
                if (updatedAt >= tomb.value())
                    needed.insert(parentUid);
                else
                    older.append({uidV.toString(), d.child, parentUid});
            }
        }
        for (const Doomed &d : older) {
            if (!needed.contains(d.parentUid) && !back.contains(d.parentUid))
                continue;
            const QString deletedAt = m_tombs.value(d.parentUid);
            if (info(d.child).exists()) {
                UidMap &local = uids(d.child);
                const auto it = local.find(d.uid);
                if (it != local.end() && it->updatedAt < deletedAt) {
                    m_sql.exec(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoted(d.child)), {it->rowid});
                    local.erase(it);
                    ++m_counts.changes;
                }
            }
            writeStone(d.uid, d.child, deletedAt);
            m_tombs.insert(d.uid, deletedAt);
        }
        return needed;
    }

    // After the tables: a link left pointing at no row (its parent deleted by this merge, or
    // earlier here, where deleting a project or an exercise leaves such links behind) is settled
    // the same way on both sides. A record that can stand alone is kept without its parent,
    // stamped now so that the other side learns it; one that cannot is deleted, with a tombstone
    // just after its last change, so that a copy changed later elsewhere still wins.
    void settleDanglingLinks()
    {
        const auto missing = [](const Link &l) {
            return QStringLiteral("%1 IS NOT NULL AND NOT EXISTS (SELECT 1 FROM %2 p WHERE p.id = %3.%1)")
                .arg(quoted(l.column), quoted(l.parent), quoted(l.table));
        };
        const auto usable = [this](const Link &l) {
            return info(l.table).exists() && info(l.parent).exists() && info(l.table).index.contains(l.column) &&
                   info(l.table).updatedCol >= 0;
        };
        // The records that go first, so that links to them are cleared in the same pass.
        for (const QList<Link> *list : {&foreignKeyMap(), &extraLinks()})
            for (const Link &l : *list)
                if (usable(l) && !l.nullable && !looseChildTables().contains(l.table))
                    dropDangling(l.table, missing(l));
        if (info(kAttachments).updatedCol >= 0)
            for (const QString &type :
                 {QStringLiteral("project"), QStringLiteral("inventory"), QStringLiteral("fin_entry")})
                if (info(ownerTableOf(type)).exists())
                    dropDangling(kAttachments, QStringLiteral("entityType = '%1' AND NOT EXISTS (SELECT 1 FROM %2 p "
                                                              "WHERE p.id = attachments.entityId)")
                                                   .arg(type, quoted(ownerTableOf(type))));
        const QString now = QStringLiteral("strftime('%Y-%m-%dT%H:%M:%f','now')");
        for (const Link &l : foreignKeyMap())
            if (usable(l) && (l.nullable || looseChildTables().contains(l.table)))
                m_counts.changes += m_sql.exec(QStringLiteral("UPDATE %1 SET %2 = NULL, updatedAt = %3 WHERE %4")
                                                   .arg(quoted(l.table), quoted(l.column), now, missing(l)));
    }

    void dropDangling(const QString &table, const QString &where)
    {
        const QList<Row> rows = m_sql.query(
            QStringLiteral(
                "SELECT rowid AS r, uid, COALESCE(strftime('%Y-%m-%dT%H:%M:%f', updatedAt, '+0.001 seconds'), "
                "strftime('%Y-%m-%dT%H:%M:%f','now')) AS gone FROM %1 WHERE %2")
                .arg(quoted(table), where));
        for (const Row &r : rows) {
            m_sql.exec(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoted(table)), {r.integer(u"r")});
            ++m_counts.changes;
            if (!r.text(u"uid").isEmpty())
                writeStone(r.text(u"uid"), table, r.text(u"gone"));
        }
    }

    // Whether a link to a parent deleted here, or missing from the other side's full list of
    // parents (deleted there), may be cleared: records that stand alone are kept without it.
    bool parentDeletedHere(const QString &table, const QString &parent, const QJsonValue &remote)
    {
        if (!looseChildTables().contains(table))
            return false;
        const auto id = exactInteger(remote);
        if (!id)
            return false;
        const QString uid = remoteIds(parent).value(*id);
        if (uid.isEmpty()) // the other side lists its parents and this one is not among them: gone there
            return m_tables.value(parent).isArray();
        return m_tombs.contains(uid);
    }

    // The records whose project link is required by the merge but which stand alone without one.
    static const QStringList &looseChildTables()
    {
        static const QStringList tables = {QStringLiteral("todos"), QStringLiteral("notes"),
                                           QStringLiteral("reminders"), QStringLiteral("meetings")};
        return tables;
    }

    // A row of the other side changed at or after its deletion here lives again: its tombstone goes.
    void revive(const QString &uid)
    {
        if (m_tombs.remove(uid))
            m_sql.exec(QStringLiteral("DELETE FROM tombstones WHERE uid = ?"), {uid});
    }

    void readTombstones()
    {
        StmtPtr st = prepareRaw(m_sql, QStringLiteral("SELECT uid, deletedAt FROM tombstones"));
        int rc;
        while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
            const auto *u = reinterpret_cast<const char *>(sqlite3_column_text(st.get(), 0));
            if (!u)
                continue;
            const auto *d = reinterpret_cast<const char *>(sqlite3_column_text(st.get(), 1));
            m_tombs.insert(QString::fromUtf8(u, sqlite3_column_bytes(st.get(), 0)),
                           d ? QString::fromUtf8(d, sqlite3_column_bytes(st.get(), 1)) : QString());
        }
        if (rc != SQLITE_DONE)
            m_sql.fail(rc, kTombstones);
    }

    // Parents first in their order; then the other synced tables of the document; attachments
    // last, because their owners may be rows of any of those tables.
    QStringList tableOrder() const
    {
        QStringList order;
        for (const QString &p : parentTables())
            if (m_tables.contains(p))
                order << p;
        for (auto it = m_tables.constBegin(); it != m_tables.constEnd(); ++it)
            if (m_synced.contains(it.key()) && !parentTables().contains(it.key()) && it.key() != kAttachments)
                order << it.key();
        if (m_tables.contains(kAttachments))
            order << kAttachments;
        return order;
    }

    // The row of each identity that a merge takes when a document (a damaged one) lists it more
    // than once: the latest change, the last of equals. Taking each in turn made the result depend
    // on what was already here, so merging the same file again changed it again.
    static QHash<QString, qsizetype> latestOfEachUid(const QJsonArray &rows)
    {
        QHash<QString, qsizetype> latest;
        QHash<QString, QString> times;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const QJsonObject o = rows.at(i).toObject();
            const QJsonValue uidV = o.value(kUid);
            if (!uidV.isString())
                continue;
            const QString uid = uidV.toString();
            const QString at = textOf(o.value(QStringLiteral("updatedAt")));
            const auto t = times.constFind(uid);
            if (t == times.cend() || !(at < t.value())) {
                latest.insert(uid, i);
                times.insert(uid, at);
            }
        }
        return latest;
    }

    void mergeTable(const QString &table)
    {
        const QJsonArray rows = m_tables.value(table).toArray();
        if (rows.isEmpty())
            return;
        TableInfo &ti = info(table);
        if (!ti.exists() || ti.uidCol < 0)
            return;
        struct BoundLink {
            int col;
            QString parent;
            bool nullable;
        };
        QList<BoundLink> links;
        for (const QList<Link> *list : {&foreignKeyMap(), &extraLinks()})
            for (const Link &l : *list)
                if (l.table == table && ti.index.contains(l.column))
                    links.append({ti.index.value(l.column), l.parent, l.nullable});
        const bool attachments = table == kAttachments;
        const int typeCol = ti.index.value(QStringLiteral("entityType"), -1);
        const int ownerCol = ti.index.value(QStringLiteral("entityId"), -1);

        const QSet<QString> needed = comingBack(table);
        UidMap &local = uids(table);
        const QHash<QString, qsizetype> latest = latestOfEachUid(rows);
        SpreadRow row;
        QVarLengthArray<int, 48> which;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const QJsonValue value = rows.at(i);
            if (!value.isObject())
                continue;
            if (const auto w = latest.constFind(value.toObject().value(kUid).toString());
                w != latest.cend() && w.value() != i)
                continue; // an identity listed twice: only its latest change counts
            // Members this version lacks (a newer one's) are left out; the rest merges.
            if (row.spread(ti, value.toObject()) > 0)
                ++m_counts.newerRows;
            const QJsonValue &uidV = row.vals[ti.uidCol];
            if (!uidV.isString())
                continue;
            const QString uid = uidV.toString();
            const QString updatedAt = ti.updatedCol >= 0 ? textOf(row.vals[ti.updatedCol]) : QString();
            const auto tomb = m_tombs.constFind(uid);
            if (tomb != m_tombs.cend() && tomb.value() > updatedAt && !needed.contains(uid))
                continue; // deleted here after the other side's last change

            bool keep = true;
            for (const BoundLink &l : links) {
                if (!row.present[l.col] || row.vals[l.col].isNull())
                    continue;
                if (const auto id = translate(l.parent, row.vals[l.col]))
                    row.vals[l.col] = QJsonValue(*id);
                else if (l.nullable || parentDeletedHere(table, l.parent, row.vals[l.col]))
                    row.vals[l.col] = QJsonValue(QJsonValue::Null);
                else
                    keep = false;
            }
            if (attachments && typeCol >= 0 && ownerCol >= 0 && row.present[ownerCol]) {
                const QString owner = ownerTableOf(textOf(row.vals[typeCol]));
                const auto id = owner.isEmpty() ? std::nullopt : translate(owner, row.vals[ownerCol]);
                if (id)
                    row.vals[ownerCol] = QJsonValue(*id);
                else
                    keep = false;
            }
            if (!keep)
                continue;

            const auto existing = local.find(uid);
            which.clear();
            if (existing == local.end()) {
                for (int c = 0; c < ti.cols.size(); ++c)
                    if (row.present[c] && c != ti.idCol)
                        which.append(c);
                sqlite3_stmt *st = ti.statement(m_sql, 'O', which);
                row.bindInto(st, which);
                if (stepRow(m_sql, st) && sqlite3_changes(m_sql.handle()) > 0) {
                    local.insert(uid, {sqlite3_last_insert_rowid(m_sql.handle()), updatedAt});
                    ++m_counts.changes;
                    revive(uid);
                }
            } else {
                if (!(updatedAt > existing->updatedAt))
                    continue;
                if (ti.idCol >= 0) {
                    row.vals[ti.idCol] = QJsonValue(existing->rowid);
                    row.present[ti.idCol] = true;
                }
                for (int c = 0; c < ti.cols.size(); ++c)
                    if (row.present[c])
                        which.append(c);
                sqlite3_stmt *st = ti.statement(m_sql, 'U', which);
                row.bindInto(st, which);
                sqlite3_bind_int64(st, int(which.size()) + 1, existing->rowid);
                if (stepRow(m_sql, st) && sqlite3_changes(m_sql.handle()) > 0) {
                    existing->updatedAt = updatedAt;
                    ++m_counts.changes;
                    revive(uid);
                }
            }
        }
    }

    void mergeSettings()
    {
        const QJsonArray rows = m_tables.value(kSettings).toArray();
        if (rows.isEmpty())
            return;
        TableInfo &ti = info(kSettings);
        QHash<QString, QString> local;
        for (const Row &r : m_sql.query(QStringLiteral("SELECT key, updatedAt FROM settings")))
            local.insert(r.text(u"key"), r.text(u"updatedAt"));
        StmtPtr write = prepareRaw(
            m_sql, QStringLiteral("INSERT OR REPLACE INTO settings (key, value, updatedAt) VALUES (?, ?, ?)"));
        for (const QJsonValue &v : rows) {
            const QJsonObject o = v.toObject();
            const QJsonValue keyV = o.value(kKey);
            if (!keyV.isString())
                continue;
            for (auto it = o.constBegin(); it != o.constEnd(); ++it) {
                if (!ti.index.contains(it.key())) {
                    ++m_counts.newerRows; // only key, value and updatedAt are taken
                    break;
                }
            }
            const QString key = keyV.toString();
            if (key.isEmpty())
                continue;
            if (m_keep && m_keep(key))
                continue;
            const QString updatedAt = textOf(o.value(kUpdatedAt));
            const auto it = local.constFind(key);
            if (it != local.cend() && !(updatedAt > it.value()))
                continue;
            bindJson(write.get(), 1, keyV);
            bindJson(write.get(), 2, o.value(QStringLiteral("value")));
            bindJson(write.get(), 3, o.value(kUpdatedAt)); // absent: the trigger stamps now
            const int rc = sqlite3_step(write.get());
            sqlite3_reset(write.get());
            if (rc != SQLITE_DONE)
                m_sql.fail(rc, kSettings);
            local.insert(key, updatedAt);
            ++m_counts.changes;
        }
    }

    Sql &m_sql;
    const QJsonObject &m_tables;
    const KeyFilter &m_keep;
    QSet<QString> m_synced;
    // Node-based maps: references handed out stay valid while others are added.
    std::map<QString, TableInfo> m_info;
    std::map<QString, UidMap> m_uids;
    std::map<QString, QHash<qint64, QString>> m_remote;
    QHash<QString, QString> m_tombs;
    std::map<QString, QList<DependentLink>> m_dependents;
    StmtPtr m_stoneWrite;
    MergeCounts m_counts;
};

} // namespace

MergeCounts mergeTables(Sql &sql, const QJsonObject &tables, const KeyFilter &keepLocal)
{
    checkShape(tables, notAnExportMessage());
    return underGuard(sql, [&] { return Merger(sql, tables, keepLocal).run(); });
}

QList<std::pair<QString, QString>> readSettingsFromFile(const QString &path, const KeyFilter &pick)
{
    Sql file(path, Sql::Mode::ReadOnly);
    file.execScript(QStringLiteral("PRAGMA busy_timeout = 5000"));
    QList<std::pair<QString, QString>> out;
    for (const Row &r : file.query(QStringLiteral("SELECT key, value FROM settings WHERE key IS NOT NULL")))
        if (pick(r.text(u"key")))
            out.append({r.text(u"key"), r.text(u"value")});
    return out;
}

void writeSettingsToFile(const QString &path, const QList<std::pair<QString, QString>> &rows)
{
    Sql file(path);
    Transaction tx(file);
    for (const auto &[key, value] : rows)
        file.exec(QStringLiteral("INSERT OR REPLACE INTO settings (key, value) VALUES (?, ?)"), {key, value});
    tx.commit();
}

} // namespace vexo::sync_ops

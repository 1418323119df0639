/*
 * Turns JSON rows into SQLite writes and reads the schema those writes depend on. A document is
 * first checked for shape; loadInfo then records a table's columns, and the resulting TableInfo
 * builds and keeps one prepared statement per operation and column list. Values are bound with
 * bindJson and the statement is run by stepRow, which resets it for the next row. A reset does not
 * clear bindings, so each parameter must be bound again for every row.
 */
#include "core/ops/sync_rows.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace vexo {

// Identifiers cannot be bound as parameters, so they are quoted into the SQL text. Inner quotes
// are doubled: a"b becomes "a""b".
QString ops::detail::quoted(const QString &name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QStringList ops::detail::tableNames(Sql &sql, bool skipAndroid)
{
    QString q = QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%'");
    if (skipAndroid)
        q += QStringLiteral(" AND name NOT LIKE 'android_%'");
    QStringList out;
    for (const Row &r : sql.query(q))
        out << r.text(u"name");
    return out;
}

// The list follows the table's declared column order, and is empty for a table that does not
// exist.
QStringList ops::detail::columnNames(Sql &sql, const QString &table)
{
    QStringList out;
    for (const Row &r : sql.query(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table))))
        out << r.text(u"name");
    return out;
}

ops::detail::StmtPtr ops::detail::prepareRaw(Sql &sql, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_stmt *s = nullptr;
    const int rc = sqlite3_prepare_v2(sql.handle(), utf8.constData(), int(utf8.size()), &s, nullptr);
    if (rc != SQLITE_OK)
        sql.fail(rc, text);
    return StmtPtr(s);
}

std::optional<qint64> ops::detail::exactInteger(const QJsonValue &v)
{
    if (!v.isDouble())
        return std::nullopt;
    const double d = v.toDouble();
    // toInteger falls back to 0 for a number that is not whole or does not fit, so a 0 counts only
    // if the double is 0 too: 3.5 gives 0 here and is turned down. A large integer such as
    // 9007199254740993 keeps its last digit, which the double would lose.
    const qint64 i = v.toInteger(0);
    if (i == 0)
        return d == 0 ? std::optional<qint64>(0) : std::nullopt;
    return double(i) == d ? std::optional<qint64>(i) : std::nullopt;
}

void ops::detail::bindJson(sqlite3_stmt *st, int index, const QJsonValue &v)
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
        // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because the buffer is gone
        // before the statement is stepped.
        sqlite3_bind_text64(st, index, u.constData(), sqlite3_uint64(u.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
        break;
    }
    // Arrays and objects are stored as compact JSON text.
    default: {
        const QByteArray u = v.isArray() ? QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact)
                                         : QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact);
        sqlite3_bind_text64(st, index, u.constData(), sqlite3_uint64(u.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    }
}

bool ops::detail::stepRow(Sql &sql, sqlite3_stmt *st)
{
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_DONE || rc == SQLITE_ROW) {
        sqlite3_reset(st);
        return true;
    }
    // The message is read before the reset, while it still belongs to the failed step.
    const QString message = QString::fromUtf8(sqlite3_errmsg(sql.handle()));
    sqlite3_reset(st);
    // The low byte is the primary code: a unique violation, 2067, becomes 19, SQLITE_CONSTRAINT.
    const int primary = rc & 0xff;
    const bool rowOnly = primary == SQLITE_CONSTRAINT || primary == SQLITE_MISMATCH || primary == SQLITE_TOOBIG ||
                         primary == SQLITE_RANGE;
    // False means that this row alone was refused and the caller may go on. It requires a
    // transaction that is still open; if none is, the error is thrown, since skipping the row
    // could not keep the work in one piece.
    if (rowOnly && !sqlite3_get_autocommit(sql.handle()))
        return false;
    throw SqlError(message, rc);
}

// Parameters are numbered from 1 in the order of `which`; an update takes the rowid last, after
// the columns. `which` must not be empty, as the SQL would be invalid. The TableInfo owns the
// statement, so callers must not finalize it.
sqlite3_stmt *ops::detail::TableInfo::statement(Sql &sql, char op, const QVarLengthArray<int, 48> &which)
{
    // The key is the operation and two bytes per column, low byte first: column 300 adds 44 and 1.
    // The same columns in another order make a different statement.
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

ops::detail::TableInfo ops::detail::loadInfo(Sql &sql, const QString &table)
{
    TableInfo info;
    info.name = table;
    info.cols = columnNames(sql, table);
    for (int i = 0; i < info.cols.size(); ++i)
        info.index.insert(info.cols.at(i), i);
    // -1 marks a column the table lacks, so test for it before using the position.
    info.idCol = info.index.value(kId, -1);
    info.uidCol = info.index.value(kUid, -1);
    info.updatedCol = info.index.value(kUpdatedAt, -1);
    return info;
}

// Stops at the first member that is not an array of objects and names it. An empty array passes, a
// null member does not.
void ops::detail::checkShape(const QJsonObject &tables, const QString &refusal)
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

} // namespace vexo

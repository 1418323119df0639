// Writing the export document from the tables.
#include "core/json_text.h"
#include "core/ops/sync_rows.h"
#include "core/tables.h"

#include <QLocale>
#include <cmath>

namespace vexo {

using namespace ops;
using namespace ops::detail;

namespace {

void appendJsonString(QByteArray &out, const QString &text)
{
    json_text::appendString(out, text, json_text::LoneSurrogate::Escape);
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
        // The shortest form that reads back as the same double: 0.1 stays 0.1, and 1.0 becomes 1.
        if (std::isfinite(d))
            out.append(QByteArray::number(d, 'g', QLocale::FloatingPointShortest));
        else
            out.append("null"); // JSON has no infinities
        break;
    }
    default: {
        // Text and blobs both land here. The text call must precede the byte count, since it may
        // convert the value; it gives null for an empty blob, hence the fallback.
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(st, i));
        json_text::appendUtf8(out, QByteArrayView(text ? text : "", sqlite3_column_bytes(st, i)));
    }
    }
}

} // namespace

QByteArray ops::detail::exportDocument(Sql &sql, const QString &exportedAt, const KeyFilter &omitSetting,
                                       qint64 *rowCount)
{
    QByteArray whole;
    // This sink never refuses a piece, so the result needs no check; database errors don't come
    // back through it.
    writeExportDocument(
        sql, exportedAt, omitSetting,
        [&whole](QByteArrayView piece) {
            whole.append(piece);
            return true;
        },
        rowCount);
    return whole;
}

// Returns false as soon as the sink refuses a piece; the document is then cut short and rowCount
// stays untouched.
bool ops::detail::writeExportDocument(Sql &sql, const QString &exportedAt, const KeyFilter &omitSetting,
                                      const DocumentSink &sink, qint64 *rowCount)
{
    constexpr qsizetype kPiece = 1 << 20;
    Transaction tx(sql); // one consistent reading of every table
    QByteArray out;
    // Pieces are cut only after a whole row, so the buffer passes 1,048,576 bytes by up to one
    // row; the extra 65,536 spare most rows a reallocation.
    out.reserve(kPiece + (1 << 16));
    // Hands what is gathered to the sink once it reaches a piece's size (or at the end).
    const auto flush = [&](qsizetype atLeast) {
        if (out.size() < atLeast)
            return true;
        // The sink sees a view of this buffer, which the next rows overwrite, so it must use or
        // copy the bytes before returning.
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
            // Column names are escaped once per table, colon included, and reused for every row.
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
                // A row with a NULL key is kept. Skipping happens before firstRow changes, so an
                // omitted first row leaves no stray comma.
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
            // Checking after each row keeps memory near one piece plus one row, whatever the
            // table's size.
            if (!flush(kPiece))
                return false;
        }
        if (rc != SQLITE_DONE)
            sql.fail(rc, table);
        out.append(']');
    }
    out.append("}}");
    // A threshold of 0 sends the remainder however small.
    if (!flush(0))
        return false;
    tx.commit();
    if (rowCount)
        *rowCount = rows;
    return true;
}

qint64 ops::detail::recordCount(Sql &sql)
{
    qint64 n = 0;
    // Unlike the export's row count, this leaves out deletions, settings and the sync guard.
    for (const QString &table : tableNames(sql, true))
        if (table != table::kTombstones && table != table::kSettings && table != table::kSyncGuard)
            n += sql.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(quoted(table))).toLongLong();
    return n;
}

} // namespace vexo

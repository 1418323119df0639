// Writing the export document from the tables.
#include "core/ops/sync_rows.h"

#include <QLocale>
#include <cmath>

namespace vexo::sync_ops {

using namespace detail;

namespace {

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

} // namespace

QByteArray exportDocument(Sql &sql, const QString &exportedAt, const KeyFilter &omitSetting, qint64 *rowCount)
{
    Transaction tx(sql); // one consistent reading of every table
    QByteArray out;
    out.reserve(1 << 16);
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
        }
        if (rc != SQLITE_DONE)
            sql.fail(rc, table);
        out.append(']');
    }
    out.append("}}");
    tx.commit();
    if (rowCount)
        *rowCount = rows;
    return out;
}

} // namespace vexo::sync_ops

#include "core/records/field_codec.h"

#include "core/sqlite.h"

#include <QLocale>
#include <cmath>

namespace vexo {

QString jsonDouble(double v)
{
    if (!std::isfinite(v))
        return QStringLiteral("0.0");
    QString s = QString::number(v + 0.0, 'g', QLocale::FloatingPointShortest);
    if (!s.contains(QLatin1Char('.')) && !s.contains(QLatin1Char('e')))
        s += QStringLiteral(".0");
    return s;
}

QString jsonString(const QString &s)
{
    QString out;
    out.reserve(s.size() + 2);
    out += QLatin1Char('"');
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        // Half of a surrogate pair on its own (JSON from elsewhere may escape one) has no UTF-8
        // form: written raw it would come back as U+FFFD, so it keeps its escape.
        const bool lone = (c.isHighSurrogate() && !(i + 1 < s.size() && s[i + 1].isLowSurrogate())) ||
                          (c.isLowSurrogate() && !(i > 0 && s[i - 1].isHighSurrogate()));
        switch (c.unicode()) {
        case '"':
            out += QStringLiteral("\\\"");
            break;
        case '\\':
            out += QStringLiteral("\\\\");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        case '\t':
            out += QStringLiteral("\\t");
            break;
        case '\b':
            out += QStringLiteral("\\b");
            break;
        case '\f':
            out += QStringLiteral("\\f");
            break;
        default:
            if (c.unicode() < 0x20 || lone)
                out += QStringLiteral("\\u%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

qint64 requireInteger(const Row &row, QStringView col, qint64 def)
{
    const QVariant v = row.value(col);
    switch (v.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return def;
    case QMetaType::LongLong:
    case QMetaType::Int:
        return v.toLongLong();
    default:
        if (v.isNull())
            return def;
        throw RowError(QStringLiteral("column %1 is not an integer").arg(col.toString()));
    }
}

QString requireTextOrEmpty(const Row &row, QStringView col)
{
    const QVariant v = row.value(col);
    if (!v.isValid() || v.isNull())
        return {};
    return row.requireText(col);
}

} // namespace vexo

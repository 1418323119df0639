#include "core/records/field_codec.h"

#include "core/json_text.h"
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
    // Half of a surrogate pair on its own (JSON from elsewhere may escape one) has no UTF-8 form:
    // written raw it would come back as U+FFFD, so it keeps its escape.
    QByteArray out;
    out.reserve(s.size() + 2);
    json_text::appendString(out, s, json_text::LoneSurrogate::Escape);
    return QString::fromUtf8(out);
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

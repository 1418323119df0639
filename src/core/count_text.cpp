/*
 * Formats counts by grouping their decimal digits.
 */
#include "core/count_text.h"

namespace vexo {

QString groupedCount(qint64 n)
{
    QString digits = QString::number(n);
    // Cutting the sign from the text avoids negating n, which overflows for the smallest qint64.
    if (n < 0)
        digits.remove(0, 1);
    QString out;
    out.reserve(digits.size() + digits.size() / 3 + 1);
    if (n < 0)
        out += QChar(0x2212);
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // With 59857, three digits remain at i = 2, giving 59,857.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits.at(i);
    }
    return out;
}

QString countText(qint64 n, const QString &one, const QString &many)
{
    return groupedCount(n) + QLatin1Char(' ') + (n == 1 ? one : many);
}

} // namespace vexo

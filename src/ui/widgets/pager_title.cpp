#include "ui/widgets/pager_title.h"

#include <QDate>
#include <QFontMetrics>
#include <QLabel>
#include <QtMath>

namespace vexo {

void holdMonthTitleWidth(QLabel *title, const std::function<QString(const QDate &)> &titleOf)
{
    title->ensurePolished(); // the style sheet's font, if it sets one
    const QFontMetricsF metrics(title->font());
    qreal widest = 0;
    // A year of one digit repeated, for every digit: the widest year of the font is among them.
    for (int digit = 1; digit <= 9; ++digit)
        for (int month = 1; month <= 12; ++month)
            widest = qMax(widest, metrics.horizontalAdvance(titleOf(QDate(digit * 1111, month, 1))));
    const QMargins m = title->contentsMargins();
    title->setFixedWidth(qCeil(widest) + m.left() + m.right() + 2 * title->margin() + 2);
}

} // namespace vexo

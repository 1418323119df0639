/*
 * Paints one count tile by hand and reports a left click through a callback. The constructor
 * measures the texts once and fixes the size from them. Painting uses the same rectangles and
 * fonts that the public methods return, so what they report is what is drawn.
 */
#include "ui/dashboard/blocks/stat_tile.h"

#include "core/count_text.h"
#include "ui/kit/icons.h"
#include "ui/kit/theme.h"
#include "ui/widgets/money_text.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QtMath>
#include <algorithm>

namespace vexo {

StatTile::StatTile(const QString &label, qint64 count, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent), m_label(label + QStringLiteral(" ✓")), m_count(countText(count)), m_onTap(std::move(onTap))
{
    // Wide enough for the whole label and for the count at a readable size: a narrow block wraps
    // its tiles rather than squeezing them.
    const int labelW = qCeil(QFontMetricsF(labelFont()).horizontalAdvance(m_label));
    const int countW = qCeil(QFontMetricsF(vFont(kMinCountPx, QFont::ExtraBold, true)).horizontalAdvance(m_count));
    // The additions are the margins of the two rectangles: 20 is labelRect's 10 on each side, 36
    // is countRect's 10 on the left and 26 for the glyph. A count measuring 90 at the smallest
    // size asks for 126, and countRect is then 126 - 36 = 90 wide.
    setFixedSize(std::max({108, labelW + 20, countW + 36}), 64);
    setCursor(Qt::PointingHandCursor);
    setToolTip(label);
}

QString StatTile::countText(qint64 count) { return groupedCount(count); }

// Left of the hint glyph, which sits at the right end of the same line.
QRect StatTile::countRect() const { return QRect(10, 6, width() - 10 - 26, 32); }

QRect StatTile::labelRect() const { return QRect(10, 38, width() - 20, 18); }

QFont StatTile::labelFont() { return vFont(11); }

QString StatTile::shownLabel() const
{
    return QFontMetrics(labelFont()).elidedText(m_label, Qt::ElideRight, labelRect().width());
}

QFont StatTile::countFont() const
{
    // Fitted from 24 downwards, as the constructor reserves room only for kMinCountPx.
    return moneyFitFont(vFont(24, QFont::ExtraBold, true), m_count, countRect().width());
}

void StatTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(withAlphaF(Vexo::line, 0.6), 1));
    p.setBrush(m_hover ? withAlphaF(Vexo::purple, 0.12) : withAlphaF(Vexo::bg2, 0.7));
    // The half-pixel inset puts the one-pixel border on whole pixels and keeps it inside the
    // widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    p.setPen(Vexo::text);
    p.setFont(countFont());
    p.drawText(countRect(), Qt::AlignLeft | Qt::AlignVCenter, m_count);
    p.setPen(Vexo::faint);
    p.setFont(iconFont(13));
    p.drawText(QRect(width() - 24, 8, 16, 16), Qt::AlignCenter, glyphText(QStringLiteral("north_east_rounded")));
    p.setPen(Vexo::muted);
    p.setFont(labelFont());
    p.drawText(labelRect(), Qt::AlignLeft | Qt::AlignVCenter, shownLabel());
}

void StatTile::mouseReleaseEvent(QMouseEvent *e)
{
    // An empty callback is allowed, and calling one would throw.
    if (e->button() == Qt::LeftButton && m_onTap)
        m_onTap();
}

void StatTile::enterEvent(QEnterEvent *)
{
    m_hover = true;
    update();
}

void StatTile::leaveEvent(QEvent *)
{
    m_hover = false;
    update();
}

} // namespace vexo

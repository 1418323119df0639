#include "ui/inventory/inventory_pill.h"

#include "core/money.h"
#include "ui/kit/shaped_text.h"
#include "ui/kit/theme.h"
#include "ui/widgets/money_text.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>

namespace vexo {

InventoryPill::InventoryPill(const QColor &color, bool money, QWidget *parent)
    : QAbstractButton(parent), m_color(color), m_money(money)
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void InventoryPill::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    updateGeometry();
    update();
}

QFont InventoryPill::pillFont() const { return vFont(12, m_selected ? QFont::Bold : QFont::Normal); }

QSize InventoryPill::sizeHint() const
{
    // Measured bold so that selecting a pill does not move its neighbours; kept per text, as the
    // header asks on every reload.
    const QFont bold = vFont(12, QFont::Bold);
    if (m_hintText != text() || m_hintFont != bold || !m_hint.isValid()) {
        const QFontMetrics fm(bold);
        m_hintText = text();
        m_hintFont = bold;
        m_hint = {fm.horizontalAdvance(m_hintText) + 2 * 10 + 4, fm.height() + 2 * 4 + 2};
    }
    return m_hint;
}

namespace {
// The pill's rounded box over a clear ground, kept in the shared picture cache per size, colours
// and border width: the header is painted again on every reload.
QPixmap pillBox(const QSize &size, qreal dpr, const QColor &border, const QColor &fill, double bw)
{
    const QString key = QStringLiteral("inventorypill:%1x%2:%3:%4:%5:%6")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(dpr)
                            .arg(border.rgba(), 0, 16)
                            .arg(fill.rgba(), 0, 16)
                            .arg(bw);
    QPixmap pm;
    if (QPixmapCache::find(key, &pm))
        return pm;
    pm = QPixmap((QSizeF(size) * dpr).toSize());
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter q(&pm);
    q.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(0, 0, size.width(), size.height()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
    const double radius = qMin(20.0, r.height() / 2);
    q.setPen(QPen(border, bw));
    q.setBrush(fill);
    q.drawRoundedRect(r, radius, radius);
    q.end();
    QPixmapCache::insert(key, pm);
    return pm;
}
} // namespace

void InventoryPill::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (!size().isEmpty())
        p.drawPixmap(0, 0,
                     pillBox(size(), devicePixelRatioF(), m_selected ? m_color : withAlphaF(m_color, 0.4),
                             withAlphaF(m_color, m_selected ? 0.3 : 0.1), m_selected ? 1.4 : 1.0));
    p.setRenderHint(QPainter::Antialiasing);
    if (m_money && Money::isHidden()) {
        paintMoneyText(p, rect(), text(), pillFont(), m_color, Qt::AlignCenter, true);
        return;
    }
    // What paintMoneyText draws, from the kept shaping of the line.
    p.setFont(moneyFitFont(pillFont(), text(), width()));
    p.setPen(m_color);
    drawShapedLine(p, QRectF(rect()), Qt::AlignHCenter, text());
}

} // namespace vexo

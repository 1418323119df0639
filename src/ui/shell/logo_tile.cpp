/*
 * Paints a fixed square tile from the sizes given at construction, without an image file.
 */
#include "ui/shell/logo_tile.h"

#include "ui/kit/theme.h"

#include <QLinearGradient>
#include <QPainter>

namespace vexo {

LogoTile::LogoTile(int size, int radius, int letterSize, QWidget *parent)
    : QWidget(parent), m_radius(radius), m_letter(letterSize)
{
    setFixedSize(size, size);
}

void LogoTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient runs between opposite corners of the widget, so it spans the whole tile
    // diagonally at whatever size was chosen.
    QLinearGradient g(rect().topLeft(), rect().bottomRight());
    g.setColorAt(0, Vexo::purpleDeep);
    g.setColorAt(1, Vexo::purpleHi);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(rect(), m_radius, m_radius);
    p.setFont(vFont(m_letter, 800));
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignCenter, QStringLiteral("V"));
}

} // namespace vexo

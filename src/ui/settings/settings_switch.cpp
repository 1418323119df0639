/*
 * Paints a checkable button as a pill-shaped track with a round knob. Each paint reads the checked
 * and enabled states afresh, so no look is stored.
 */
#include "ui/settings/settings_switch.h"

#include "ui/kit/theme.h"

#include <QPainter>

namespace vexo {

SettingsSwitch::SettingsSwitch(QWidget *parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

void SettingsSwitch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 3, -1, -3);
    const bool on = isChecked();
    QColor fill = on ? Vexo::purple : Vexo::bg2;
    if (!isEnabled())
        fill = withAlphaF(fill, 0.5);
    p.setPen(QPen(on ? Vexo::purple : Vexo::line, 1));
    p.setBrush(fill);
    p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    // In the fixed 40 by 22 size the track is 38 by 16, so the knob is 12 across; its left edge is
    // at 3 when off and 25 when on.
    const double d = track.height() - 4;
    const double x = on ? track.right() - 2 - d : track.left() + 2;
    p.setPen(Qt::NoPen);
    p.setBrush(on ? QColor(Qt::white) : Vexo::faint);
    p.drawEllipse(QRectF(x, track.top() + 2, d, d));
}

} // namespace vexo

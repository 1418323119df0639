#include "ui/kit/framed_box.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QPixmapCache>

namespace vexo {

void paintFramedBox(QPainter &p, const QRect &box, qreal radius, const QColor &fill, const QColor &border)
{
    if (box.isEmpty())
        return;
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const QString key = QStringLiteral("framedbox:%1x%2:%3:%4:%5:%6")
                            .arg(box.width())
                            .arg(box.height())
                            .arg(radius)
                            .arg(fill.rgba(), 0, 16)
                            .arg(border.rgba(), 0, 16)
                            .arg(dpr);
    QPixmap pm;
    if (!QPixmapCache::find(key, &pm)) {
        pm = QPixmap((QSizeF(box.size()) * dpr).toSize());
        pm.setDevicePixelRatio(dpr);
        pm.fill(Qt::transparent);
        QPainter q(&pm);
        q.setRenderHint(QPainter::Antialiasing);
        q.setPen(QPen(border, 1));
        q.setBrush(fill);
        q.drawRoundedRect(QRectF(0, 0, box.width(), box.height()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        q.end();
        QPixmapCache::insert(key, pm);
    }
    p.drawPixmap(box.topLeft(), pm);
}

} // namespace vexo

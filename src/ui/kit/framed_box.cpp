#include "ui/kit/framed_box.h"

#include <QCache>
#include <QCoreApplication>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QThread>
#include <algorithm>
#include <cmath>

namespace vexo {

namespace {
// Boxes up to this many pixels are kept whole; larger ones (a card, a row, a panel the height of a
// page) are put together from a small box's corners and a one-pixel slice of its edges, and their
// middle is filled as a rectangle (or left alone when the fill is clear).
constexpr int kWholeBelow = 32 * 1024;

// A box drawn once: its size, corner, colours, outline and pixel ratio.
struct BoxKey {
    QSize size;
    qreal radius;
    QRgb fill;
    QRgb border;
    qreal pen;
    qreal dpr;
    bool operator==(const BoxKey &o) const
    {
        return size == o.size && radius == o.radius && fill == o.fill && border == o.border && pen == o.pen &&
               dpr == o.dpr;
    }
};

size_t qHash(const BoxKey &k, size_t seed = 0) noexcept
{
    return qHashMulti(seed, k.size.width(), k.size.height(), k.radius, k.fill, k.border, k.pen, k.dpr);
}

// The boxes of a few screens of rows, chips and cards; larger boxes keep only their small tile.
constexpr int kBoxesKiB = 8 * 1024;

QPixmap drawnBox(const BoxKey &k)
{
    QPixmap pm((QSizeF(k.size) * k.dpr).toSize());
    pm.setDevicePixelRatio(k.dpr);
    pm.fill(Qt::transparent);
    QPainter q(&pm);
    q.setRenderHint(QPainter::Antialiasing);
    q.setPen(QPen(QColor::fromRgba(k.border), k.pen));
    q.setBrush(QColor::fromRgba(k.fill));
    const qreal in = k.pen / 2;
    q.drawRoundedRect(QRectF(0, 0, k.size.width(), k.size.height()).adjusted(in, in, -in, -in), k.radius, k.radius);
    return pm;
}

// Kept by a key of values: a text key of formatted numbers cost more to build than the copy.
QPixmap boxPixmap(const QSize &size, qreal radius, const QColor &fill, const QColor &border, qreal pen, qreal dpr)
{
    const BoxKey key{size, radius, fill.rgba(), border.rgba(), pen, dpr};
    // Pixmaps belong to the interface thread.
    const QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return drawnBox(key);
    static QCache<BoxKey, QPixmap> cache(kBoxesKiB);
    if (const QPixmap *hit = cache.object(key))
        return *hit;
    auto *pm = new QPixmap(drawnBox(key));
    const QPixmap made = *pm;
    cache.insert(key, pm, int(std::max<qint64>(1, qint64(pm->width()) * pm->height() * 4 / 1024)));
    return made;
}
} // namespace

void paintFramedBox(QPainter &p, const QRect &box, qreal radius, const QColor &fill, const QColor &border,
                    qreal penWidth)
{
    if (box.isEmpty())
        return;
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    // The corner's curve and the whole width of the outline.
    const int corner = int(std::ceil(std::max<qreal>(radius, 0))) + int(std::ceil(std::max<qreal>(penWidth, 1)));
    if (qint64(box.width()) * box.height() <= kWholeBelow || box.width() < 2 * corner + 1 ||
        box.height() < 2 * corner + 1) {
        p.drawPixmap(box.topLeft(), boxPixmap(box.size(), radius, fill, border, penWidth, dpr));
        return;
    }
    // A box of 2 corners + 1 pixel each way: its middle row and column are the straight edges'
    // cross-section, so stretching them rebuilds the large box pixel for pixel.
    const int side = 2 * corner + 1;
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform, false); // a stretched slice must not blur into its neighbours
    const QPixmap tile = boxPixmap(QSize(side, side), radius, fill, border, penWidth, dpr);
    auto put = [&](int x, int y, int w, int h, int sx, int sy, int sw, int sh) {
        p.drawPixmap(QRectF(box.x() + x, box.y() + y, w, h), tile, QRectF(sx * dpr, sy * dpr, sw * dpr, sh * dpr));
    };
    const int w = box.width(), h = box.height(), midW = w - 2 * corner, midH = h - 2 * corner;
    put(0, 0, corner, corner, 0, 0, corner, corner);
    put(w - corner, 0, corner, corner, corner + 1, 0, corner, corner);
    put(0, h - corner, corner, corner, 0, corner + 1, corner, corner);
    put(w - corner, h - corner, corner, corner, corner + 1, corner + 1, corner, corner);
    put(corner, 0, midW, corner, corner, 0, 1, corner);
    put(corner, h - corner, midW, corner, corner, corner + 1, 1, corner);
    put(0, corner, corner, midH, 0, corner, corner, 1);
    put(w - corner, corner, corner, midH, corner + 1, corner, corner, 1);
    if (fill.alpha() == 255)
        p.fillRect(QRect(box.x() + corner, box.y() + corner, midW, midH), fill);
    else if (fill.alpha() > 0)
        put(corner, corner, midW, midH, corner, corner, 1, 1);
    p.restore();
}

} // namespace vexo

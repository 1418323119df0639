/*
 * Draws the parts of a picture tile and keeps the costly results for the next repaint. Decoded
 * covers and coverless tiles share the application-wide QPixmapCache under prefixed keys, while
 * wrapped titles have a cache of their own. QPixmapCache may drop an entry at any time, so both of
 * its users look up first and make the picture again on a miss.
 */
#include "ui/kit/cover_tile.h"

#include "ui/kit/theme.h"

#include <QCache>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>
#include <QTextLayout>
#include <cmath>

namespace vexo {

namespace {
constexpr int kDecodeWidth = 400;
QString cacheKey(const QString &path) { return QStringLiteral("gamecover:") + path; }
} // namespace

QPixmap coverPixmap(const QString &path)
{
    QPixmap pm;
    if (QPixmapCache::find(cacheKey(path), &pm))
        return pm;
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // The height follows the file's proportions: 600 x 900 is decoded at 400 x 600. The minimum of
    // 1 keeps a very flat picture from rounding to no height. When the size can't be read from the
    // header, the picture is decoded unscaled.
    if (size.isValid() && size.width() > 0)
        reader.setScaledSize(
            QSize(kDecodeWidth, qMax(1, int(std::lround(double(size.height()) * kDecodeWidth / size.width())))));
    const QImage img = reader.read();
    // A failed read is not cached, so the next call tries the file again.
    if (img.isNull())
        return {};
    pm = QPixmap::fromImage(img);
    QPixmapCache::insert(cacheKey(path), pm);
    return pm;
}

namespace {
int g_coverGeneration = 0;
} // namespace

void clearCoverCache()
{
    // This empties the whole shared cache, bare tiles included; they are drawn again when next
    // needed.
    QPixmapCache::clear();
    ++g_coverGeneration;
}

int coverCacheGeneration() { return g_coverGeneration; }

void drawCoverCropped(QPainter &p, const QRectF &box, const QPixmap &pm)
{
    // The larger ratio fills both directions: a 400 x 400 picture in a 200 x 300 box takes 0.75,
    // not 0.5, and overhangs by 50 at the left and right. The pixmap must not be null, as its size
    // is the divisor.
    const double s = qMax(box.width() / pm.width(), box.height() / pm.height());
    QRectF target(QPointF(0, 0), QSizeF(pm.width() * s, pm.height() * s));
    target.moveCenter(box.center());
    p.drawPixmap(target, pm, QRectF(pm.rect()));
}

void drawHoverGlow(QPainter &p, const QRectF &r, double radius, int rings, double step, double peak, double hover)
{
    // Each ring is a filled shape, drawn from the largest inwards, so the layers add up towards
    // the tile. With 4 rings the outermost has a quarter of the peak and the innermost all of it.
    for (int i = rings; i >= 1; --i) {
        QColor c = Vexo::purple;
        c.setAlphaF(peak * hover * (rings + 1 - i) / double(rings));
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRoundedRect(r.adjusted(-i * step, -i * step, i * step, i * step), radius + i, radius + i);
    }
}

namespace {
void fillBareTile(QPainter &p, const QRectF &r, double radius, const QColor &base, const QColor &tint,
                  double bandHeight, int bandAlpha)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(r, radius, radius);
    // Intersecting keeps the clip the caller has set instead of replacing it.
    p.setClipPath(clip, Qt::IntersectClip);
    p.fillRect(r, base);
    QLinearGradient wash(r.topLeft(), r.bottomRight());
    wash.setColorAt(0, tint);
    wash.setColorAt(1, base);
    p.fillRect(r, wash);
    QLinearGradient fade(0, r.bottom() - bandHeight, 0, r.bottom());
    fade.setColorAt(0, QColor(0, 0, 0, 0));
    fade.setColorAt(1, QColor(0, 0, 0, bandAlpha));
    p.fillRect(QRectF(r.left(), r.bottom() - bandHeight, r.width(), bandHeight), fade);
    p.restore();
}
} // namespace

void paintBareTile(QPainter &p, const QRectF &r, double radius, const QColor &base, const QColor &tint,
                   double bandHeight, int bandAlpha)
{
    // A grid's cells start at fractions of a pixel; the picture keeps that fraction, so it is
    // copied to whole pixels and its edges fall where a direct fill puts them.
    const QTransform &t = p.transform();
    if (t.isScaling() || t.isRotating() || t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy())) {
        fillBareTile(p, r, radius, base, tint, bandHeight, bandAlpha);
        return;
    }
    // Only the fraction of the position goes into the picture. A left edge of 10.25 and a width of
    // 100.5 give origin 10, an inner left of 0.25 and a picture 101 wide, from 100.75 rounded up.
    const QPoint origin(int(std::floor(r.left())), int(std::floor(r.top())));
    const QRectF inPicture(r.topLeft() - QPointF(origin), r.size());
    const QSize size(int(std::ceil(inPicture.right())), int(std::ceil(inPicture.bottom())));
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    // The key holds the fraction but not the origin, so equal tiles in different cells share one
    // picture.
    const QString key = QStringLiteral("vexo-bare-tile:%1,%2,%3,%4@%5:%6:%7:%8:%9:%10")
                            .arg(inPicture.left())
                            .arg(inPicture.top())
                            .arg(inPicture.width())
                            .arg(inPicture.height())
                            .arg(dpr)
                            .arg(radius)
                            .arg(base.rgba(), 0, 16)
                            .arg(tint.rgba(), 0, 16)
                            .arg(bandHeight)
                            .arg(bandAlpha);
    QPixmap pm;
    if (!QPixmapCache::find(key, &pm)) {
        pm = QPixmap(size * dpr);
        pm.setDevicePixelRatio(dpr);
        pm.fill(Qt::transparent);
        QPainter q(&pm);
        fillBareTile(q, inPicture, radius, base, tint, bandHeight, bandAlpha);
        // The painter has to let go of the pixmap before it is shared with the cache and drawn.
        q.end();
        QPixmapCache::insert(key, pm);
    }
    p.drawPixmap(origin, pm);
}

QStringList elidedLines(const QString &text, const QFont &font, double width, int maxLines, QTextOption::WrapMode wrap)
{
    // A grid repaints the same titles at the same width again and again; laying them out is most
    // of a tile's paint, so the lines are kept (per thread, as fonts are).
    thread_local QCache<QString, QStringList> laidOut(4096);
    // The separators keep neighbouring fields from running together, and 17 digits tell any two
    // different widths apart.
    const QString key = font.key() + QChar(0x1F) + QString::number(width, 'g', 17) + QChar(0x1F) +
                        QString::number(maxLines) + QChar(0x1F) + QString::number(int(wrap)) + QChar(0x1F) + text;
    if (const QStringList *kept = laidOut.object(key))
        return *kept;
    QStringList out;
    QTextLayout layout(text, font);
    QTextOption opt;
    opt.setWrapMode(wrap);
    layout.setTextOption(opt);
    layout.beginLayout();
    while (out.size() < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The line has no extent until its width is set, so this comes before its text is
        // measured.
        line.setLineWidth(width);
        // The last line takes all the remaining text, not just what wraps into it, so the ellipsis
        // appears exactly when something is left over. Simplifying turns line breaks into spaces.
        if (out.size() == maxLines - 1) {
            out << QFontMetricsF(font).elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, width);
            break;
        }
        out << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    // The cache owns its copy and may delete it on a later insert, so the caller gets a separate
    // list.
    laidOut.insert(key, new QStringList(out));
    return out;
}

} // namespace vexo

/*
 * Words a note's time stamp and draws its pictures as square tiles with rounded corners. A tile
 * decodes its file once, when it is made, at a reduced size for large pictures; painting and
 * clicks then work without the file.
 */
#include "ui/editors/note_thumb.h"

#include "ui/kit/icons.h"
#include "ui/kit/us_locale.h"

#include <QImageReader>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace vexo::noteparts {

QString stampText(const QDateTime &t) { return usLocale().toString(t, QStringLiteral("dddd d MMMM \u00B7 HH:mm")); }

Thumb::Thumb(const QString &path, int size, int radius, QWidget *parent)
    : QWidget(parent), m_path(path), m_size(size), m_radius(radius)
{
    setFixedSize(size, size);
    setProperty("imagePath", path);
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    if (full.isValid() && !full.isEmpty()) {
        // Decode at about twice the tile so large photos stay cheap.
        const QSize want = full.scaled(QSize(2 * size, 2 * size), Qt::KeepAspectRatioByExpanding);
        // Only ever scales down. For a tile of 118, a 4000 x 3000 photo is decoded at 314 x 236,
        // while a 100 x 80 picture is read as it is.
        if (want.width() < full.width())
            reader.setScaledSize(want);
    }
    m_image = reader.read();
    setProperty("broken", m_image.isNull());
}

void Thumb::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    p.setClipPath(clip);
    if (m_image.isNull()) {
        p.fillRect(rect(), Vexo::bg2);
        p.setFont(iconFont(30));
        p.setPen(Vexo::faint);
        p.drawText(rect(), Qt::AlignCenter, glyphText(QStringLiteral("broken_image")));
        return;
    }
    // Covers the tile and centres the overhang: 314 x 236 becomes 157 x 118, drawn from x = -19,
    // and the clip cuts off both sides.
    const QSize s = m_image.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
    const QRect target((width() - s.width()) / 2, (height() - s.height()) / 2, s.width(), s.height());
    p.drawImage(target, m_image);
}

void Thumb::mouseReleaseEvent(QMouseEvent *e)
{
    // Letting go outside the tile cancels the click.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onClick)
        onClick();
}

} // namespace vexo::noteparts

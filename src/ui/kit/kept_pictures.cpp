#include "ui/kit/kept_pictures.h"

#include "ui/kit/cover_tile.h"
#include "ui/kit/theme.h"

#include <QPainter>
#include <QStyleOptionViewItem>
#include <QWidget>
#include <cmath>

namespace vexo {

namespace {
// Past the item on each side: half of an outline on its edge, and rounding.
constexpr double kSpill = 2;
} // namespace

size_t qHash(const KeptPictures::Key &k, size_t seed) noexcept
{
    return qHashMulti(seed, k.item, k.size.width(), k.size.height(), k.part.x(), k.part.y(), k.dpr, k.under, k.rev,
                      k.covers);
}

QString rowPictureKey(const QVariantMap &row)
{
    QString key;
    key.reserve(256);
    for (auto it = row.constBegin(); it != row.constEnd(); ++it) {
        key += it.key();
        key += QLatin1Char('=');
        key += it.value().toString();
        key += QChar(0x1f);
    }
    return key;
}

bool KeptPictures::draw(QPainter &p, const QRectF &rect, const QColor &under, qreal dpr, const QString &key,
                        const std::function<void(QPainter &, const QRectF &)> &paint)
{
    // Whole device pixels only, so that the picture lands where painting would have.
    if (!under.isValid() || key.isEmpty() || dpr != std::floor(dpr) || dpr <= 0 ||
        p.transform().type() > QTransform::TxTranslate)
        return false;
    const QPointF at = p.transform().map(rect.topLeft()) - QPointF(kSpill, kSpill);
    const QPointF whole(std::floor(at.x()), std::floor(at.y()));
    const QPointF part = at - whole + QPointF(kSpill, kSpill); // where in the picture the item starts
    // A key of values, not a text: building one text of numbers for every item painted was a
    // fair part of a list's repaint.
    const Key full{key, rect.size(), part, dpr, under.rgba(), themeRev().value(), coverCacheGeneration()};
    const QImage *kept = m_pictures.object(full);
    if (!kept) {
        const QSize px(int(std::ceil((part.x() + rect.width() + kSpill) * dpr)),
                       int(std::ceil((part.y() + rect.height() + kSpill) * dpr)));
        if (px.isEmpty())
            return false;
        // Opaque on a colour, so that text is drawn as on the screen; see-through on a clear
        // colour, for a picture that is itself drawn on a see-through one.
        auto *img = new QImage(px, under.alpha() == 255 ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
        img->setDevicePixelRatio(dpr);
        img->fill(under);
        {
            QPainter q(img);
            q.setRenderHints(p.renderHints());
            q.setFont(p.font());
            q.setPen(p.pen());
            paint(q, QRectF(part, rect.size()));
        }
        if (!m_pictures.insert(full, img, int(std::max<qsizetype>(1, img->sizeInBytes() / 1024))))
            return false; // larger than the whole budget: painted each time
        kept = m_pictures.object(full);
        if (!kept)
            return false;
    }
    p.save();
    p.resetTransform();
    p.drawImage(whole, *kept);
    p.restore();
    return true;
}

bool KeptPictures::drawItem(QPainter &p, const QStyleOptionViewItem &opt, const QColor &under, const QString &key,
                            const std::function<void(QPainter &, const QRect &)> &paint)
{
    const QWidget *list = opt.widget;
    const qreal dpr = list ? list->devicePixelRatioF() : p.device()->devicePixelRatioF();
    if (list)
        setBudget(2 * qint64(list->width() * dpr) * qint64(list->height() * dpr) * 4);
    return draw(p, QRectF(opt.rect), under, dpr, key, [&](QPainter &q, const QRectF &r) { paint(q, r.toRect()); });
}

void KeptPictures::setBudget(qint64 bytes) { m_pictures.setMaxCost(int(std::max<qint64>(1, bytes / 1024))); }

} // namespace vexo

// Pictures of painted items (a grid's tiles, a list's rows) kept between repaints: a repaint draws
// the kept picture of an item whose key is unchanged, so that after a reload that changed one row
// only that row is painted again. The key names all that the item shows.
//
// A picture is opaque, filled first with the colour the item stands on: its text is then drawn as
// it is drawn on the screen (subpixel where the screen has it), and the picture lands on whole
// device pixels where painting would have put it. (On a clear colour the picture is see-through,
// for items painted into a see-through picture themselves.) It reaches a little past the item, for an
// outline stroked on the item's edge; what is drawn further out is cut off.
#pragma once

#include <QCache>
#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QVariantMap>
#include <functional>

class QPainter;
class QStyleOptionViewItem;

namespace vexo {

// The columns of a stored row as one text, for the key of an item that shows a record: naming all
// of it, no change to what the item shows can leave its picture behind.
QString rowPictureKey(const QVariantMap &row);

class KeptPictures {
public:
    // Draws the item `key` names into `rect` through `p`: from its kept picture, made first by
    // calling `paint` with a painter and the rectangle to paint in when there is none. False,
    // having drawn nothing, when no picture can be kept here (a painter that scales or turns,
    // a screen of fractional pixel ratio, an empty key or an invalid colour); the caller paints.
    bool draw(QPainter &p, const QRectF &rect, const QColor &under, qreal dpr, const QString &key,
              const std::function<void(QPainter &, const QRectF &)> &paint);
    // The same for an item of a list's delegate, painted into `opt.rect`: the budget is two
    // screens of the list's widget.
    bool drawItem(QPainter &p, const QStyleOptionViewItem &opt, const QColor &under, const QString &key,
                  const std::function<void(QPainter &, const QRect &)> &paint);
    // At most `bytes` of pictures; the ones drawn longest ago go first.
    void setBudget(qint64 bytes);
    void clear() { m_pictures.clear(); }

    // What a kept picture was made for: the item's key and all of how it lands on the screen.
    struct Key {
        QString item;
        QSizeF size;
        QPointF part;
        qreal dpr;
        QRgb under;
        int rev;
        int covers;
        bool operator==(const Key &o) const
        {
            return size == o.size && part == o.part && dpr == o.dpr && under == o.under && rev == o.rev &&
                   covers == o.covers && item == o.item;
        }
    };

private:
    QCache<Key, QImage> m_pictures;
};

size_t qHash(const KeptPictures::Key &k, size_t seed = 0) noexcept;

} // namespace vexo

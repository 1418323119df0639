/*
 * Paints one inventory tile straight onto a painter, without a widget, and supplies the decoded
 * photo it shows. Painting goes from back to front: hover scale and glow, the rounded card that
 * clips the rest, the photo or a glyph, badge, store button and text rows. All geometry is worked
 * out afresh from the tile rectangle, so only photos outlive a paint, in the application-wide
 * QPixmapCache. That cache belongs to the GUI thread, so painting and photo loading must stay
 * there.
 */
#include "ui/inventory/inventory_tile.h"

#include "core/app_db.h"
#include "core/money.h"
#include "ui/inventory/inventory_data.h"
#include "ui/kit/icons.h"
#include "ui/kit/theme.h"
#include "ui/widgets/money_text.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>

namespace vexo {

namespace {
constexpr char32_t kBoxGlyph = 0xE1A1, kCartGlyph = 0xE8CC;
const QColor kWishBlue(0xFF4EA7E7);
// Height kept below the photo, 50 px: 8 above the name, a 15 px name row, 3 between, a 15 px
// amount row and 9 beneath. paintInventoryTile writes the same steps out again, so change both
// together.
constexpr double kTextArea = 8 + 15 + 3 + 15 + 9;

void glyph(QPainter &p, const QRectF &box, char32_t code, int px, const QColor &c)
{
    p.save();
    p.setFont(iconFont(px));
    p.setPen(c);
    p.drawText(box, Qt::AlignCenter, QString::fromUcs4(&code, 1));
    p.restore();
}

QFont font(double px, int weight, double spacing = 0)
{
    QFont f = vFont(px, weight);
    if (spacing != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return f;
}

void badge(QPainter &p, const QPointF &at, const QString &word, const QColor &c)
{
    const QFont f = font(8, QFont::Bold, 0.5);
    const QFontMetricsF fm(f);
    const QRectF box(at, QSizeF(std::ceil(fm.horizontalAdvance(word)) + 12, std::ceil(fm.height()) + 4));
    p.save();
    p.setPen(QPen(withAlphaF(c, 0.8), 1));
    p.setBrush(QColor(0, 0, 0, qRound(0.62 * 255)));
    // The half-pixel inset keeps the 1 px outline inside the box and sharp when the box starts on
    // a whole pixel.
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    p.setFont(f);
    p.setPen(c);
    p.drawText(box, Qt::AlignCenter, word);
    p.restore();
}

QColor amountColor(InvState s)
{
    switch (s) {
    case InvState::sold:
        return Vexo::warn;
    case InvState::owned:
        return Vexo::ok;
    case InvState::wishlist:
        return kWishBlue;
    }
    return Vexo::text;
}
} // namespace

QPixmap inventoryPhoto(const QString &imagePath)
{
    if (imagePath.isEmpty())
        return {};
    const QString resolved = AppDb::resolveAsset(imagePath);
    const QFileInfo info(resolved);
    if (resolved.isEmpty() || !info.isFile())
        return {};
    // The file time is part of the key, so a photo replaced under the same path is decoded anew
    // instead of coming from the cache.
    const QString key = QStringLiteral("inventoryphoto:") + resolved + QLatin1Char('|') +
                        QString::number(info.lastModified().toMSecsSinceEpoch());
    if (QPixmap cached; QPixmapCache::find(key, &cached))
        return cached;
    QImageReader reader(resolved);
    reader.setAutoTransform(true);
    // Scaling in the reader keeps the cached pixmap small: 4000 by 3000 is read as 440 by 330.
    // Pictures up to 440 px wide, or whose size the reader can't tell, are read unscaled, and qMax
    // keeps a very flat one at least 1 px high.
    const QSize full = reader.size();
    if (full.isValid() && full.width() > 440)
        reader.setScaledSize(QSize(440, qMax(1, qRound(full.height() * 440.0 / full.width()))));
    const QImage img = reader.read();
    const QPixmap pm = img.isNull() ? QPixmap() : QPixmap::fromImage(img);
    // The shared picture cache, bounded by bytes for the whole app.
    QPixmapCache::insert(key, pm);
    return pm;
}

QRectF invCartRect(const QRectF &tile, const InventoryItem &item)
{
    if (item.buyUrl.isEmpty())
        return {};
    // For a 210 px wide tile at x = 0 the button spans 178 to 204. Painting passes the
    // hover-scaled tile, so the button follows the moved corner but stays 26 px wide.
    return QRectF(tile.right() - 6 - 26, tile.top() + 6, 26, 26);
}

void paintInventoryTile(QPainter &p, const QRectF &tileIn, const InventoryItem &item, double hover)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QRectF tile = tileIn;
    if (hover > 0) {
        // Ease-out cubic over the hover's linear progress.
        const double e = 1 - std::pow(1 - hover, 3);
        // At hover 0.5, e is 0.875 and the scale 1.035. The tile grows about its centre beyond the
        // rectangle passed in, so the painter's clip must leave room for that and for the glow.
        const double s = 1 + 0.04 * e;
        const QPointF c = tile.center();
        tile = QRectF(c.x() - tile.width() * s / 2, c.y() - tile.height() * s / 2, tile.width() * s, tile.height() * s);
        // A soft glow in rings of falling strength, 16 px deep.
        p.setPen(Qt::NoPen);
        // The rings overlap, so their faint alphas add up towards the card: at full hover the
        // outermost adds 0.01 and the innermost 0.08. The 3 px offset drops the glow slightly,
        // like a shadow.
        for (int i = 8; i >= 1; --i) {
            const double grow = i * 2.0;
            QColor g = Vexo::purple;
            g.setAlphaF(0.45 * e * (1.0 - i / 9.0) / 5.0);
            p.setBrush(g);
            p.drawRoundedRect(tile.adjusted(-grow, -grow + 3, grow, grow + 3), 12 + grow, 12 + grow);
        }
    }
    QPainterPath card;
    card.addRoundedRect(tile, 12, 12);
    p.fillPath(card, Vexo::panel);
    // Set only after the glow, which lies outside the card and would be cut away. The closing
    // restore removes the clip again.
    p.setClipPath(card);

    const InvState state = invState(item);
    const QRectF pic(tile.left(), tile.top(), tile.width(), qMax(0.0, tile.height() - kTextArea));
    const QPixmap photo = inventoryPhoto(item.imagePath);
    if (!photo.isNull()) {
        // Cropped to cover the area.
        const QSizeF src = photo.size();
        // The larger factor fills both sides. A 440 by 330 photo in a 210 by 206 area gives 0.477
        // and 0.624; with 0.624 about 336 of the 440 columns are seen, starting near column 52.
        const double scale = qMax(pic.width() / src.width(), pic.height() / src.height());
        const QSizeF seen(pic.width() / scale, pic.height() / scale);
        const QRectF from((src.width() - seen.width()) / 2, (src.height() - seen.height()) / 2, seen.width(),
                          seen.height());
        p.drawPixmap(pic, photo, from);
    } else {
        p.fillRect(pic, Vexo::bg2);
        glyph(p, pic, kBoxGlyph, 34, Vexo::faint);
    }
    if (state == InvState::sold)
        badge(p, pic.topLeft() + QPointF(6, 6), QStringLiteral("SOLD"), Vexo::warn);
    else if (state == InvState::wishlist)
        badge(p, pic.topLeft() + QPointF(6, 6), QStringLiteral("WISHLIST"), kWishBlue);
    if (!item.buyUrl.isEmpty()) {
        const QRectF cart = invCartRect(tile, item);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, qRound(0.62 * 255)));
        p.drawEllipse(cart);
        glyph(p, cart, kCartGlyph, 13, QColor(255, 255, 255, qRound(0.7 * 255)));
    }

    const double left = tile.left() + 10, width = tile.width() - 20;
    double y = pic.bottom() + 8;
    p.setFont(font(12, QFont::Bold));
    p.setPen(Vexo::text);
    const QFontMetricsF nameFm(p.font());
    p.drawText(QRectF(left, y, width, 15), Qt::AlignLeft | Qt::AlignVCenter,
               nameFm.elidedText(item.name, Qt::ElideRight, width));
    y += 15 + 3;
    const QString amount = invEuro(invAmount(item));
    const QFont amountFont = font(11.5, QFont::Bold);
    // Measured before the category is drawn because the amount takes its room first. In a 190 px
    // row, a 50 px amount leaves 190 - 52 - 6 = 132 px for the category, which is elided to fit.
    const double amountWidth = amount.isEmpty() ? 0 : QFontMetricsF(amountFont).horizontalAdvance(amount) + 2;
    if (!amount.isEmpty())
        paintMoneyText(p, QRectF(left, y, width, 15).toAlignedRect(), amount, amountFont, amountColor(state),
                       Qt::AlignRight | Qt::AlignVCenter, Money::isHidden());
    const QFont catFont = font(10, QFont::Normal);
    p.setFont(catFont);
    p.setPen(Vexo::faint);
    const double catWidth = qMax(0.0, width - amountWidth - 6);
    p.drawText(QRectF(left, y, catWidth, 15), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(catFont).elidedText(item.category, Qt::ElideRight, catWidth));
    p.restore();
}

} // namespace vexo

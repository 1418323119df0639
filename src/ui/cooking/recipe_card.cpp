/*
 * Paints a recipe card straight onto a painter, with no widget behind it, and loads the photo it
 * shows. The card rectangle is the only layout input: textTop() splits it into photo and text, and
 * the cart and heart squares are derived from that split. Painting and hit testing call the same
 * functions, so a click lands on what is drawn as long as both get the same rectangle. Photos pass
 * through the application's pixmap cache, which keeps repaints from decoding the file each time.
 */
#include "ui/cooking/recipe_card.h"

#include "core/app_db.h"
#include "core/count_text.h"
#include "ui/cooking/cooking_data.h"
#include "ui/kit/icons.h"
#include "ui/kit/theme.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>

namespace vexo {

namespace {
constexpr char32_t kCart = 0xE854 /* add_shopping_cart */, kHeart = 0xE87D, kHeartOutline = 0xE87E, kClock = 0xE8B5,
                   kPeople = 0xE7FB, kRestaurant = 0xE56C;

// Font and pen of the caller survive the call. paintRecipeCard() relies on this: the servings text
// is drawn after an icon with the pen that was set for the minutes.
void glyph(QPainter &p, const QRectF &box, char32_t code, int px, const QColor &c)
{
    p.save();
    p.setFont(iconFont(px));
    p.setPen(c);
    p.drawText(box, Qt::AlignCenter, QString::fromUcs4(&code, 1));
    p.restore();
}

// The line where the photo ends and the text begins: a card 250 px high with its top at 0 gives
// 150.
double textTop(const QRectF &card) { return card.top() + card.height() * 3 / 5; }
} // namespace

QPixmap recipePhoto(const QString &imagePath)
{
    if (imagePath.isEmpty())
        return {};
    const QString resolved = AppDb::resolveAsset(imagePath);
    const QFileInfo info(resolved);
    if (resolved.isEmpty() || !info.isFile())
        return {};
    // The file time is part of the key, so a photo replaced under the same path is decoded afresh
    // instead of being served from the old entry.
    const QString key = QStringLiteral("recipephoto:") + resolved + QLatin1Char('|') +
                        QString::number(info.lastModified().toMSecsSinceEpoch());
    if (QPixmap cached; QPixmapCache::find(key, &cached))
        return cached;
    QImageReader reader(resolved);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    // Wider pictures are shrunk while being read and narrower ones are left alone: 4000 x 3000
    // becomes 500 x 375. The lower bound of 1 keeps an extremely flat picture from being asked for
    // with height 0.
    if (full.isValid() && full.width() > 500)
        reader.setScaledSize(QSize(500, qMax(1, qRound(full.height() * 500.0 / full.width()))));
    const QImage img = reader.read();
    const QPixmap pm = img.isNull() ? QPixmap() : QPixmap::fromImage(img);
    // The shared picture cache, bounded by bytes for the whole app.
    QPixmapCache::insert(key, pm);
    return pm;
}

// On a 250 x 250 card at the origin the heart starts at (218, 157) and the cart at (194, 157). The
// shift of 24 px leaves a gap of 2 px between the two squares, so they do not overlap.
QRectF recipeHeartRect(const QRectF &card) { return QRectF(card.right() - 10 - 22, textTop(card) + 7, 22, 22); }
QRectF recipeCartRect(const QRectF &card) { return recipeHeartRect(card).translated(-24, 0); }

RecipeCardButton recipeButtonAt(const QRectF &card, const QPointF &pos)
{
    if (recipeHeartRect(card).contains(pos))
        return RecipeCardButton::heart;
    if (recipeCartRect(card).contains(pos))
        return RecipeCardButton::cart;
    return RecipeCardButton::none;
}

void paintRecipeCard(QPainter &p, const QRectF &card, const Recipe &r, bool hovered)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath path;
    path.addRoundedRect(card, 14, 14);
    p.fillPath(path, Vexo::panel);
    p.setPen(QPen(hovered ? withAlphaF(kCookAccent, 0.7) : Vexo::line, 1));
    p.drawPath(path);
    // From here on drawing is cut to the rounded outline; without the clip the square corners of
    // the photo would stick out.
    p.setClipPath(path);

    const QRectF pic(card.left(), card.top(), card.width(), textTop(card) - card.top());
    const QPixmap photo = recipePhoto(r.imagePath);
    if (!photo.isNull()) {
        const QSizeF src = photo.size();
        // The larger factor makes the photo fill the whole box, and the surplus is cropped evenly
        // on both sides. A 500 x 500 photo in a 250 x 150 box gets a scale of 0.5, so a part of
        // 500 x 300 is seen, starting at y = 100.
        const double scale = qMax(pic.width() / src.width(), pic.height() / src.height());
        const QSizeF seen(pic.width() / scale, pic.height() / scale);
        p.drawPixmap(
            pic, photo,
            QRectF((src.width() - seen.width()) / 2, (src.height() - seen.height()) / 2, seen.width(), seen.height()));
    } else {
        p.fillRect(pic, withAlphaF(kCookAccent, 0.15));
        glyph(p, pic, kRestaurant, 36, kCookAccent);
    }

    const double left = card.left() + 12, right = card.right() - 10;
    const double top = textTop(card);
    // Title line with the cart and the heart.
    const QRectF heart = recipeHeartRect(card), cart = recipeCartRect(card);
    glyph(p, cart, kCart, 18, kCookAccent);
    glyph(p, heart, r.favorite ? kHeart : kHeartOutline, 18, r.favorite ? kHeartColor : Vexo::faint);
    QFont title = vFont(14, QFont::Bold);
    p.setFont(title);
    p.setPen(Vexo::text);
    const double titleWidth = qMax(0.0, cart.left() - 4 - left);
    p.drawText(QRectF(left, top + 7, titleWidth, 22), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(title).elidedText(r.title, Qt::ElideRight, titleWidth));

    // Minutes, servings and the category.
    const double row2 = top + 7 + 22 + 4;
    const QFont small = vFont(11.5);
    p.setFont(small);
    const QFontMetricsF fm(small);
    double x = left;
    glyph(p, QRectF(x, row2, 14, 18), kClock, 14, Vexo::faint);
    x += 17;
    const QString mins = QString::number(r.minutes) + QStringLiteral(" min");
    p.setPen(Vexo::muted);
    p.drawText(QRectF(x, row2, fm.horizontalAdvance(mins) + 1, 18), Qt::AlignLeft | Qt::AlignVCenter, mins);
    x += fm.horizontalAdvance(mins) + 10;
    glyph(p, QRectF(x, row2, 14, 18), kPeople, 14, Vexo::faint);
    x += 17;
    const QString serv = QString::number(r.servings);
    p.drawText(QRectF(x, row2, fm.horizontalAdvance(serv) + 1, 18), Qt::AlignLeft | Qt::AlignVCenter, serv);
    x += fm.horizontalAdvance(serv) + 10;
    if (!r.category.isEmpty()) {
        p.setPen(kCookAccent);
        // The category takes what the minutes and servings leave of the row; the bound of 0 covers
        // a card too narrow to leave anything.
        const double w = qMax(0.0, right - x);
        p.drawText(QRectF(x, row2, w, 18), Qt::AlignRight | Qt::AlignVCenter,
                   fm.elidedText(r.category, Qt::ElideRight, w));
    }

    // The ingredient count and the kcal per serving, on the bottom line.
    const QRectF bottom(left, card.bottom() - 10 - 18, right - left, 18);
    const QString kcal = cardKcalText(r);
    const QFont kcalFont = vFont(11.5, QFont::Bold);
    // Measured in its own bold font, plus a gap of 8 px. The ingredient count is shortened to make
    // room for it, and an empty kcal text reserves nothing.
    const double kcalWidth = kcal.isEmpty() ? 0 : QFontMetricsF(kcalFont).horizontalAdvance(kcal) + 8;
    p.setFont(small);
    p.setPen(Vexo::faint);
    const QString count = countText(r.ingredients.size(), QStringLiteral("ingredient"), QStringLiteral("ingredients"));
    p.drawText(bottom.adjusted(0, 0, -kcalWidth, 0), Qt::AlignLeft | Qt::AlignVCenter,
               fm.elidedText(count, Qt::ElideRight, qMax(0.0, bottom.width() - kcalWidth)));
    if (!kcal.isEmpty()) {
        p.setFont(kcalFont);
        p.setPen(kCookAccent);
        p.drawText(bottom, Qt::AlignRight | Qt::AlignVCenter, kcal);
    }
    p.restore();
}

} // namespace vexo

/*
 * Measures and paints the glyphs, chips, status badges and avatars of the project views. The chip
 * and the badge each have a size function that their paint function calls for its box, so a change
 * to padding, dot or icon has to be made in both. The paint functions save and restore the
 * caller's painter, so that one card's drawing does not affect the next. Avatars take their
 * picture from projectIconPixmap, which decodes through the application-wide QPixmapCache, and
 * fall back to a coloured tile with an initial.
 */
#include "ui/projects/project_paint.h"

#include "core/app_db.h"
#include "ui/kit/icons.h"
#include "ui/kit/shaped_text.h"
#include "ui/kit/theme.h"
#include "ui/projects/projects_data.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>

namespace vexo {

char32_t categoryCode(const QString &value) { return glyphCode(categoryGlyph(value)); }

// fromUcs4 also handles codes above U+FFFF, which need two UTF-16 units and would not fit in a
// single QChar.
QString glyphString(char32_t code) { return QString::fromUcs4(&code, 1); }

void paintGlyph(QPainter &p, const QRectF &box, char32_t code, double size, const QColor &color)
{
    p.save();
    // The icon font is asked for in whole pixels, so a size of 12.5 is drawn at 13 although
    // paintChip reserves 12.5 for it.
    p.setFont(iconFont(qRound(size)));
    p.setPen(color);
    drawShapedLine(p, box, Qt::AlignHCenter, glyphString(code));
    p.restore();
}

namespace {
// Draws the glyph at whatever size the icon is asked for, instead of scaling a stored bitmap, so
// one QIcon serves several sizes.
class CodeGlyphEngine : public QIconEngine {
public:
    CodeGlyphEngine(char32_t code, QColor color) : m_code(code), m_color(color) {}
    void paint(QPainter *p, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        QColor c = m_color;
        // Multiplies the colour's own alpha, so a colour already at 0.5 goes to 0.2 when disabled.
        if (mode == QIcon::Disabled)
            c.setAlphaF(c.alphaF() * 0.4);
        p->setRenderHint(QPainter::TextAntialiasing);
        paintGlyph(*p, rect, m_code, qMin(rect.width(), rect.height()), c);
    }
    QIconEngine *clone() const override { return new CodeGlyphEngine(m_code, m_color); }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pm(size);
        // A new QPixmap has undefined contents; without the fill, stray pixels could show around
        // the glyph.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        paint(&p, QRect(QPoint(), size), mode, state);
        return pm;
    }

private:
    char32_t m_code;
    QColor m_color;
};
} // namespace

// QIcon takes ownership of the engine, so nothing here deletes it.
QIcon glyphIconOf(char32_t code, const QColor &color) { return QIcon(new CodeGlyphEngine(code, color)); }

QColor statusColor(ProjectStatus s)
{
    switch (s) {
    case ProjectStatus::live:
        return Vexo::ok;
    case ProjectStatus::review:
        return Vexo::warn;
    case ProjectStatus::dev:
        return Vexo::purpleHi;
    case ProjectStatus::paused:
        return Vexo::faint;
    }
    // Reached only by a value outside the enumerators. The switch has no default, so compilers can
    // warn when a new status is not handled.
    return Vexo::purpleHi;
}

// fromRgba keeps the alpha byte, which the plain QColor(QRgb) constructor would ignore.
QColor argbColor(quint32 argb) { return QColor::fromRgba(argb); }

QFont cardFont(double px, int weight, bool heading, double letterSpacing)
{
    QFont f = vFont(px, weight, heading);
    if (letterSpacing != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return f;
}

namespace {
constexpr double kChipPadX = 6, kChipPadY = 2.5;
}

// Width is label plus padding, and with an icon its size plus a 3 px gap, rounded up so the text
// is not cut. At font size 10, a 30.2 px label with an icon gives 30.2 + 12 + 15 = 57.2, so 58.
QSizeF chipSize(const QString &label, double fontSize, char32_t icon)
{
    const QFont font = cardFont(fontSize, QFont::DemiBold);
    const QFontMetricsF fm(font);
    double w = lineAdvance(font, label) + 2 * kChipPadX;
    if (icon)
        w += fontSize + 2 + 3;
    return {std::ceil(w), std::ceil(fm.height() + 2 * kChipPadY)};
}

void paintChip(QPainter &p, const QPointF &topLeft, const QString &label, const QColor &color, double fontSize,
               char32_t icon)
{
    const QSizeF size = chipSize(label, fontSize, icon);
    const QRectF box(topLeft, size);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(withAlphaF(color, 0.45), 1));
    p.setBrush(withAlphaF(color, 0.13));
    // Half of the 1 px pen falls outside the path it follows; the inset keeps the whole border
    // within the measured box.
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    double x = box.left() + kChipPadX;
    if (icon) {
        const double is = fontSize + 2;
        paintGlyph(p, QRectF(x, box.top(), is, box.height()), icon, is, color);
        x += is + 3;
    }
    p.setFont(cardFont(fontSize, QFont::DemiBold));
    p.setPen(color);
    drawShapedLine(p, QRectF(x, box.top(), box.right() - x, box.height()), Qt::AlignLeft, label);
    p.restore();
}

namespace {
constexpr double kBadgePadX = 7, kBadgePadY = 3.5, kBadgeFont = 9.5;
// Shared by measuring and painting: the 0.6 letter spacing widens the text, so a size taken with
// another font would not fit.
QFont badgeFont() { return cardFont(kBadgeFont, QFont::Bold, false, 0.6); }
} // namespace

QSizeF statusBadgeSize(ProjectStatus s)
{
    const QFont font = badgeFont();
    const QFontMetricsF fm(font);
    double w = lineAdvance(font, statusWord(s)) + 2 * kBadgePadX;
    // Only the live badge has a dot: 6 px wide with a 5 px gap, the same 11 px that
    // paintStatusBadge moves the text by.
    if (s == ProjectStatus::live)
        w += 6 + 5;
    return {std::ceil(w), std::ceil(fm.height() + 2 * kBadgePadY)};
}

void paintStatusBadge(QPainter &p, const QPointF &topLeft, ProjectStatus s)
{
    const QColor c = statusColor(s);
    const QRectF box(topLeft, statusBadgeSize(s));
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(withAlphaF(c, 0.5), 1));
    p.setBrush(withAlphaF(c, 0.13));
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    double x = box.left() + kBadgePadX;
    if (s == ProjectStatus::live) {
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(QRectF(x, box.center().y() - 3, 6, 6));
        x += 6 + 5;
    }
    p.setFont(badgeFont());
    // The dot was drawn without a pen, so the pen must be set again or the word on a live badge
    // would not appear.
    p.setPen(c);
    drawShapedLine(p, QRectF(x, box.top(), box.right() - x, box.height()), Qt::AlignLeft, statusWord(s));
    p.restore();
}

// Returns a null pixmap for an empty path, a missing file or a picture that cannot be read. The
// file is looked up even when the pixmap is cached, as its time is needed for the key.
QPixmap projectIconPixmap(const QString &iconPath, int size)
{
    if (iconPath.isEmpty())
        return {};
    const QString resolved = AppDb::resolveAsset(iconPath);
    const QFileInfo info(resolved);
    if (resolved.isEmpty() || !info.isFile())
        return {};
    const int decode = qRound(size * 3.0);
    // The file's time is part of the key: a replaced picture is read again.
    const QString key = QStringLiteral("projecticon:") + resolved + QLatin1Char('|') + QString::number(decode) +
                        QLatin1Char('|') + QString::number(info.lastModified().toMSecsSinceEpoch());
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;
    QImageReader reader(resolved);
    // Applies the orientation stored in the picture, so that photos taken sideways come out
    // upright.
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    // Scaling while reading avoids holding a large picture at full size. If the format cannot tell
    // its size beforehand, the picture is decoded whole and only cropped.
    if (full.isValid() && !full.isEmpty()) {
        // Decoded at three times its display width, cropped to a square afterwards.
        const QSize scaled = full.scaled(decode, decode, Qt::KeepAspectRatioByExpanding);
        reader.setScaledSize(scaled);
    }
    QImage img = reader.read();
    QPixmap pm;
    if (!img.isNull()) {
        // Takes the square from the middle. For a 40 px avatar the target is 120, so a 1200 by 600
        // picture is read as 240 by 120 and cropped to 120 by 120 starting at x = 60.
        const int side = qMin(img.width(), img.height());
        img = img.copy((img.width() - side) / 2, (img.height() - side) / 2, side, side);
        pm = QPixmap::fromImage(std::move(img));
    }
    // The shared picture cache, bounded by bytes for the whole app.
    QPixmapCache::insert(key, pm);
    return pm;
}

// The corner radius and the initial's font both derive from the box width, so the box is expected
// to be square: 50 px gives a radius of 13 and a 23.5 px letter.
void paintProjectAvatar(QPainter &p, const QRectF &box, const Project &project, double opacity)
{
    const double size = box.width();
    p.save();
    // Multiplied with the painter's current opacity, so an avatar on a card already faded to 0.5
    // and drawn at 0.5 ends at 0.25.
    p.setOpacity(p.opacity() * opacity);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(box, 0.26 * size, 0.26 * size);
    // Intersecting keeps the clip the caller has set; replacing it could let the avatar paint
    // outside that area.
    p.setClipPath(clip, Qt::IntersectClip);
    const QPixmap pm = projectIconPixmap(project.iconPath, qRound(size));
    if (!pm.isNull()) {
        p.drawPixmap(box, pm, QRectF(pm.rect()));
    } else {
        p.fillRect(box, withAlphaF(argbColor(project.color()), 0.9));
        const QString initial = project.name.isEmpty() ? QStringLiteral("?") : project.name.left(1);
        p.setFont(cardFont(0.47 * size, QFont::ExtraBold, true));
        p.setPen(Qt::white);
        drawShapedLine(p, box, Qt::AlignHCenter, initial);
    }
    p.restore();
}

} // namespace vexo

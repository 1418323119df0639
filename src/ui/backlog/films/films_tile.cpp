/*
 * Paints one tile from back to front: the hover glow, the poster or the bare card with its name,
 * the bottom band's texts, the two corner badges, and last the new-season badge. Everything is
 * placed from one rectangle, the base grown by the hover, so the parts move together. Two nested
 * painter saves matter: the inner one holds the poster's clip and ends before the new-season
 * badge, the outer one gives the caller its painter back unchanged. The badge's place comes from a
 * function of its own, so that painting and hit testing can share it.
 */
#include "ui/backlog/films/films_tile.h"

#include "ui/backlog/films/films_data.h"
#include "ui/kit/cover_tile.h"
#include "ui/kit/icons.h"
#include "ui/kit/shaped_text.h"
#include "ui/kit/theme.h"
#include "ui/kit/tone_color.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace vexo {

namespace {
// Growth at full hover: a tile 200 px wide is drawn 210 px wide, 5 px over each side.
constexpr double kGrow = 0.05;
constexpr double kRadius = 11;

QFont spaced(double px, int weight, double spacing)
{
    QFont f = vFont(px, weight);
    f.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return f;
}
} // namespace

QColor filmStatusColor(const QString &status) { return toneQColor(MediaItem::statusColor(status)); }

// The width adds up from the left: 6 of padding, 11 for the icon, 3 of gap, the text, 6 of
// padding. A 12 px text gives 38 px. The top offset of 28 clears the kind badge, which ends 24 px
// below the tile's top.
QRectF filmNewBadgeRect(const QRectF &r, const MediaItem &m)
{
    if (!m.hasNewSeason())
        return {};
    const QFont f = vFont(8.5, QFont::ExtraBold);
    const double w = 6 + 11 + 3 + QFontMetricsF(f).horizontalAdvance(QStringLiteral("S%1").arg(m.totalSeasons)) + 6;
    return QRectF(r.right() - 6 - w, r.top() + 28, w, 18);
}

void paintFilmTile(QPainter &p, const QRectF &base, const MediaItem &m, const QString &cover, double hover)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Ease-out cubic on the way up and down.
    const double eased = 1 - std::pow(1 - hover, 3);
    // Most of the growth comes early: hover 0.5 gives eased 0.875 and a scale of about 1.044.
    const double scale = 1.0 + kGrow * eased;
    QRectF r(0, 0, base.width() * scale, base.height() * scale);
    // Growing from the centre spreads the extra size evenly on all sides.
    r.moveCenter(base.center());
    const QColor statusColor = filmStatusColor(m.status);

    if (eased > 0) {
        // A soft purple glow (45 %, about 16 px of blur) behind the card.
        for (int i = 8; i >= 1; --i) {
            QColor c = Vexo::purple;
            // Eight stacked layers, the widest first, reaching 16 px out and fading with distance.
            // The factors (9 - i) / 9 add up to 4 over the loop, so the division by 4 makes the
            // alphas sum to 0.45 at full hover: 0.0125 for the outermost layer, 0.1 for the
            // innermost.
            c.setAlphaF(0.45 * eased * (9 - i) / 9.0 / 4.0);
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawRoundedRect(r.adjusted(-i * 2.0, -i * 2.0, i * 2.0, i * 2.0), kRadius + i * 2, kRadius + i * 2);
        }
    }

    const QPixmap pm = cover.isEmpty() ? QPixmap() : coverPixmap(cover);
    // A null pixmap gets the same bare card as a tile without a cover path, so the name is still
    // shown.
    const bool picture = !pm.isNull();
    const QFont nameFont = vFont(10.5, QFont::Bold);
    const QFontMetricsF nm(nameFont);
    const double pad = 8;
    const double rowH = 13;
    // Only a poster tile has its name in the band; a bare one shows it in the middle. Without it
    // the band is 8 + 13 + 8 + 14 = 43 px, the last 14 being extra room for the fade above the
    // text.
    const double bandH = pad + (picture ? nm.height() + 3 : 0) + rowH + pad + 14;
    constexpr int kBandAlpha = int(255 * 0.82);
    p.save();
    if (picture) {
        QPainterPath clip;
        clip.addRoundedRect(r, kRadius, kRadius);
        // The clip rounds the corners of the poster and of the band drawn over it.
        p.setClipPath(clip);
        p.fillRect(r, Vexo::panel);
        drawCoverCropped(p, r, pm);
        // The bottom band.
        QLinearGradient fade(0, r.bottom() - bandH, 0, r.bottom());
        fade.setColorAt(0, QColor(0, 0, 0, 0));
        fade.setColorAt(1, QColor(0, 0, 0, kBandAlpha));
        p.fillRect(QRectF(r.left(), r.bottom() - bandH, r.width(), bandH), fade);
    } else {
        paintBareTile(p, r, kRadius, Vexo::panel2, withAlphaF(statusColor, 0.35), bandH, kBandAlpha);
        const QFont nf = vFont(12.5, QFont::Bold);
        const QFontMetricsF fm(nf);
        const QStringList lines = elidedLines(m.name, nf, r.width() - 20, 4, QTextOption::WrapAtWordBoundaryOrAnywhere);
        p.setFont(nf);
        // White on the dark set; the light set's pale gradient needs dark text to be read.
        p.setPen(Vexo::light ? withAlphaF(Vexo::text, 0.75) : QColor(255, 255, 255, 178));
        // Starts half the block's height above the centre: three lines of 16 px begin 24 px above
        // it.
        double y = r.center().y() - fm.height() * lines.size() / 2;
        for (const QString &line : lines) {
            drawShapedLine(p, QRectF(r.left() + 10, y, r.width() - 20, fm.height()), Qt::AlignHCenter, line);
            y += fm.height();
        }
    }

    const QRectF row(r.left() + pad, r.bottom() - pad - rowH, r.width() - 2 * pad, rowH);
    if (picture) {
        p.setFont(nameFont);
        p.setPen(Qt::white);
        // The 3 px between name and row are the same 3 counted in bandH; change both together.
        drawShapedLine(p, QRectF(row.left(), row.top() - 3 - nm.height(), row.width(), nm.height()), Qt::AlignLeft,
                       elidedLine(nameFont, m.name, row.width()));
    }
    // Marks where the season text must end. Without a year it stays at the right edge, and the
    // season gets the whole row.
    double yearLeft = row.right();
    if (!m.yearWatched.isEmpty()) {
        const QFont yf = vFont(9);
        const QString year = elidedLine(yf, m.yearWatched, row.width() * 0.45);
        yearLeft = row.right() - lineAdvance(yf, year);
        p.setFont(yf);
        p.setPen(QColor(255, 255, 255, 153));
        drawShapedLine(p, row, Qt::AlignRight, year);
    }
    // Stars win over the season text, which shows only for an unrated title. Each star has a 10 px
    // cell and at most five are drawn, so they take 50 px.
    if (m.rating >= 1) {
        p.setFont(iconFont(9));
        p.setPen(Vexo::warn);
        const QString star = glyphText(QStringLiteral("star"));
        for (int i = 0; i < qMin(m.rating, 5); ++i)
            drawShapedLine(p, QRectF(row.left() + i * 10, row.top(), 10, row.height()), Qt::AlignHCenter, star);
    } else if (const QString s = seasonBadgeText(m); !s.isEmpty()) {
        const QFont sf = vFont(8.5, QFont::Bold);
        p.setFont(sf);
        p.setPen(m.hasNewSeason() ? Vexo::warn : QColor(255, 255, 255, 178));
        p.drawText(QRectF(row.left(), row.top(), yearLeft - row.left() - 4, row.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, s);
    }

    // The status badge, top left.
    {
        const QFont bf = spaced(8, QFont::Bold, 0.4);
        const QFontMetricsF bm(bf);
        // Keeps a long status off the kind badge. On a 150 px tile the badge is at most 108 px
        // wide and ends at 114, while the kind badge starts at 124.
        const double maxW = r.width() - 12 - 30;
        const QString text = elidedLine(bf, m.status, maxW - 12);
        // The 12 px are the padding, 6 on each side of the text.
        const QRectF badge(r.left() + 6, r.top() + 6, qMin(lineAdvance(bf, text) + 12, maxW), bm.height() + 5);
        p.setPen(QPen(withAlphaF(statusColor, 0.8), 1));
        p.setBrush(QColor(0, 0, 0, int(255 * 0.62)));
        p.drawRoundedRect(badge, 5, 5);
        p.setFont(bf);
        // The light set's status colours are dark: lifted so they read on the black badge.
        p.setPen(Vexo::light ? statusColor.lighter(160) : statusColor);
        drawShapedLine(p, badge, Qt::AlignHCenter, text);
    }
    // The kind badge, top right.
    {
        const QRectF badge(r.right() - 6 - 20, r.top() + 6, 20, 18);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, int(255 * 0.62)));
        p.drawRoundedRect(badge, 5, 5);
        p.setFont(iconFont(11));
        p.setPen(QColor(255, 255, 255, 178));
        drawShapedLine(p, badge, Qt::AlignHCenter,
                       glyphText(m.isSeries() ? QStringLiteral("tv") : QStringLiteral("local_movies")));
    }
    p.restore(); // the clip: the new-season glow may reach past the card

    if (m.hasNewSeason()) {
        // Takes the grown rectangle, so the badge rides along with the card while it is hovered.
        const QRectF badge = filmNewBadgeRect(r, m);
        // Four layers from 6 px out to 1.5 px out, with alpha rising from 0.08 to 0.32 towards the
        // badge.
        for (int i = 4; i >= 1; --i) {
            p.setPen(Qt::NoPen);
            p.setBrush(withAlphaF(Vexo::warn, 0.08 * (5 - i)));
            p.drawRoundedRect(badge.adjusted(-i * 1.5, -i * 1.5, i * 1.5, i * 1.5), 6 + i, 6 + i);
        }
        // The pen is still off from the glow loop, so the badge has no outline.
        p.setBrush(Vexo::warn);
        p.drawRoundedRect(badge, 6, 6);
        const QColor ink(0, 0, 0, int(255 * 0.87));
        p.setFont(iconFont(11));
        p.setPen(ink);
        p.drawText(QRectF(badge.left() + 5, badge.top(), 12, badge.height()), Qt::AlignCenter,
                   glyphText(QStringLiteral("new_releases")));
        p.setFont(vFont(8.5, QFont::ExtraBold));
        // From 19 px in to 5 px before the end leaves the text 2 px more than the width measured
        // for it.
        p.drawText(badge.adjusted(19, 0, -5, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("S%1").arg(m.totalSeasons));
    }
    p.restore();
}

} // namespace vexo

/*
 * Lays out and paints project cards as plain drawing, keeping no state between calls.
 * paintProjectCard applies the hover scale and glow to the painter and hands over to the function
 * for the style. The row of action icons is placed by placeActions alone, and both the painting
 * and cardButtons read it from there, so an icon and its click area share one rectangle. Those
 * rectangles are in unscaled tile coordinates, as the hover scale touches only the painter.
 * CardData holds a bare pointer, so the project has to outlive the call.
 */
#include "ui/projects/project_cards.h"

#include "ui/kit/cover_tile.h"
#include "ui/kit/framed_box.h"
#include "ui/kit/shaped_text.h"
#include "ui/kit/theme.h"
#include "ui/projects/project_paint.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace vexo {

namespace {

// Side of an action button and the gap between two, before placeActions scales them down.
constexpr double kBtn = 24, kBtnGap = 2;
// kBar is the width of the colour stripe on the left of the card style. The two paddings are used
// by bottomLine as well as by the painters, which keeps the actions in line with the rest.
constexpr double kCardPad = 14, kBar = 4, kSpotPad = 16;

struct ActionIcon {
    char32_t code;
    QColor color;
};

// Pairs each link kind with a glyph and a colour. The Vexo colours are read on each call, so they
// follow the current theme values, while the fromRgba ones are fixed.
ActionIcon linkIcon(LinkKind k)
{
    switch (k) {
    case LinkKind::play:
        return {pglyph::play, QColor::fromRgba(0xFF4EE774)};
    case LinkKind::appStore:
        return {pglyph::apple, Vexo::text};
    case LinkKind::store:
        return {pglyph::storefront, QColor::fromRgba(0xFF66C0F4)};
    case LinkKind::website:
        return {pglyph::web, Vexo::lilac};
    case LinkKind::discord:
        return {pglyph::forum, QColor::fromRgba(0xFF7289DA)};
    case LinkKind::repo:
        return {pglyph::code, Vexo::purpleHi};
    case LinkKind::brand:
        return {pglyph::palette, Vexo::lilac};
    case LinkKind::folder:
        return {pglyph::folder, Vexo::warn};
    }
    // Reached only by a value that has no case above. With no default in the switch, compilers can
    // warn when a new link kind lacks a case.
    return {pglyph::folder, Vexo::muted};
}

// The bottom line of the card and spotlight cards: its rectangle and the room its left part takes.
QRectF bottomLine(CardStyle style, const QRectF &r)
{
    // The left edge skips the stripe too. A 300 × 200 tile at the origin gives left 18, top 200 -
    // 14 - 24 = 162 and width 268, so the line ends at 286, 14 px from the right edge.
    if (style == CardStyle::card)
        return QRectF(r.left() + kBar + kCardPad, r.bottom() - kCardPad - kBtn, r.width() - kBar - 2 * kCardPad, kBtn);
    return QRectF(r.left() + kSpotPad, r.bottom() - kSpotPad - kBtn, r.width() - 2 * kSpotPad, kBtn);
}

// Measures what paintBig and paintSpotlight draw at the left of the bottom line. Fonts, texts and
// offsets here must match theirs, or the icons would run into the count.
double leftPartWidth(CardStyle style, const CardData &d)
{
    if (style == CardStyle::card) {
        return 16 + 6 + lineAdvance(cardFont(12), openCountText(d.openCount));
    }
    // The spotlight draws no pill without open tasks, so the whole line is free for the actions.
    if (d.openCount <= 0)
        return 0;
    return lineAdvance(cardFont(11.5, QFont::DemiBold), pillCountText(d.openCount)) + 20;
}

// One icon of the actions row before it is placed. The size is that of the glyph at full scale,
// and the target stays empty for the run button.
struct ActionEntry {
    ActionIcon icon;
    double size;
    bool run;
    QString tooltip;
    QString target;
};

// Puts the run button first, when there is a run type, and then the links in the order
// projectLinks gives them.
QList<ActionEntry> actionEntries(const Project &p)
{
    QList<ActionEntry> out;
    if (p.runType != RunType::none) {
        const bool mobile = p.runType == RunType::flutterMobile;
        out << ActionEntry{{mobile ? pglyph::phone : pglyph::playCircle, QColor::fromRgba(0xFF4EE774)},
                           16,
                           true,
                           mobile ? QStringLiteral("Simulate") : QStringLiteral("Run"),
                           {}};
    }
    for (const ProjectLink &l : projectLinks(p))
        out << ActionEntry{linkIcon(l.kind), 15, false, l.label, l.target};
    return out;
}

// Places the actions row at the right end of the bottom line, scaled down as a whole when the
// line has no room for it.
QList<std::pair<QRectF, ActionEntry>> placeActions(CardStyle style, const QRectF &r, const CardData &d)
{
    QList<std::pair<QRectF, ActionEntry>> out;
    if (style == CardStyle::squared || !d.project)
        return out;
    // An empty list ends here, so the gap count below cannot become negative and the full width is
    // above zero when it is divided by.
    const QList<ActionEntry> entries = actionEntries(*d.project);
    if (entries.isEmpty())
        return out;
    const QRectF line = bottomLine(style, r);
    const double full = entries.size() * kBtn + (entries.size() - 1) * kBtnGap;
    // Keeps 10 px between the left part and the icons. When the left part fills the line the room
    // is 0, and the buttons shrink to nothing instead of overlapping it.
    const double room = qMax(0.0, line.width() - leftPartWidth(style, d) - 10);
    // Buttons and gaps shrink by the same factor. Five entries need 5 × 24 + 4 × 2 = 128; with
    // room for 64 the scale is 0.5, giving 12 px buttons with 1 px gaps.
    const double scale = full > room ? room / full : 1.0;
    const double b = kBtn * scale, gap = kBtnGap * scale;
    // Starts from the right edge and subtracts the scaled total, so the last icon ends flush with
    // the line.
    double x = line.right() - (entries.size() * b + (entries.size() - 1) * gap);
    const double y = line.center().y() - b / 2;
    for (const ActionEntry &e : entries) {
        out << std::make_pair(QRectF(x, y, b, b), e);
        x += b + gap;
    }
    return out;
}

void paintActions(QPainter &p, CardStyle style, const QRectF &r, const CardData &d)
{
    for (const auto &[rect, e] : placeActions(style, r, d)) {
        // Recovers the scale from the placed rectangle, so the glyph shrinks with its button: a 12
        // px button gives 0.5 and turns size 16 into 8.
        const double scale = rect.width() / kBtn;
        paintGlyph(p, rect, e.icon.code, e.size * scale, withAlphaF(e.icon.color, 0.85));
    }
}

// Draws `text` in at most `maxLines` lines of `width`, the last one cut with an ellipsis.
void drawLines(QPainter &p, const QPointF &at, double width, const QString &text, const QFont &font, int maxLines)
{
    if (text.isEmpty())
        return;
    const QFontMetricsF fm(font);
    p.setFont(font);
    double y = at.y();
    for (const QString &l : elidedLines(text, font, width, maxLines)) {
        drawShapedLine(p, QRectF(at.x(), y, width, fm.height()), Qt::AlignLeft, l);
        y += fm.height();
    }
}

// Sets the font but leaves the pen to the caller, who has to choose the colour first.
void drawElided(QPainter &p, const QRectF &box, const QString &text, const QFont &font, Qt::Alignment align)
{
    p.setFont(font);
    drawShapedLine(p, box, align, elidedLine(font, text, box.width()));
}

// Chips from `x` on while they fit before `right`.
double paintChipRow(QPainter &p, double x, double y, double right, const QList<std::pair<QString, QColor>> &chips,
                    char32_t firstIcon)
{
    // The icon belongs to the first chip alone; the others are measured and painted without one.
    bool first = true;
    for (const auto &[label, color] : chips) {
        const char32_t icon = first ? firstIcon : 0;
        const QSizeF s = chipSize(label, 9.5, icon);
        // Stops at the first chip that does not fit, even if a later one would, so the order has
        // no holes. From x 10 with right at 100, a 40 px chip fits, the next starts at 55, and one
        // of 50 px would end at 105 and is dropped.
        if (x + s.width() > right)
            break;
        paintChip(p, QPointF(x, y), label, color, 9.5, icon);
        x += s.width() + 5;
        first = false;
    }
    return x;
}

QList<std::pair<QString, QColor>> platformChips(const Project &pr, const QColor &color)
{
    QList<std::pair<QString, QColor>> out;
    for (const QString &t : cardPlatformTags(pr))
        out << std::make_pair(t, color);
    return out;
}

void paintGlow(QPainter &p, const QRectF &r, double hover)
{
    if (hover <= 0)
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // A soft shadow from stacked rings: purple at 35 %, blur 18, spread 1.
    const int steps = 9;
    // Draws the largest ring first and the smaller ones over it, so the colour builds up towards
    // the card. At full hover the outermost ring has an alpha of about 0.01 and the innermost
    // about 0.09.
    for (int i = steps; i >= 1; --i) {
        const double grow = 1 + 18.0 * i / steps;
        const double a = 0.35 * hover * (1.0 - double(i - 1) / steps) / steps * 2.2;
        p.setBrush(withAlphaF(Vexo::purple, qMin(1.0, a)));
        // Each ring grows by half of `grow` on every side, its corner radius with it, and is
        // shifted 2 px down. The largest reaches 9.5 px out at the sides and 11.5 px below,
        // outside the tile rectangle.
        p.drawRoundedRect(r.adjusted(-grow / 2, -grow / 2 + 2, grow / 2, grow / 2 + 2), 16 + grow / 2, 16 + grow / 2);
    }
    p.restore();
}

// Relies on paintProjectCard having checked that the project is not null, as do the other two
// style painters.
void paintSquared(QPainter &p, const QRectF &r, const CardData &d)
{
    const Project &pr = *d.project;
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Vexo::line, 1));
    p.setBrush(Vexo::panel);
    // The half pixel inset puts the 1 px outline on whole pixels and keeps it inside the tile.
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);

    // Sum of the heights and gaps that y steps through below, used to centre the stack. It comes
    // to 131, so a 200 px tile starts at 34.5. A changed step has to be changed here too.
    const double total = 64 + 10 + 18 + 4 + 13 + 6 + 16;
    double y = r.top() + (r.height() - total) / 2;
    const QRectF avatar(r.center().x() - 32, y, 64, 64);
    paintProjectAvatar(p, avatar, pr);
    // Status dot at the lower right, ringed in the card colour.
    const QColor sc = statusColor(pr.status);
    // A 15 px box whose right and bottom edges stand 4 px outside the avatar.
    const QRectF dot(avatar.right() + 4 - 15, avatar.bottom() + 4 - 15, 15, 15);
    p.setPen(QPen(Vexo::panel, 2.5));
    p.setBrush(sc);
    p.drawEllipse(dot);
    // Category mark at the upper left.
    const QRectF mark(avatar.left() - 6, avatar.top() - 6, 20, 20);
    p.setPen(QPen(withAlphaF(d.categoryColor, 0.6), 1));
    p.setBrush(Vexo::bg2);
    p.drawEllipse(mark);
    paintGlyph(p, mark, categoryCode(pr.category), 11, d.categoryColor);

    y += 64 + 10;
    p.setPen(Vexo::text);
    drawElided(p, QRectF(r.left() + 12, y, r.width() - 24, 18), pr.name, cardFont(14, QFont::Bold, true),
               Qt::AlignHCenter);
    y += 18 + 4;
    p.setPen(sc);
    drawElided(p, QRectF(r.left() + 8, y, r.width() - 16, 13), statusWord(pr.status),
               cardFont(9.5, QFont::Bold, false, 0.8), Qt::AlignHCenter);
    y += 13 + 6;
    p.setPen(d.openCount > 0 ? Vexo::purpleHi : Vexo::faint);
    drawElided(p, QRectF(r.left() + 8, y, r.width() - 16, 16), shortCountText(d.openCount), cardFont(12),
               Qt::AlignHCenter);
}

void paintBig(QPainter &p, const QRectF &r, const CardData &d)
{
    const Project &pr = *d.project;
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    // On whole pixels and unscaled (not mid-hover), the panel and its outline come from the
    // picture cache: stroking the outline of every card was most of a grid's repaint.
    const QRect whole = r.toRect();
    // The rounded rectangle equals `r` only when `r` has no fractions. A tile at 10.5, or one
    // being scaled by the hover, takes the path drawing instead.
    const bool cached = QRectF(whole) == r && !p.transform().isScaling();
    if (cached)
        paintFramedBox(p, whole, 14, Vexo::panel, Qt::transparent);
    else
        p.fillPath(shape, Vexo::panel);
    p.save();
    // Gives the square stripe the card's rounded corners. IntersectClip keeps whatever clip the
    // caller has set.
    p.setClipPath(shape, Qt::IntersectClip);
    p.fillRect(QRectF(r.left(), r.top(), kBar, r.height()), argbColor(pr.color()));
    p.restore();
    if (cached) {
        paintFramedBox(p, whole, 14, Qt::transparent, Vexo::line); // over the bar, as drawn before
    } else {
        p.setPen(QPen(Vexo::line, 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(shape);
    }

    const double x0 = r.left() + kBar + kCardPad, y0 = r.top() + kCardPad, right = r.right() - kCardPad;
    paintProjectAvatar(p, QRectF(x0, y0, 42, 42), pr);
    const QSizeF bs = statusBadgeSize(pr.status);
    const QPointF badgeAt(right - bs.width(), y0 + 2);
    paintStatusBadge(p, badgeAt, pr.status);
    const double nx = x0 + 42 + 12;
    p.setPen(Vexo::text);
    // The name may run up to 10 px before the status badge, and is elided there.
    drawElided(p, QRectF(nx, y0, badgeAt.x() - 10 - nx, 20), pr.name, cardFont(15, QFont::Bold, true), Qt::AlignLeft);
    // The category chip has to come first, since paintChipRow puts the category glyph on the first
    // chip.
    QList<std::pair<QString, QColor>> chips{{d.categoryLabel, d.categoryColor}};
    chips += platformChips(pr, Vexo::faint);
    paintChipRow(p, nx, y0 + 24, right, chips, categoryCode(pr.category));

    p.setPen(Vexo::muted);
    drawLines(p, QPointF(x0, y0 + 42 + 12), right - x0, pr.tagline, cardFont(12.5), 2);

    const QRectF line = bottomLine(CardStyle::card, r);
    p.setPen(QPen(withAlphaF(Vexo::line, 0.5), 1));
    p.drawLine(QPointF(r.left() + kBar, line.top() - 8.5), QPointF(r.right(), line.top() - 8.5));
    const QColor cc = d.openCount > 0 ? Vexo::purpleHi : Vexo::faint;
    paintGlyph(p, QRectF(line.left(), line.top(), 16, line.height()), pglyph::checkBox, 15, cc);
    p.setPen(cc);
    p.setFont(cardFont(12));
    // The offset of 22 is the 16 px glyph plus the 6 px gap that leftPartWidth counts. The text is
    // not elided; the actions make way for it.
    drawShapedLine(p, QRectF(line.left() + 22, line.top(), line.width() - 22, line.height()), Qt::AlignLeft,
                   openCountText(d.openCount));
    paintActions(p, CardStyle::card, r, d);
}

void paintSpotlight(QPainter &p, const QRectF &r, const CardData &d)
{
    const Project &pr = *d.project;
    const QColor pc = argbColor(pr.color());
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, withAlphaF(pc, 0.28));
    g.setColorAt(0.5, Vexo::panel);
    g.setColorAt(1, Vexo::bg2);
    // The gradient's first stop is translucent: lay it over the panel colour.
    p.fillPath(shape, Vexo::panel);
    p.fillPath(shape, g);
    p.save();
    p.setClipPath(shape, Qt::IntersectClip);
    // A large avatar hanging 22 px over the lower right corner, cut to the card's shape by the
    // clip. The outline is drawn after the restore and so lies on top.
    paintProjectAvatar(p, QRectF(r.right() + 22 - 120, r.bottom() + 22 - 120, 120, 120), pr, 0.16);
    p.restore();
    p.setPen(QPen(withAlphaF(pc, 0.45), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);

    const double x0 = r.left() + kSpotPad, y0 = r.top() + kSpotPad, right = r.right() - kSpotPad;
    paintProjectAvatar(p, QRectF(x0, y0, 38, 38), pr);
    const QSizeF bs = statusBadgeSize(pr.status);
    const double bx = right - bs.width();
    paintStatusBadge(p, QPointF(bx, y0 + (38 - bs.height()) / 2), pr.status);
    const char32_t catIcon = categoryCode(pr.category);
    const QSizeF cs = chipSize(d.categoryLabel, 9.5, catIcon);
    const double cx = bx - 6 - cs.width();
    // The category chip is left out when it would come within 8 px of the avatar. On a tile at x 0
    // it has to start beyond 16 + 38 + 8 = 62.
    if (cx > x0 + 38 + 8)
        paintChip(p, QPointF(cx, y0 + (38 - cs.height()) / 2), d.categoryLabel, d.categoryColor, 9.5, catIcon);

    double y = y0 + 38 + 10;
    p.setPen(Vexo::text);
    drawElided(p, QRectF(x0, y, right - x0, 24), pr.name, cardFont(18, QFont::ExtraBold, true), Qt::AlignLeft);
    y += 24 + 2;
    p.setPen(Vexo::muted);
    drawElided(p, QRectF(x0, y, right - x0, 17), pr.tagline, cardFont(12), Qt::AlignLeft);
    y += 17 + 8;
    paintChipRow(p, x0, y, right, platformChips(pr, Vexo::lilac), 0);

    const QRectF line = bottomLine(CardStyle::spotlight, r);
    if (d.openCount > 0) {
        const QString text = pillCountText(d.openCount);
        const QFont f = cardFont(11.5, QFont::DemiBold);
        // The padding of 20 is the one leftPartWidth adds, so the actions keep clear of the pill.
        const double w = lineAdvance(f, text) + 20;
        const QRectF pill(line.left(), line.top() + 1, w, line.height() - 2);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlphaF(Vexo::bg, 0.55));
        p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
        p.setPen(Vexo::purpleHi);
        p.setFont(f);
        drawShapedLine(p, pill, Qt::AlignHCenter, text);
    }
    paintActions(p, CardStyle::spotlight, r, d);
}

} // namespace

// Fast at first and slow at the end: 0.5 gives 1 - 0.125 = 0.875. Input outside 0..1 is clamped,
// so the result stays in that range.
double easeOutCubic(double t)
{
    t = qBound(0.0, t, 1.0);
    const double u = 1 - t;
    return 1 - u * u * u;
}

QList<CardButton> cardButtons(CardStyle style, const QRectF &r, const CardData &d)
{
    QList<CardButton> out;
    for (const auto &[rect, e] : placeActions(style, r, d))
        out << CardButton{rect, e.run, e.tooltip, e.target};
    return out;
}

// Saves and restores the painter around everything, so one tile's scale, pen and render hints do
// not reach the next. A missing project paints nothing, just as it yields no buttons.
void paintProjectCard(QPainter &p, CardStyle style, const QRectF &r, const CardData &d, double hover)
{
    if (!d.project)
        return;
    const double h = easeOutCubic(hover);
    p.save();
    if (h > 0) {
        const double s = 1.0 + 0.025 * h;
        // Scales about the tile's centre by moving it to the origin and back. A hover of 0.5 eases
        // to 0.875 and a scale of about 1.022. The glow comes after this, so it grows with the
        // card and lies beneath it.
        p.translate(r.center());
        p.scale(s, s);
        p.translate(-r.center());
        paintGlow(p, r, h);
    }
    switch (style) {
    case CardStyle::squared:
        paintSquared(p, r, d);
        break;
    case CardStyle::card:
        paintBig(p, r, d);
        break;
    case CardStyle::spotlight:
        paintSpotlight(p, r, d);
        break;
    }
    p.restore();
}

} // namespace vexo

/*
 * Measures and paints one to-do row and turns the celebration's progress into its separate
 * movements. Height, hit testing and painting derive from the same text column and title width, so
 * a change to one horizontal measure has to reach `textX`, `checkRect` and `paint` together.
 * Heights take a quick path that only counts title lines, while painting lays the lines out; both
 * must reach the same count or rows would be cut off. Measurements are cached per thread, and
 * painting keeps no state between frames: a frame follows from the row's data, `v`, the theme and
 * the clock.
 */
#include "ui/widgets/todo_tile.h"

#include "core/clock.h"
#include "ui/kit/icons.h"
#include "ui/kit/priority_color.h"
#include "ui/kit/shaped_text.h"
#include "ui/kit/theme.h"
#include "ui/kit/us_locale.h"
#include "ui/kit/vexo_modal.h"

#include <QCache>
#include <QEasingCurve>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QTextLayout>
#include <cmath>

namespace vexo {

namespace {
constexpr int kPadX = 12;
constexpr int kPadY = 11;
constexpr int kGapBelow = 7;
constexpr int kCheck = 23;
constexpr double kBarW = 3.5;
constexpr int kBarGap = 9;
constexpr int kMetaGap = 3;
constexpr int kMetaHeight = 15;

QFont titleFont() { return vFont(13.5); }
QFont metaFont(bool bold = false) { return vFont(11, bold ? QFont::DemiBold : QFont::Normal); }
QFont tagFont() { return vFont(9.5, QFont::DemiBold); }

// The timing curves rely on this to hold still at 0 before their part of the celebration and at 1
// after it.
double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// Up to two lines; the second one cut with an ellipsis when the title runs on.
// A title's width in the title font. A list lays every row out again on each reload and
// resize, and measuring thousands of titles anew was most of it; the widths are kept.
int titleAdvance(const QString &title)
{
    // The cache owns its ints and may delete old ones on any insert, so values are copied out and
    // no pointer into it is kept. Each title costs 1, which makes the limit 20000 titles.
    thread_local QCache<QString, int> advances(20000);
    if (const int *kept = advances.object(title))
        return *kept;
    const int advance = QFontMetrics(titleFont()).horizontalAdvance(title);
    advances.insert(title, new int(advance));
    return advance;
}

// The title font's line height: each row's layout asks for it, and the metrics of a font made
// anew look its engine up every time.
int titleLineHeight()
{
    thread_local QFont font;
    // -1 means not measured yet; a title font that differs from the remembered one causes a new
    // measurement.
    thread_local int height = -1;
    const QFont now = titleFont();
    if (height < 0 || now != font) {
        font = now;
        height = QFontMetrics(now).height();
    }
    return height;
}

// Gives one or two lines, and never an empty list. A width of 0 or less returns the title whole,
// since there is nothing to wrap to.
QStringList wrapTitle(const QString &title, int width)
{
    QStringList out;
    if (width <= 0)
        return {title};
    // Most titles fit on one line; measuring them spares a text layout per row of a long list.
    if (!title.contains(QLatin1Char('\n')) && titleAdvance(title) <= width)
        return {title};
    QTextLayout layout(title, titleFont());
    QTextOption opt;
    opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(opt);
    layout.beginLayout();
    int consumed = 0;
    for (int i = 0; i < 2; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (i == 1) {
            // Takes everything from the second line's start to the end of the title, not just what
            // fitted, so that the elision sees the overflow and adds the ellipsis. `simplified`
            // turns line breaks and runs of spaces in it into single spaces.
            const QString rest = title.mid(line.textStart());
            out << QFontMetrics(titleFont()).elidedText(rest.simplified(), Qt::ElideRight, width);
            consumed = int(title.size());
        } else {
            // The space at the break is trimmed, so it adds nothing to the width the strike line
            // is measured from.
            out << title.mid(line.textStart(), line.textLength()).trimmed();
            consumed = line.textStart() + line.textLength();
        }
    }
    layout.endLayout();
    Q_UNUSED(consumed);
    if (out.isEmpty())
        out << QString();
    return out;
}

// How many lines wrapTitle gives. A list asks every row's height on each resize, at one width
// per resize; a title that wraps is laid out (shaped) only the first time at that width.
int titleLineCount(const QString &title, int width)
{
    // The same test as the early return in `wrapTitle`, made before the cache is touched, so
    // one-line titles take no place in it. The two tests have to stay alike.
    if (width > 0 && !title.contains(QLatin1Char('\n')) && titleAdvance(title) <= width)
        return 1;
    thread_local QCache<std::pair<QString, int>, int> counts(4000);
    thread_local QFont countedIn;
    // Line counts hold for one font only, so a changed title font empties the cache.
    if (const QFont now = titleFont(); now != countedIn) {
        counts.clear();
        countedIn = now;
    }
    const std::pair<QString, int> key{title, width};
    if (const int *kept = counts.object(key))
        return *kept;
    const int lines = int(wrapTitle(title, width).size());
    counts.insert(key, new int(lines));
    return lines;
}
} // namespace

// Has to cover exactly the parts that `paint` draws in the second line, because the row's height
// reserves room by this answer.
bool TodoRowLook::hasMetaLine() const { return !todo.recur.isEmpty() || todo.dueAt || !tag.isEmpty(); }

// Compares calendar days, not hours: at 23:50 something due twenty minutes later reads "Tomorrow
// 00:10". Each date is taken as its value carries it, without a zone conversion, so both should be
// in the same zone.
QString todoRow::dueLabel(const QDateTime &due, const QDateTime &now)
{
    const QLocale &us = usLocale();
    const QString time = due.toString(QStringLiteral("HH:mm"));
    const QDate d = due.date(), today = now.date();
    if (d == today)
        return QStringLiteral("Today ") + time;
    if (d == today.addDays(1))
        return QStringLiteral("Tomorrow ") + time;
    if (d == today.addDays(-1))
        return QStringLiteral("Yesterday ") + time;
    return us.toString(d, QStringLiteral("ddd d MMM")) + QLatin1Char(' ') + time;
}

// Runs over the first quarter of the celebration. The elastic curve swings past 1 before it
// settles there, so callers must cope with values above 1.
double todoRow::popAt(double v)
{
    QEasingCurve c(QEasingCurve::OutElastic);
    c.setAmplitude(1.0);
    c.setPeriod(0.4);
    return c.valueForProgress(clamp01(v / 0.25));
}
// Runs from v = 0.10 to 0.45, fast at first: at 0.275 half the time is gone and the line is
// already at 0.875 of its length.
double todoRow::strikeAt(double v)
{
    return QEasingCurve(QEasingCurve::OutCubic).valueForProgress(clamp01((v - 0.10) / 0.35));
}
// Stays 0 until v = 0.70, then speeds up: at 0.85 it is 0.125, and at 1 the row is fully folded.
double todoRow::collapseAt(double v)
{
    return QEasingCurve(QEasingCurve::InCubic).valueForProgress(clamp01((v - 0.70) / 0.30));
}
// Runs evenly from v = 0.18 to 0.75, so the confetti overlaps the strike and the start of the
// fold.
double todoRow::burstAt(double v) { return clamp01((v - 0.18) / 0.57); }

// 48 without a priority bar and 61 with one (13 + 4 + 9 + 23 + 12). Ticking hides the bar, so the
// text moves 13 px left and the title gains that much width, which can change its wrapping.
int TodoRowLook::textX() const
{
    int x = kPadX + 1;
    if (priorityBarShown())
        x += int(std::ceil(kBarW)) + kBarGap;
    return x + kCheck + 12;
}

// In a 400 px row without a bar the title gets 339 px. The floor of 40 keeps the wrap width
// positive in a very narrow view.
int TodoRowLook::titleWidth(int width) const { return std::max(40, width - textX() - kPadX - 1); }

// The check circle sets the least height: a single 18 px line without a second line gives 2 + 22 +
// 23 = 47, while two such lines with it give 2 + 22 + 54 = 78.
int TodoRowLook::rowHeightFor(int titleLines) const
{
    int textH = titleLines * titleLineHeight();
    if (hasMetaLine())
        textH += kMetaGap + kMetaHeight;
    return 2 + 2 * kPadY + std::max(kCheck, textH);
}

TodoRowLook::Layout TodoRowLook::layoutFor(int width) const
{
    Layout l;
    l.textX = textX();
    l.titleLines = wrapTitle(todo.title, titleWidth(width));
    l.rowHeight = rowHeightFor(int(l.titleLines.size()));
    return l;
}

// Uses the cached line count instead of a layout, since a list asks this for every row. It has to
// equal `layoutFor`'s row height plus the gap, which `checkRect` and `paint` take as the full
// height.
int TodoRowLook::fullHeight(int width) const
{
    return rowHeightFor(titleLineCount(todo.title, titleWidth(width))) + kGapBelow;
}

// A 54 px row at v = 0.85 is 54 × 0.875, rounded to 47; at v = 1 it is 0.
int TodoRowLook::height(int width) const
{
    return int(std::round(fullHeight(width) * (1.0 - (completing ? todoRow::collapseAt(v) : 0.0))));
}

// A 54 px row without a bar has its circle at (13, 12). Folded to 47 px, the full row is centred
// in the smaller box, `top` becomes -3 and the circle moves up to y = 9.
QRect TodoRowLook::checkRect(const QSize &box) const
{
    const Layout l = layoutFor(box.width());
    const int full = l.rowHeight + kGapBelow;
    const int top = (box.height() - full) / 2; // centred while folding
    int x = kPadX + 1;
    if (priorityBarShown())
        x += int(std::ceil(kBarW)) + kBarGap;
    return QRect(x, top + (l.rowHeight - kCheck) / 2, kCheck, kCheck);
}

void TodoRowLook::paint(QPainter &p, const QSize &size) const
{
    const int width = size.width();
    const Layout l = layoutFor(width);
    const double collapse = completing ? todoRow::collapseAt(v) : 0.0;
    const double pop = completing ? todoRow::popAt(v) : 1.0;
    const double strike = completing ? todoRow::strikeAt(v) : (shownAsDone() ? 1.0 : 0.0);
    const double burst = todoRow::burstAt(v);
    const int full = l.rowHeight + kGapBelow;
    p.save();
    // Set before the translation, so the clip is the box itself. The row is then painted at full
    // height and centred, which makes a fold cut equally from top and bottom. Intersecting keeps
    // the clip the caller already had.
    p.setClipRect(QRect(QPoint(0, 0), size), Qt::IntersectClip);
    // The two factors never apply at once, because a celebrating row does not count as shown as
    // done.
    p.setOpacity((1.0 - collapse) * (shownAsDone() ? 0.72 : 1.0));
    p.translate(0, (size.height() - full) / 2.0);

    // row box
    const QRectF box(0.5, 0.5, width - 1.0, l.rowHeight - 1.0);
    QPainterPath path;
    path.addRoundedRect(box, 11, 11);
    p.fillPath(path, Vexo::panel);
    p.setPen(QPen(withAlphaF(completing ? accent : Vexo::line, 0.65), 1));
    p.drawPath(path);

    double x = kPadX + 1;
    const double midY = l.rowHeight / 2.0;
    if (priorityBarShown()) {
        QPainterPath bar;
        bar.addRoundedRect(QRectF(x, midY - 13, kBarW, 26), 3, 3);
        p.fillPath(bar, priorityColor(todo.priority));
        x += std::ceil(kBarW) + kBarGap;
    }

    // check circle
    {
        const QPointF c(x + kCheck / 2.0, midY);
        // Grows from 0.75 through a short overshoot to 1.2 and stays there until the row has
        // folded. The painter is moved to the circle's centre first, so it scales in place.
        const double scale = completing ? 0.75 + 0.45 * pop : 1.0;
        p.save();
        p.translate(c);
        p.scale(scale, scale);
        const QRectF circle(-kCheck / 2.0 + 1, -kCheck / 2.0 + 1, kCheck - 2, kCheck - 2);
        if (completing && pop > 0) {
            // glow
            for (int i = 4; i >= 1; --i) {
                // Four discs of equal faint opacity, largest first; their overlap makes the glow
                // denser towards the middle. With pop at 1 the radii are 25.5, 22, 18.5 and 15.
                const double r = kCheck / 2.0 + 14 * pop * i / 4.0;
                p.setPen(Qt::NoPen);
                p.setBrush(withAlphaF(accent, 0.55 * 0.18));
                p.drawEllipse(QPointF(0, 0), r, r);
            }
        }
        if (ticked()) {
            p.setPen(QPen(accent, 2));
            p.setBrush(accent);
        } else {
            p.setPen(QPen(Vexo::faint, 2));
            p.setBrush(Qt::NoBrush);
        }
        p.drawEllipse(circle);
        if (ticked()) {
            p.setFont(iconFont(15));
            p.setPen(Qt::white);
            p.drawText(QRectF(-kCheck / 2.0, -kCheck / 2.0, kCheck, kCheck), Qt::AlignCenter,
                       glyphText(QStringLiteral("check")));
        }
        p.restore();
    }

    // text column
    const QFontMetrics tfm(titleFont());
    const int lineH = titleLineHeight();
    int textH = int(l.titleLines.size()) * lineH + (hasMetaLine() ? kMetaGap + kMetaHeight : 0);
    // Centres the whole text block on the row's middle, with the same line height and second-line
    // size that `rowHeightFor` used, so it fits inside the padding.
    double y = midY - textH / 2.0;
    p.setFont(titleFont());
    p.setPen(ticked() ? Vexo::muted : Vexo::text);
    for (const QString &line : l.titleLines) {
        drawShapedLine(p, QRectF(l.textX, y, width - l.textX - kPadX, lineH), Qt::AlignLeft, line);
        y += lineH;
    }
    if (strike > 0) {
        double titleW = 0;
        for (const QString &line : l.titleLines)
            titleW = std::max<double>(titleW, tfm.horizontalAdvance(line));
        // One line at the middle of the title block, as long as the widest title line: through the
        // text of a one-line title, between the lines of a two-line one.
        const double sy = midY - textH / 2.0 + int(l.titleLines.size()) * lineH / 2.0;
        p.setPen(QPen(withAlphaF(accent, 0.9), 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(l.textX, sy), QPointF(l.textX + titleW * strike, sy));
    }
    if (hasMetaLine()) {
        y += kMetaGap;
        double mx = l.textX;
        const QRectF metaBox(0, y, 0, kMetaHeight);
        // This and `words` share `mx`: each draws at it and moves it past what it drew, so the
        // order of the calls is the order on screen.
        auto glyph = [&](const QString &name, const QColor &c) {
            p.setFont(iconFont(12));
            p.setPen(c);
            p.drawText(QRectF(mx, y, 12, kMetaHeight), Qt::AlignCenter, glyphText(name));
            mx += 12 + 3;
        };
        auto words = [&](const QString &t, const QColor &c, bool bold) {
            p.setFont(metaFont(bold));
            p.setPen(c);
            const int w = QFontMetrics(p.font()).horizontalAdvance(t);
            drawShapedLine(p, QRectF(mx, y, w + 1, kMetaHeight), Qt::AlignLeft, t);
            mx += w;
        };
        if (!todo.recur.isEmpty()) {
            glyph(QStringLiteral("repeat"), Vexo::purpleHi);
            words(todo.recurLabel(), Vexo::purpleHi, false);
            mx += 8;
        }
        if (todo.dueAt) {
            const bool late = todo.overdue();
            const QColor c = late ? Vexo::err : Vexo::faint;
            glyph(QStringLiteral("schedule"), c);
            words(todoRow::dueLabel(*todo.dueAt, Clock::current()), c, late);
            mx += 8;
        }
        if (!tag.isEmpty()) {
            p.setFont(tagFont());
            const QFontMetrics fm(p.font());
            const double w = fm.horizontalAdvance(tag) + 12;
            const double h = fm.height() + 3;
            // Centred on the second line's height, so a chip taller than 15 px sticks out evenly
            // above and below without changing the row's height.
            const QRectF chip(mx, y + (kMetaHeight - h) / 2.0, w, h);
            QPainterPath cp;
            cp.addRoundedRect(chip.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
            p.fillPath(cp, withAlphaF(tagColor, 0.14));
            p.setPen(QPen(withAlphaF(tagColor, 0.45), 1));
            p.drawPath(cp);
            p.setPen(tagColor);
            drawShapedLine(p, chip, Qt::AlignHCenter, tag);
        }
        Q_UNUSED(metaBox);
    }

    // confetti above the row, clipped by the tile's box
    if (completing && burst > 0 && burst < 1) {
        p.save();
        // Puts the burst's origin at about (23, 33) in the row, close to the check circle, whose
        // centre is at x = 24.5 because a ticked row has no priority bar.
        p.translate(2, -26);
        todoRow::paintConfetti(p, QSizeF(96, 96), burst, todo.id ? int(*todo.id) : 7, accent);
        p.restore();
    }
    p.restore();
}

void todoRow::paintConfetti(QPainter &p, const QSizeF &size, double progress, int seed, const QColor &color)
{
    static const QColor white(Qt::white);
    const QColor palette[5] = {Vexo::purpleHi, Vexo::lilac, Vexo::ok, Vexo::warn, white};
    // A new generator per frame replays the same numbers, so particles keep their paths without
    // being stored. Each one draws angle, distance and size in that order; adding or skipping a
    // draw would change all the particles after it.
    QRandomGenerator rng{quint32(seed)};
    const QPointF origin(0.22 * size.width(), 0.62 * size.height());
    const double alpha = clamp01(1.0 - progress);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 22; ++i) {
        const double a = rng.generateDouble() * 2 * M_PI;
        const double d = 26 + rng.generateDouble() * 46;
        // Each particle flies outward evenly while its fall grows with the square of progress: at
        // 0.5 it has covered half its distance and dropped 10.5 px.
        const QPointF c =
            origin + QPointF(std::cos(a) * d * progress, std::sin(a) * d * progress + 42 * progress * progress);
        // Particles 0, 5, 10, 15 and 20 take the colour passed in; the others cycle through the
        // palette.
        QColor col = i % 5 == 0 ? color : palette[i % 5];
        col.setAlphaF(alpha);
        const double s = 2.2 + rng.generateDouble() * 2.6;
        p.setBrush(col);
        // Odd particles are dots. Even ones are small rectangles that start turned to their flight
        // angle and spin 6 radians over the burst, converted because `rotate` takes degrees.
        if (i % 2 == 1) {
            p.drawEllipse(c, 0.7 * s, 0.7 * s);
        } else {
            p.save();
            p.translate(c);
            p.rotate((a + 6 * progress) * 180.0 / M_PI);
            p.drawRect(QRectF(-1.7 * s / 2, -s / 2, 1.7 * s, s));
            p.restore();
        }
    }
}

} // namespace vexo

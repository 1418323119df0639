/*
 * Turns a month of events into cells with ready texts, colours and rectangles, and paints them
 * through a picture of the whole grid. setState() builds the cells, layoutCells() places them and
 * writes a key per cell, and the comparison of old and new keys decides which days paintEvent()
 * has to draw again. m_dirty asks for the whole picture, m_stale for single cells, and both are
 * settled in the next paint. Clicks are matched against the same rectangles that were painted. The
 * weekday row repeats the grid's column arithmetic so that its names stand over the columns.
 */
#include "ui/events/events_grid.h"

#include "ui/events/event_paint.h"
#include "ui/kit/framed_box.h"
#include "ui/kit/icons.h"
#include "ui/kit/shaped_text.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

namespace vexo {

using namespace cal;

namespace {
constexpr int kGap = 4;
constexpr int kChipH = 15;
// Chips start 3 px below this line, so changing it also changes how many of them fit into a cell.
constexpr int kTop = 20; // the day number's line
} // namespace

EventsGrid::EventsGrid(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("eventsGrid"));
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    onTheme(this, [this] {
        m_dirty = true;
        update();
    });
}

// Rebuilds all cells from the state, then compares their keys with those of the previous call. The
// old keys have to be taken out first, since layoutCells() overwrites m_keys.
void EventsGrid::setState(const EventsState &state, const QDate &today)
{
    const QList<Cell> before = std::exchange(m_cells, {});
    const QStringList keysBefore = std::exchange(m_keys, {});
    m_month = state.month;
    m_rows = gridRows(m_month);
    m_cells.clear();
    const int n = m_month.daysInMonth();
    const char32_t cloud = glyphCode(QStringLiteral("cloud"));
    const char32_t check = glyphCode(QStringLiteral("check_circle"));
    const char32_t hollow = glyphCode(QStringLiteral("radio_button_unchecked"));
    const char32_t page = glyphCode(QStringLiteral("event"));
    for (int i = 0; i < m_rows; ++i)
        for (int j = 0; j < 7; ++j) {
            Cell cell;
            const int d = gridDay(m_month, i, j);
            // Positions before the first and after the last of the month give a number outside
            // 1..n. Such a cell keeps day 0, which painting and clicks take as blank.
            if (d >= 1 && d <= n) {
                const QDate date(m_month.year(), m_month.month(), d);
                cell.day = d;
                cell.today = date == today;
                cell.number = QString::number(d);
                const auto events = state.forDayRefs(date);
                if (events.size() > 3)
                    cell.plus = QLatin1Char('+') + QString::number(events.size() - 3);
                for (int k = 0; k < std::min<qsizetype>(4, events.size()); ++k) {
                    const EventItem &e = *events[k];
                    Chip c;
                    c.color = swatchColor(eventColor(e));
                    c.external = e.external;
                    // A feed event shows the common event glyph, a local one the glyph of its tag.
                    c.glyph = e.external ? page : glyphCode(tagGlyph(e.tag));
                    if (!e.allDay)
                        c.time = fmt(e.startAt, QStringLiteral("HH:mm"));
                    c.title = e.title;
                    c.tickets = !e.tickets.isEmpty();
                    // The cloud marks a feed event to which nothing of the user's own is attached:
                    // no id, not booked, no tickets. As soon as one of these is present the chip
                    // shows the booked state instead, like a local event.
                    if (e.external && !e.id && !e.booked && e.tickets.isEmpty()) {
                        c.end = cloud;
                        c.endColor = QColor(0xFF4EA7E7);
                    } else {
                        c.end = e.booked ? check : hollow;
                        c.endColor = e.booked ? Vexo::ok : Vexo::faint;
                    }
                    // The chip keeps its own copy of the event, so a later click does not depend
                    // on the state passed in here.
                    c.event = e;
                    cell.chips << c;
                }
                if (state.showPortal) {
                    cell.mood = state.moodFor(date);
                    const auto &items = state.portalFor(date);
                    for (const PortalItem &it : items) {
                        const QColor col = swatchColor(it.color);
                        // Dots are distinct colours, at most six, while the count below goes by
                        // items: eight items in two colours give two dots and "+2".
                        if (!cell.dots.contains(col) && cell.dots.size() < 6)
                            cell.dots << col;
                    }
                    if (items.size() > 6)
                        cell.dotsPlus = QLatin1Char('+') + QString::number(items.size() - 6);
                }
            }
            m_cells << cell;
        }
    // Has to run before the comparison below: it cuts the titles, sets the rectangles and from
    // these writes the new keys.
    layoutCells();
    // Only the days whose pictures differ are drawn again into the kept grid; a reload that
    // changed one event redraws its day, and one that changed nothing on show redraws none.
    if (m_dirty || keysBefore.size() != m_keys.size()) {
        // Another number of keys means another number of weeks, so the cells have moved and
        // changed height and single redraws would not do. The full redraw also discards indexes
        // left in m_stale from the earlier layout.
        m_dirty = true;
        update();
        return;
    }
    bool changed = false;
    for (int i = 0; i < m_keys.size(); ++i)
        if (m_keys[i] != keysBefore[i]) {
            // Indexes add up over several calls until the next paint. One listed twice is merely
            // cleared and drawn twice.
            m_stale << i;
            changed = true;
        }
    if (changed)
        update();
}

// Places the cells and chips for the current size, decides what text fits and renews the keys. It
// needs only m_cells and m_rows, so a resize can call it without the state.
void EventsGrid::layoutCells()
{
    // Before the first setState() there are no rows, and the height below would be divided by
    // zero.
    if (m_rows == 0)
        return;
    // Six gaps lie between seven columns: a width of 724 gives (724 - 24) / 7 = 100 per cell. The
    // size stays fractional and each position is cut to whole pixels on its own, so rounding does
    // not add up across the row.
    const double cw = (width() - kGap * 6) / 7.0;
    const double ch = (height() - kGap * (m_rows - 1)) / double(m_rows);
    const QFont &titleFont = paint::font(10);
    const QFont &timeFont = paint::font(8.5, QFont::DemiBold);
    for (int idx = 0; idx < m_cells.size(); ++idx) {
        Cell &c = m_cells[idx];
        const int i = idx / 7, j = idx % 7;
        c.rect = QRect(int(j * (cw + kGap)), int(i * (ch + kGap)), int(cw), int(ch));
        int y = c.rect.top() + kTop + 3;
        const int dotsH = c.dots.isEmpty() ? 0 : 10;
        // In a cell 100 px high at top 0, bottom is 95 without dots and the fourth chip, from 71
        // to 86, still fits. With dots bottom is 85 and that chip gets no rectangle.
        const int bottom = c.rect.bottom() - 4 - dotsH;
        for (Chip &chip : c.chips) {
            chip.rect = QRect(c.rect.left() + 4, y, c.rect.width() - 8, kChipH);
            if (y + kChipH > bottom)
                chip.rect = QRect(); // no room: the cell shows fewer
            y += kChipH + 1;
            if (chip.rect.isNull())
                continue;
            // Space for stripe and tag glyph on the left and the end glyph on the right. A chip 92
            // px wide leaves 60, or 48 with the ticket glyph. A time 24 px wide needs 28 with its
            // gap: 32 remain in the first case and it is shown, 20 in the second and it is
            // dropped, leaving the title all 48.
            int room = chip.rect.width() - 4 - 14 - 14;
            if (chip.tickets)
                room -= 12;
            // A narrow cell keeps the title and drops the time.
            chip.showTime = !chip.time.isEmpty() && room - qRound(lineAdvance(timeFont, chip.time)) - 4 >= 24;
            if (chip.showTime)
                room -= qRound(lineAdvance(timeFont, chip.time)) + 4;
            chip.shown = elidedLine(titleFont, chip.title, std::max(0, room));
        }
    }
    m_keys.clear();
    // Blank cells have an empty key, so a position that turns from blank to day or back is seen as
    // changed.
    for (const Cell &c : std::as_const(m_cells))
        m_keys << (c.day == 0 ? QString() : cellKey(c));
}

void EventsGrid::resizeEvent(QResizeEvent *)
{
    // The cut titles and the keys depend on the cell size, so they are renewed before the next
    // paint. Qt sends that paint itself after a resize.
    layoutCells();
    m_dirty = true;
}

// Hidden (another section, another view), the grid's picture goes: it is as large as the grid, and
// the days' own pictures make it again in a few copies when the grid shows.
void EventsGrid::hideEvent(QHideEvent *e)
{
    m_cache = QPixmap();
    m_dirty = true;
    QWidget::hideEvent(e);
}

// Brings the kept grid up to date, wholly or cell by cell, and then copies the exposed part to the
// widget. With nothing dirty or stale only the copy is left.
void EventsGrid::paintEvent(QPaintEvent *ev)
{
    const qreal dpr = devicePixelRatioF();
    // The size is compared in device pixels, so a move to a screen with another scale also renews
    // the picture.
    if (m_dirty || m_cache.size() != size() * dpr) {
        m_cache = QPixmap(size() * dpr);
        m_cache.setDevicePixelRatio(dpr);
        m_cache.fill(Qt::transparent);
        QPainter cp(&m_cache);
        drawCells(cp);
        m_dirty = false;
        m_stale.clear();
    } else if (!m_stale.isEmpty()) {
        QPainter cp(&m_cache);
        for (int i : std::as_const(m_stale)) {
            const Cell &cell = m_cells.at(i);
            // The picture reaches a little past the day for its outline: cleared with it.
            const QRect around = cell.rect.adjusted(-2, -2, 2, 2);
            // Painting transparent colour in the normal mode would leave the old pixels. Source
            // mode replaces them, and the normal mode must be back before the cell is drawn. The 2
            // px margin is half of kGap, so clearing does not reach into a neighbouring day.
            cp.setCompositionMode(QPainter::CompositionMode_Source);
            cp.fillRect(around, Qt::transparent);
            cp.setCompositionMode(QPainter::CompositionMode_SourceOver);
            if (cell.day != 0)
                drawCell(cp, i);
        }
        m_stale.clear();
    }
    QPainter p(this);
    const QRect r = ev->rect();
    // The target is in widget units, the source in pixels of the picture: at a scale of 1.5 a
    // rectangle at (10, 20) is read from (15, 30).
    p.drawPixmap(r, m_cache, QRectF(QPointF(r.topLeft()) * dpr, QSizeF(r.size()) * dpr));
}

void EventsGrid::drawCells(QPainter &p) const
{
    // Twice the bytes of the whole grid at 4 bytes per pixel. The size is read from m_cache, so
    // the picture must exist before this call, and qint64 keeps the product from overflowing an
    // int.
    m_kept.setBudget(2 * qint64(m_cache.width()) * m_cache.height() * 4);
    for (int i = 0; i < m_cells.size(); ++i)
        if (m_cells[i].day != 0)
            drawCell(p, i);
}

void EventsGrid::drawCell(QPainter &p, int i) const
{
    const Cell &cell = m_cells.at(i);
    p.setRenderHint(QPainter::Antialiasing);
    // A day is drawn again only when what it shows changed: the others come from their pictures.
    if (m_kept.draw(p, cell.rect, Qt::transparent, m_cache.devicePixelRatioF(), m_keys.value(i),
                    [&](QPainter &q, const QRectF &at) {
                        q.setRenderHint(QPainter::Antialiasing);
                        // Cell and chip rectangles are in grid coordinates, while the kept picture
                        // has its own origin. A copy is moved as a whole by one offset, so the
                        // distances inside the day stay the same. A chip without room has a null
                        // rectangle, which is still null after the move and is skipped as before.
                        Cell moved = cell;
                        const QPoint by = at.topLeft().toPoint() - cell.rect.topLeft();
                        moved.rect.translate(by);
                        for (Chip &chip : moved.chips)
                            chip.rect.translate(by);
                        drawCell(q, moved);
                    }))
        return;
    // Reached when the kept pictures did not draw the day: it is then painted straight into the
    // grid.
    drawCell(p, cell);
}

// Lists what the day shows, so equal keys stand for equal pictures. Chip positions are taken
// relative to the cell, and the title enters as cut, so a change in its hidden end causes no
// redraw. Whatever drawCell() newly takes from a cell must be added here, or the old picture stays
// on show. The control characters keep neighbouring texts apart.
QString EventsGrid::cellKey(const Cell &c)
{
    QString key = QStringLiteral("%1 %2 %3 %4\x1f%5\x1f%6\x1f%7")
                      .arg(c.rect.width())
                      .arg(c.rect.height())
                      .arg(int(c.today))
                      .arg(c.number, c.mood, c.plus, c.dotsPlus);
    for (const QColor &d : c.dots)
        key += QLatin1Char(' ') + QString::number(d.rgba(), 16);
    for (const Chip &chip : c.chips)
        key += QStringLiteral("\x1e%1 %2 %3 %4 %5 %6 %7 %8 %9 %10\x1f")
                   .arg(chip.rect.x() - c.rect.x())
                   .arg(chip.rect.y() - c.rect.y())
                   .arg(chip.rect.width())
                   .arg(chip.rect.height())
                   .arg(chip.color.rgba(), 0, 16)
                   .arg(int(chip.external))
                   .arg(uint(chip.glyph))
                   .arg(int(chip.showTime))
                   .arg(int(chip.tickets))
                   .arg(uint(chip.end)) +
               QString::number(chip.endColor.rgba(), 16) + QChar(0x1f) + chip.time + QChar(0x1f) + chip.shown;
    // Time and title are appended rather than passed to arg(), so a "%1" in a title stays plain
    // text.
    return key;
}

// Paints one day from its prepared fields. Nothing is cut or placed anew here, so the widths used
// must agree with those layoutCells() reserved.
void EventsGrid::drawCell(QPainter &p, const Cell &c) const
{
    const QFont &numFont = paint::font(12, QFont::Medium);
    const QFont &numToday = paint::font(12, QFont::ExtraBold);
    const QFont &small = paint::font(9.5);
    const QFont &timeFont = paint::font(8.5, QFont::DemiBold);
    const QFont &titleFont = paint::font(10);
    const QFont &dotsFont = paint::font(7.5);
    const QColor panel = Vexo::panel, line50 = withAlphaF(Vexo::line, 0.5);
    const QColor todayBg = withAlphaF(Vexo::purple, 0.1), todayLine = withAlphaF(Vexo::purpleHi, 0.7);
    paintFramedBox(p, c.rect, 10, c.today ? todayBg : panel, c.today ? todayLine : line50);
    const QRect top(c.rect.left() + 7, c.rect.top() + 4, c.rect.width() - 14, kTop);
    p.setFont(c.today ? numToday : numFont);
    p.setPen(c.today ? Vexo::purpleHi : Vexo::muted);
    drawShapedLine(p, top, Qt::AlignLeft, c.number);
    if (!c.mood.isEmpty()) {
        p.setFont(small);
        drawShapedLine(p, top.adjusted(qRound(lineAdvance(p.font(), c.number)) + 14, 0, 0, 0), Qt::AlignLeft, c.mood);
    }
    if (!c.plus.isEmpty()) {
        p.setFont(small);
        p.setPen(Vexo::faint);
        drawShapedLine(p, top, Qt::AlignRight, c.plus);
    }
    for (const Chip &chip : c.chips) {
        if (chip.rect.isNull())
            continue;
        const QRect r = chip.rect;
        QPainterPath path;
        path.addRoundedRect(QRectF(r), 4, 4);
        // Feed events get a paler fill and stripe than local ones.
        p.fillPath(path, withAlphaF(chip.color, chip.external ? 0.10 : 0.16));
        p.fillRect(QRectF(r.left(), r.top(), 2.5, r.height()), withAlphaF(chip.color, chip.external ? 0.7 : 1.0));
        int x = r.left() + 5;
        paint::glyphChar(&p, QRect(x, r.top(), 11, r.height()), chip.glyph, chip.color, 10);
        x += 13;
        if (chip.showTime) {
            p.setFont(timeFont);
            p.setPen(Vexo::faint);
            const int w = qRound(lineAdvance(timeFont, chip.time));
            drawShapedLine(p, QRect(x, r.top(), w + 1, r.height()), Qt::AlignLeft, chip.time);
            x += w + 4;
        }
        p.setFont(titleFont);
        p.setPen(Vexo::text);
        const int tw = qRound(lineAdvance(titleFont, chip.shown));
        drawShapedLine(p, QRect(x, r.top(), r.right() - x - 14, r.height()), Qt::AlignLeft, chip.shown);
        x += tw + 2;
        // The ticket glyph follows the title directly and is left out if it would run into the end
        // glyph.
        if (chip.tickets && x + 11 <= r.right() - 13)
            paint::glyph(&p, QRect(x, r.top(), 11, r.height()), QStringLiteral("confirmation_number"), Vexo::lilac, 9);
        paint::glyphChar(&p, QRect(r.right() - 12, r.top(), 11, r.height()), chip.end, chip.endColor, 10);
    }
    if (!c.dots.isEmpty()) {
        int x = c.rect.left() + 7;
        const int y = c.rect.bottom() - 10;
        p.setPen(Qt::NoPen);
        for (const QColor &d : c.dots) {
            p.setBrush(d);
            p.drawEllipse(QRectF(x, y, 5, 5));
            // Dots are 5 px wide with 3 px between them, so the count after six dots starts 48 px
            // to the right of the first.
            x += 8;
        }
        if (!c.dotsPlus.isEmpty()) {
            p.setFont(dotsFont);
            p.setPen(Vexo::faint);
            drawShapedLine(p, QRect(x, y - 4, 30, 12), Qt::AlignLeft, c.dotsPlus);
        }
    }
}

// A click on a visible chip opens its event, and one elsewhere in the cell, also where a chip
// found no room, opens the day. Gaps and blank cells do nothing.
void EventsGrid::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const QPoint pt = e->position().toPoint();
    for (const Cell &c : m_cells) {
        if (c.day == 0 || !c.rect.contains(pt))
            continue;
        for (const Chip &chip : c.chips)
            if (!chip.rect.isNull() && chip.rect.contains(pt)) {
                Q_EMIT eventClicked(chip.event);
                // Without this return the click would also count as one on the day.
                return;
            }
        Q_EMIT dayClicked(QDate(m_month.year(), m_month.month(), c.day));
        return;
    }
}

WeekdayRow::WeekdayRow(QWidget *parent) : QWidget(parent)
{
    setFixedHeight(22);
    onTheme(this, [this] { update(); });
}

void WeekdayRow::paintEvent(QPaintEvent *)
{
    static const QStringList names{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    QPainter p(this);
    p.setFont(paint::font(11, QFont::DemiBold));
    p.setPen(Vexo::faint);
    // The same formula as in layoutCells(): names and columns line up as long as both widgets have
    // the same width and left edge.
    const double cw = (width() - kGap * 6) / 7.0;
    for (int j = 0; j < 7; ++j)
        p.drawText(QRectF(j * (cw + kGap), 0, cw, height()), Qt::AlignCenter, names[j]);
}

} // namespace vexo

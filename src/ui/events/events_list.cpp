/*
 * Shows the calendar as a scrolling list of days with their events. The model flattens the day
 * groups into rows, headers and events mixed, and the delegate paints a row straight from its
 * entry instead of through data(). The view passes groups and today's date on to them and turns a
 * click into opening an event or switching its booked state. Painting and clicking share one
 * rectangle for that switch, so what is seen and what reacts stay together.
 */
#include "ui/events/events_list.h"

#include "ui/events/event_paint.h"
#include "ui/kit/icons.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace vexo {

using namespace cal;

namespace {
constexpr int kHeaderH = 24;
constexpr int kRowH = 62;
} // namespace

// Each group becomes a header row followed by its events: groups of two and one events give five
// rows. The first header is marked because it needs less space above it.
void EventsListModel::setGroups(const QList<ListGroup> &groups)
{
    beginResetModel();
    m_rows.clear();
    bool first = true;
    for (const ListGroup &g : groups) {
        m_rows.append({true, first, g.day, {}});
        first = false;
        for (const EventItem &e : g.events)
            m_rows.append({false, false, g.day, e});
    }
    endResetModel();
}

// Serves plain text for display and accessibility: the date for a header, the title for an event.
QVariant EventsListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Entry &e = m_rows[index.row()];
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return e.header ? fmtDate(e.day, QStringLiteral("ddd d MMM")) : e.event.title;
    return {};
}

QSize EventsListDelegate::sizeHint(const QStyleOptionViewItem &opt, const QModelIndex &index) const
{
    // The cast is unchecked, here and in paint(): the delegate works only on an EventsListModel
    // set directly, not behind a proxy model.
    const auto *m = static_cast<const EventsListModel *>(index.model());
    const auto &e = m->entry(index.row());
    if (e.header)
        return {opt.rect.width(), kHeaderH + (e.first ? 2 : 16)};
    return {opt.rect.width(), kRowH};
}

// Where the booked switch lies within a row. For a row 400 wide and 62 high at the origin the card
// spans y 3 to 58, and the switch starts at (295, 11) with 96 by 40 px.
QRect EventsListDelegate::toggleRect(const QRect &row)
{
    const QRect card = row.adjusted(0, 3, 0, -3);
    return QRect(card.right() - 104, card.top() + 8, 96, card.height() - 16);
}

void EventsListDelegate::paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &index) const
{
    const auto *m = static_cast<const EventsListModel *>(index.model());
    const auto &entry = m->entry(index.row());
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect r = opt.rect;
    if (entry.header) {
        const bool today = entry.day == m_today;
        const int top = r.top() + (entry.first ? 2 : 16);
        const QRect line(r.left() + 2, top, r.width() - 4, kHeaderH);
        p->setFont(paint::font(13, QFont::Bold));
        const QString text = fmtDate(entry.day, QStringLiteral("ddd d MMM"));
        p->setPen(today ? Vexo::purpleHi : Vexo::muted);
        const int tw = p->fontMetrics().horizontalAdvance(text);
        p->drawText(line, Qt::AlignLeft | Qt::AlignVCenter, text);
        // x runs along the line: past the date, past the badge if the day is today, and the rule
        // fills the rest.
        int x = line.left() + tw + 8;
        if (today)
            x = paint::badge(p, QPoint(x, line.center().y()), QStringLiteral("Today"), Vexo::purpleHi,
                             withAlphaF(Vexo::purple, 0.2), QColor(Qt::transparent), 10) +
                8;
        p->setPen(QPen(Vexo::line, 1));
        p->drawLine(x, line.center().y(), line.right(), line.center().y());
        p->restore();
        return;
    }
    const EventItem &e = entry.event;
    const QColor c = swatchColor(eventColor(e));
    const QRectF card = QRectF(r.adjusted(0, 3, 0, -3)).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(card, 12, 12);
    p->fillPath(path, Vexo::panel);
    p->setPen(QPen(withAlphaF(Vexo::line, 0.6), 1));
    p->drawPath(path);
    // The clip gives the colour stripe the card's rounded corners. It has its own save and restore
    // so that the clip does not affect the text drawn later.
    p->save();
    p->setClipPath(path);
    p->fillRect(QRectF(card.left(), card.top(), 4, card.height()), c);
    p->restore();

    const QRect toggle = toggleRect(r);
    int x = int(card.left()) + 14;
    paint::glyph(p, QRect(x, int(card.center().y()) - 9, 18, 18), tagGlyph(e.tag), c, 18);
    x += 28;
    const int right = toggle.left() - 8;
    // Title line.
    const QFont titleFont = paint::font(13.5, QFont::DemiBold);
    p->setFont(titleFont);
    // The badge's width and gap are taken off before the title is cut, so that the badge can
    // follow the title. In a row 400 wide the title starts at 42 and must end by 287: a reserve of
    // 50 leaves it 195.
    const int badgeW = e.external ? paint::badgeWidth(QStringLiteral("Google"), 9) + 8 : 0;
    const QFontMetrics fm(titleFont);
    const QString title = fm.elidedText(e.title, Qt::ElideRight, std::max(20, right - x - badgeW));
    const int titleY = int(card.top()) + 10;
    p->setPen(Vexo::text);
    p->drawText(QRect(x, titleY, right - x, 20), Qt::AlignLeft | Qt::AlignVCenter, title);
    if (e.external)
        paint::googleBadge(p, QPoint(x + fm.horizontalAdvance(title) + 8, titleY + 10));
    // Second line: when, location, tickets.
    const int y2 = titleY + 22;
    p->setFont(paint::font(11.5));
    const QString when = listWhen(e);
    p->setPen(c);
    const int ww = p->fontMetrics().horizontalAdvance(when);
    p->drawText(QRect(x, y2, ww + 2, 18), Qt::AlignLeft | Qt::AlignVCenter, when);
    // The location starts 12 px after the time and is left out unless more than 40 px remain for
    // it.
    int x2 = x + ww + 12;
    if (!e.tickets.isEmpty()) {
        // Tickets first from the right so the location takes what is left.
        const QString n = QString::number(e.tickets.size());
        const int nw = p->fontMetrics().horizontalAdvance(n);
        const int tx = right - nw - 18;
        paint::glyph(p, QRect(tx, y2 + 2, 14, 14), QStringLiteral("confirmation_number"), Vexo::lilac, 14);
        // glyph() has left its icon font and colour in the painter, so both are set again for the
        // text. The same holds after the other glyphs below.
        p->setFont(paint::font(11.5));
        p->setPen(Vexo::lilac);
        p->drawText(QRect(tx + 16, y2, nw + 2, 18), Qt::AlignLeft | Qt::AlignVCenter, n);
        if (!e.location.isEmpty() && tx - x2 > 40) {
            paint::glyph(p, QRect(x2, y2 + 2, 14, 14), QStringLiteral("place"), Vexo::faint, 14);
            p->setFont(paint::font(11.5));
            p->setPen(Vexo::faint);
            // Of the space up to the tickets, 16 px go to the place glyph and 8 to the gap before
            // the tickets.
            p->drawText(QRect(x2 + 16, y2, tx - x2 - 24, 18), Qt::AlignLeft | Qt::AlignVCenter,
                        p->fontMetrics().elidedText(e.location, Qt::ElideRight, tx - x2 - 24));
        }
    } else if (!e.location.isEmpty() && right - x2 > 40) {
        paint::glyph(p, QRect(x2, y2 + 2, 14, 14), QStringLiteral("place"), Vexo::faint, 14);
        p->setFont(paint::font(11.5));
        p->setPen(Vexo::faint);
        p->drawText(QRect(x2 + 16, y2, right - x2 - 16, 18), Qt::AlignLeft | Qt::AlignVCenter,
                    p->fontMetrics().elidedText(e.location, Qt::ElideRight, right - x2 - 16));
    }
    // Booked toggle.
    const QColor tc = e.booked ? Vexo::ok : Vexo::faint;
    // The switch is painted for local and feed events alike, inside the rectangle the view tests
    // on a click.
    paint::glyph(p, QRect(toggle.left() + 6, toggle.center().y() - 9, 18, 18),
                 e.booked ? QStringLiteral("check_circle") : QStringLiteral("radio_button_unchecked"), tc, 18);
    p->setFont(paint::font(11.5, QFont::DemiBold));
    p->setPen(tc);
    p->drawText(QRect(toggle.left() + 28, toggle.top(), toggle.width() - 28, toggle.height()),
                Qt::AlignLeft | Qt::AlignVCenter, e.booked ? QStringLiteral("Booked") : QStringLiteral("To book"));
    p->restore();
}

EventsListView::EventsListView(QWidget *parent) : PaintedList(parent, Pointer::own)
{
    setObjectName(QStringLiteral("eventsList"));
    // Setting a model or delegate does not give the view ownership of it, so both get the view as
    // parent and are deleted with it.
    m_model = new EventsListModel(this);
    m_delegate = new EventsListDelegate(this);
    setModel(m_model);
    setItemDelegate(m_delegate);
    // Headers and events differ in height, so the view has to ask for the size of each row.
    setUniformItemSizes(false);
}

void EventsListView::setGroups(const QList<ListGroup> &groups, const QDate &today)
{
    // Headers are compared with this date while painting, so it is set before the reset brings in
    // the new rows.
    m_delegate->setToday(today);
    m_model->setGroups(groups);
}

// Scrolls to the first header on or after the day, which relies on the groups being in ascending
// order. With headers on the 3rd, 10th and 20th, asking for the 12th puts the 20th at the top.
void EventsListView::scrollToDay(const QDate &day)
{
    // Stays -1 for an empty list, which then takes the branch that scrolls to the top.
    int last = -1;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const auto &e = m_model->entry(row);
        if (!e.header)
            continue;
        if (e.day >= day) {
            scrollTo(m_model->index(row, 0), QAbstractItemView::PositionAtTop);
            return;
        }
        last = row;
    }
    // Every day of the list is earlier: the end of this month's list, the top of an earlier one.
    const bool sameMonth =
        last >= 0 && m_model->entry(last).day.year() == day.year() && m_model->entry(last).day.month() == day.month();
    if (sameMonth)
        scrollToBottom();
    else
        scrollToTop();
}

// The row under a point just inside the top left corner, or -1 if there is none.
int EventsListView::topRow() const { return indexAt(QPoint(4, 1)).row(); }

void EventsListView::mouseReleaseEvent(QMouseEvent *e)
{
    // The base class handles the release first, so its own state is settled before a signal starts
    // anything else.
    QListView::mouseReleaseEvent(e);
    if (e->button() != Qt::LeftButton)
        return;
    const QModelIndex idx = indexAt(e->position().toPoint());
    if (!idx.isValid())
        return;
    const auto &entry = m_model->entry(idx.row());
    if (entry.header)
        return;
    // The row's rectangle in the viewport, the same coordinates as the click, so the switch is
    // found where it was painted, also in a scrolled list.
    const QRect r = visualRect(idx);
    if (EventsListDelegate::toggleRect(r).contains(e->position().toPoint()))
        Q_EMIT toggleBooked(entry.event);
    else
        Q_EMIT openEvent(entry.event);
}

} // namespace vexo

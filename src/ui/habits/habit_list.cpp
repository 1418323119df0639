/*
 * Paints habits as cards in a list and turns clicks on their parts into signals. The model holds a
 * shared snapshot and the delegate reads its rows by pointer. Painting, clicks, tooltips and
 * centreOf take their rectangles from the same geometry function, so a part moved there moves for
 * them all. The last day cell stands for the snapshot's today and the others count back from it. A
 * click changes nothing here: it emits the habit's id, with a day key for a cell, and the card
 * changes with a later snapshot.
 */
#include "ui/habits/habit_list.h"

#include "core/records/habit_day.h"
#include "ui/kit/icons.h"
#include "ui/kit/theme.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace vexo {

namespace {

const QColor kFlame{0xFF, 0x9F, 0x43};
constexpr int kCell = 14;
constexpr int kCellGap = 4;

QColor withAlpha(QColor c, double a)
{
    c.setAlphaF(a);
    return c;
}

void drawGlyph(QPainter *p, const QRect &r, const QString &name, const QColor &c, int size)
{
    p->setFont(iconFont(size));
    p->setPen(c);
    p->drawText(r, Qt::AlignCenter, glyphText(name));
}

} // namespace

namespace {

bool sameHabit(const Habit &a, const Habit &b)
{
    return a.id == b.id && a.name == b.name && a.createdAt == b.createdAt && a.schedule == b.schedule;
}

// Must cover whatever paintCard draws. A row for which this returns true is not announced as
// changed, so a field missing here would leave an outdated card on screen.
bool sameCard(const HabitSummary &a, const HabitSummary &b)
{
    return a.streak == b.streak && a.doneToday == b.doneToday && a.strip == b.strip &&
           a.scheduleLabel == b.scheduleLabel && sameHabit(a.habit, b.habit);
}

} // namespace

// Takes either a quiet path, which announces single rows and keeps the view's layout, or a full
// reset. The day must match too, because a new today gives every cell another date even if the
// strips are equal.
void HabitListModel::setSnapshot(HabitsSnapshotPtr s)
{
    // The same habits in the same order as of the same day (a tick): only the cards that changed
    // are announced, so the view neither lays out every row again nor repaints the others.
    if (m_snap && s && m_snap->today == s->today && m_snap->rows.size() == s->rows.size()) {
        bool sameRows = true;
        for (qsizetype i = 0; sameRows && i < s->rows.size(); ++i)
            sameRows = m_snap->rows[i].habit.id == s->rows[i].habit.id;
        if (sameRows) {
            // The new snapshot is in place before the first dataChanged, since views may read the
            // model while handling it. `old` keeps the previous rows alive for the comparison.
            const HabitsSnapshotPtr old = std::exchange(m_snap, std::move(s));
            for (int i = 0; i < int(m_snap->rows.size()); ++i)
                if (!sameCard(old->rows[i], m_snap->rows[i]))
                    Q_EMIT dataChanged(index(i), index(i));
            return;
        }
    }
    // Reached on the first load, on a null snapshot, on a new day, and when habits were added,
    // removed or reordered.
    beginResetModel();
    m_snap = std::move(s);
    endResetModel();
}

// The pointer leads into the snapshot and must not be kept past the next setSnapshot. An invalid
// index has row -1 and gives null.
const HabitSummary *HabitListModel::at(int row) const
{
    if (!m_snap || row < 0 || row >= m_snap->rows.size())
        return nullptr;
    return &m_snap->rows[row];
}

int HabitListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so a valid parent has no children.
    return parent.isValid() || !m_snap ? 0 : int(m_snap->rows.size());
}

QVariant HabitListModel::data(const QModelIndex &index, int role) const
{
    const HabitSummary *h = at(index.row());
    if (!h)
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return h->habit.name;
    return {};
}

// Fixed parts are placed from both edges and the title takes what is left. For an item 400 wide
// starting at 0, the tick covers 12 to 45, the delete button 360 to 391 and the streak 298 to 355,
// so the title starts at 57 and is 298 - 8 - 57 = 233 wide. In a very narrow item its width stops
// at 0.
HabitCardGeometry HabitCardDelegate::geometry(const QRect &itemRect) const
{
    HabitCardGeometry g;
    g.card = itemRect.adjusted(0, 0, 0, -kGap);
    const QRect in = g.card.adjusted(12, 10, -8, -10);
    g.tick = QRect(in.left(), g.card.center().y() - 17, 34, 34);
    g.remove = QRect(in.right() - 31, g.card.center().y() - 16, 32, 32);
    g.streak = QRect(g.remove.left() - 62, g.card.center().y() - 14, 58, 28);
    const int left = g.tick.right() + 12;
    g.title = QRect(left, in.top(), qMax(0, g.streak.left() - 8 - left), 24);
    const int cellsTop = g.title.bottom() + 8;
    // Each step is 14 + 4 = 18, so with the first cell at 57 the next ones start at 75 and 93.
    for (int i = 0; i < m_cells; ++i)
        g.cells << QRect(left + i * (kCell + kCellGap), cellsTop, kCell, kCell);
    return g;
}

QSize HabitCardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // The gap belongs to the item's height; geometry takes it off the bottom again, which leaves
    // the space between cards.
    return {option.rect.width(), kCardHeight + kGap};
}

// The key has to hold everything that affects the picture, or a kept picture would be drawn for
// changed data. A streak of 3, done today, with 14 cells begins "3 1 14 ", followed by the
// schedule label, one digit per strip day and the habit's row.
void HabitCardDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const HabitListModel *>(index.model());
    const HabitSummary *h = model ? model->at(index.row()) : nullptr;
    if (!h)
        return;
    // A card is painted again only when what it shows changed: the rest come from their pictures.
    QString key =
        QStringLiteral("%1 %2 %3 %4 ").arg(h->streak).arg(int(h->doneToday)).arg(m_cells).arg(h->scheduleLabel);
    for (const bool done : h->strip)
        key += QLatin1Char(done ? '1' : '0');
    // The control character marks where the strip's digits end and the row's own text begins.
    key += QChar(0x1f) + rowPictureKey(h->habit.toRow());
    // When drawItem returns false the card is painted directly instead.
    if (m_kept.drawItem(*p, option, Vexo::bg, key, [&](QPainter &q, const QRect &r) { paintCard(&q, r, *h); }))
        return;
    paintCard(p, option.rect, *h);
}

void HabitCardDelegate::paintCard(QPainter *p, const QRect &rect, const HabitSummary &habit) const
{
    const HabitSummary *h = &habit;
    const HabitCardGeometry g = geometry(rect);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(QPen(h->doneToday ? withAlpha(Vexo::ok, 0.45) : withAlpha(Vexo::line, 0.7), 1));
    p->setBrush(Vexo::panel);
    p->drawRoundedRect(QRectF(g.card).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);

    drawGlyph(p, g.tick, h->doneToday ? QStringLiteral("check_circle") : QStringLiteral("radio_button_unchecked"),
              h->doneToday ? Vexo::ok : Vexo::faint, 26);

    // Name, schedule label and pencil on one line; the name gives way first.
    const QFont nameFont = vFont(13.5, QFont::DemiBold);
    const QFont smallFont = vFont(10);
    const QFontMetrics nm(nameFont), sm(smallFont);
    const int labelW = sm.horizontalAdvance(h->scheduleLabel);
    // The 30 leaves room for the 8 before the label, the 4 after it and the 16 of the pencil. With
    // a title 233 wide and a label of 60, the name gets at most 143 and is elided beyond that.
    const int nameW = qMax(0, qMin(nm.horizontalAdvance(h->habit.name) + 2, g.title.width() - labelW - 30));
    p->setFont(nameFont);
    p->setPen(Vexo::text);
    p->drawText(QRect(g.title.left(), g.title.top(), nameW, g.title.height()), Qt::AlignVCenter | Qt::AlignLeft,
                nm.elidedText(h->habit.name, Qt::ElideRight, nameW));
    p->setFont(smallFont);
    p->setPen(Vexo::faint);
    const QRect labelRect(g.title.left() + nameW + 8, g.title.top(), labelW, g.title.height());
    p->drawText(labelRect, Qt::AlignVCenter | Qt::AlignLeft, h->scheduleLabel);
    drawGlyph(p, QRect(labelRect.right() + 4, g.title.top(), 16, g.title.height()), QStringLiteral("edit"), Vexo::faint,
              13);

    // Lines up the newest days at the right. With 30 strip days and 14 cells the offset is 16, so
    // the cells show days 16 to 29. A shorter strip makes the offset negative, and value() then
    // returns false for the leading cells, which are drawn as not done.
    const int offset = int(h->strip.size()) - int(g.cells.size());
    for (int i = 0; i < g.cells.size(); ++i) {
        const bool today = i == g.cells.size() - 1;
        const bool done = h->strip.value(offset + i);
        p->setBrush(done ? withAlpha(Vexo::ok, today ? 1.0 : 0.75) : Vexo::bg2);
        p->setPen(today ? QPen(Vexo::purpleHi, 1.4) : QPen(Vexo::line, 1.0));
        p->drawRoundedRect(QRectF(g.cells[i]).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }

    const QColor flame = h->streak >= 1 ? kFlame : Vexo::faint;
    drawGlyph(p, QRect(g.streak.left(), g.streak.top(), 22, g.streak.height()), QStringLiteral("local_fire_department"),
              flame, 20);
    p->setFont(vFont(15, QFont::ExtraBold));
    p->setPen(flame);
    p->drawText(g.streak.adjusted(24, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, QString::number(h->streak));
    drawGlyph(p, g.remove, QStringLiteral("delete"), Vexo::muted, 18);
    p->restore();
}

// Acts on the release of a button and maps its position to the card's parts in turn. Returning
// false leaves the event to the view; a habit without an id is left alone because the signals need
// one.
bool HabitCardDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                    const QModelIndex &index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto *m = qobject_cast<const HabitListModel *>(model);
    const HabitSummary *h = m ? m->at(index.row()) : nullptr;
    if (!h || !h->habit.id)
        return false;
    const QPoint pos = static_cast<QMouseEvent *>(event)->position().toPoint();
    const HabitCardGeometry g = geometry(option.rect);
    const qint64 id = *h->habit.id;
    if (g.tick.contains(pos)) {
        Q_EMIT tickToday(id);
        return true;
    }
    if (g.remove.contains(pos)) {
        Q_EMIT removeHabit(id);
        return true;
    }
    // Each cell's hit area grows by 2 on every side, which splits the gap of 4 between neighbours:
    // clicks between two cells still land on one, and the areas do not overlap.
    for (int i = 0; i < g.cells.size(); ++i)
        if (g.cells[i].adjusted(-2, -2, 2, 2).contains(pos)) {
            // The last cell is 0 days back. Of 14 cells, cell 11 is 2 days back.
            const int back = int(g.cells.size()) - 1 - i;
            Q_EMIT toggleDay(id, habitDayKey(m->snapshot()->today.addDays(-back)));
            return true;
        }
    if (g.title.contains(pos)) {
        Q_EMIT editHabit(id);
        return true;
    }
    return false;
}

bool HabitCardDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                  const QModelIndex &index)
{
    const auto *m = qobject_cast<const HabitListModel *>(index.model());
    if (!m || !m->snapshot())
        return false;
    const HabitCardGeometry g = geometry(option.rect);
    // Tooltips use the cells' drawn bounds, without the margin that clicks get.
    for (int i = 0; i < g.cells.size(); ++i)
        if (g.cells[i].contains(event->pos())) {
            const QDate day = m->snapshot()->today.addDays(-(int(g.cells.size()) - 1 - i));
            QToolTip::showText(event->globalPos(), QLocale().toString(day, QStringLiteral("ddd d MMM")), view);
            return true;
        }
    if (g.remove.contains(event->pos())) {
        QToolTip::showText(event->globalPos(), QStringLiteral("Delete habit"), view);
        return true;
    }
    // Hides a tip left from another part of the card. Returning true marks the event as handled
    // although no tip is shown.
    QToolTip::hideText();
    return true;
}

// The view is given as parent to both objects because setModel and setItemDelegate do not take
// ownership.
HabitListView::HabitListView(QWidget *parent)
    : PaintedList(parent, Pointer::own), m_model(new HabitListModel(this)), m_delegate(new HabitCardDelegate(this))
{
    setModel(m_model);
    setItemDelegate(m_delegate);
}

// Finds the centre of one card part, chosen by `part`, in viewport coordinates at the current
// scroll position.
QPoint HabitListView::centreOf(int row, const std::function<QRect(const HabitCardGeometry &)> &part) const
{
    return part(m_delegate->geometry(visualRect(m_model->index(row)))).center();
}

} // namespace vexo

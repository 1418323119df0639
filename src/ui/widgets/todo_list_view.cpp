/*
 * Shows a to-do model as a painted list and turns mouse input into ticks, taps and reorderings.
 * The model's `completing` hash, to-do id to progress, is the state that ties it together: a tick
 * inserts an entry, its animation updates it on each frame, and the delegate reads it through
 * `lookOf` for a row's height and picture. The entry outlives the animation, so the row stays
 * folded while the save runs; a model reset or a failed default save removes it. Dragging is a
 * small state machine across press, move and release, in which `m_dropRow` at 0 or above means a
 * drag is under way.
 */
#include "ui/widgets/todo_list_view.h"

#include "core/app_db.h"
#include "core/clock.h"
#include "core/ops/todo_ops.h"
#include "services/error_log.h"
#include "ui/kit/icons.h"
#include "ui/kit/kept_pictures.h"
#include "ui/kit/theme.h"
#include "ui/widgets/show_snack.h"
#include "ui/widgets/todo_tile.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QVariantAnimation>

namespace vexo {

namespace {

// Fixed heights of the rows that are not open to-dos; an open row's height is computed from its
// title and the view's width.
constexpr int kGapRow = 12;
constexpr int kCaptionRow = 22;
constexpr int kDoneRow = 28;

// Height, painting and hit testing all build their look here, so they agree on the fold at a given
// moment. A to-do without an id has no key in `completing` and so never shows a celebration.
TodoRowLook lookOf(const TodoListModel &m, const Todo &t, const QColor &accent)
{
    TodoRowLook look{t, accent, m.tagRules().tag(t), m.tagRules().color(t)};
    if (t.id) {
        auto it = m.completing.constFind(*t.id);
        if (it != m.completing.cend()) {
            look.completing = true;
            look.v = it.value();
        }
    }
    return look;
}

// All that an open row's picture shows besides its size: the stored to-do, the colours, the tag
// and the due words (which follow the clock).
QString rowKey(const TodoRowLook &look)
{
    // The 0x1f separators keep neighbouring fields apart: without them tag "1" before colour 23
    // and tag "12" before colour 3 would both give "123". Anything new that an open row paints has
    // to join this key, or a stale picture would be drawn.
    QString key = rowPictureKey(look.todo.toRow());
    key += QString::number(look.accent.rgba()) + QChar(0x1f) + look.tag + QChar(0x1f) +
           QString::number(look.tagColor.rgba());
    // The due words don't say whether the row is late, yet lateness changes their colour and
    // weight, so it goes into the key as well.
    if (look.todo.dueAt)
        key += QChar(0x1f) + todoRow::dueLabel(*look.todo.dueAt, Clock::current()) +
               (look.todo.overdue() ? QStringLiteral(" late") : QString());
    return key;
}

class TodoRowDelegate : public QStyledItemDelegate {
public:
    explicit TodoRowDelegate(TodoListView *view) : QStyledItemDelegate(view), m_view(view) {}

    // Relies on the view being laid out again when the width changes, because an open row's
    // wrapped height depends on it. A row without a to-do gets height 0.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        // Rows take the viewport's width (a list lays them out that wide), so they ask for no
        // width of their own and a scroll bar that comes and goes cuts nothing off.
        const int w = m_view->viewport()->width();
        const TodoListModel &m = *m_view->todoModel();
        switch (m.item(index.row()).kind) {
        case TodoListModel::Gap:
            return {1, kGapRow};
        case TodoListModel::Caption:
            return {1, kCaptionRow};
        case TodoListModel::Done:
            return {1, kDoneRow};
        case TodoListModel::Open:
            break;
        }
        const Todo *t = m.openAt(index.row());
        return {1, t ? lookOf(m, *t, m_view->accent()).height(w) : 0};
    }

    void paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &index) const override
    {
        const TodoListModel &m = *m_view->todoModel();
        const TodoListModel::Item item = m.item(index.row());
        const QRect r = opt.rect;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        switch (item.kind) {
        case TodoListModel::Gap:
            break;
        case TodoListModel::Caption: {
            QFont f = vFont(10, QFont::Bold);
            f.setLetterSpacing(QFont::AbsoluteSpacing, 1.4);
            p->setFont(f);
            p->setPen(Vexo::faint);
            p->drawText(r.adjusted(2, 0, 0, -4), Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("RECENTLY DONE"));
            break;
        }
        case TodoListModel::Done: {
            // A quiet row: tick, the title struck through, the completion day.
            const Todo &t = item.todo;
            const QRect icon(r.left() + 2, r.center().y() - 8, 16, 16);
            p->setPen(Vexo::ok);
            p->setFont(iconFont(16));
            p->drawText(icon.adjusted(-1, -1, 1, 1), Qt::AlignCenter, glyphText(QStringLiteral("check_circle")));
            const QString day = t.completedAt ? t.completedAt->toString(QStringLiteral("d MMM")) : QString();
            const QFont df = vFont(11);
            // The day's width includes 8 px of space before its text, and a to-do without a
            // completion time gives it no room at all. In a row from x 0 to 399 with a 40 px day,
            // dayW is 48, the title runs from 27 to 346 and the day's text starts at 357.
            const int dayW = day.isEmpty() ? 0 : QFontMetrics(df).horizontalAdvance(day) + 8;
            p->setFont(df);
            p->setPen(Vexo::faint);
            p->drawText(QRect(r.right() - dayW - 2, r.top(), dayW, r.height()), Qt::AlignRight | Qt::AlignVCenter, day);
            QFont f = vFont(12.5);
            f.setStrikeOut(true);
            p->setFont(f);
            p->setPen(Vexo::muted);
            const QRect tr(icon.right() + 10, r.top(), std::max(0, r.right() - dayW - icon.right() - 14), r.height());
            p->drawText(tr, Qt::AlignVCenter | Qt::AlignLeft,
                        QFontMetrics(f).elidedText(t.title, Qt::ElideRight, tr.width()));
            break;
        }
        case TodoListModel::Open: {
            const TodoRowLook look = lookOf(m, item.todo, m_view->accent());
            // The look paints from the origin, so the painter is moved to the row's corner first.
            // The same lambda fills a kept picture or draws straight onto `p`; in the second case
            // the outer save and restore undo the move.
            auto paintRow = [&look](QPainter &q, const QRect &box) {
                q.translate(box.topLeft());
                look.paint(q, box.size());
            };
            // Every reload repaints the rows on screen; a row that did not change is copied from
            // its kept picture. A celebrating row changes with every frame and is painted.
            if (look.completing || !m_kept.drawItem(*p, opt, Qt::transparent, rowKey(look), paintRow))
                paintRow(*p, r);
            break;
        }
        }
        p->restore();
    }

private:
    TodoListView *m_view;
    // Mutable because `paint` is const but fills the store of pictures.
    mutable KeptPictures m_kept;
};

} // namespace

TodoListView::TodoListView(TodoListModel *model, QWidget *parent) : PaintedList(parent), m_model(model)
{
    setObjectName(QStringLiteral("todoList"));
    setUniformItemSizes(false);
    // Heights follow the width (a title wraps to two lines), so any resize lays the rows out again.
    setResizeMode(QListView::Adjust);
    setWordWrap(true);
    setModel(model);
    setItemDelegate(new TodoRowDelegate(this));
    // A reload that no longer lists a celebrating row ends its celebration unsaved, as a tile
    // that goes away would; rows whose celebration ended start afresh.
    connect(model, &QAbstractItemModel::modelReset, this, &TodoListView::dropAnimations);
    connect(model, &QAbstractItemModel::modelReset, this, [this] { ++m_resets; });
    onTheme(viewport(), [this] { viewport()->update(); });
}

TodoListView::~TodoListView()
{
    // A row that goes away mid-celebration never reports completion.
    for (QVariantAnimation *a : std::as_const(m_running)) {
        a->blockSignals(true);
        a->stop();
    }
}

// A repaint is enough: the accent has no effect on row heights, and it is part of the picture key,
// so pictures in the old colour are not reused. An invalid colour brings back the default.
void TodoListView::setAccent(const QColor &accent)
{
    m_accent = accent;
    viewport()->update();
}

QColor TodoListView::accent() const { return m_accent.isValid() ? m_accent : Vexo::purpleHi; }

// Uses the row's current, possibly folded, rectangle, so the circle is found where it is painted.
// Rows without an open to-do give a null rectangle.
QRect TodoListView::checkRect(int row) const
{
    const Todo *t = m_model->openAt(row);
    if (!t)
        return {};
    const QRect r = visualRect(m_model->index(row));
    return lookOf(*m_model, *t, accent()).checkRect(r.size()).translated(r.topLeft());
}

// Three outcomes: a row shown as done is reopened, a row already celebrating or without an id is
// left alone, and any other row starts its celebration. Nothing is saved until the animation
// finishes.
void TodoListView::tick(int row)
{
    const Todo *t = m_model->openAt(row);
    if (!t)
        return;
    // Copied because the handlers below run long after this call, when the row `t` points at may
    // have been replaced.
    const Todo todo = *t;
    const bool completing = todo.id && m_model->completing.contains(*todo.id);
    if (todo.completedAt && !completing) {
        if (onUndo)
            onUndo(todo);
        else
            runLogged(saveReopened(todo));
        return;
    }
    // A second animation for the same id would overwrite the first in `m_running` and report the
    // completion twice.
    if (completing || !todo.id)
        return;
    const qint64 id = *todo.id;
    m_model->completing.insert(id, 0.0);
    auto *anim = new QVariantAnimation(this);
    anim->setStartValue(0.0);
    anim->setEndValue(1.0);
    anim->setDuration(todoRow::kDurationMs);
    m_running.insert(id, anim);
    // Laying out asks every row for its height, so it is requested only when the fold has moved.
    // `collapseAt` stays 0 up to v = 0.70, so the first 665 of the 950 ms only repaint.
    connect(anim, &QVariantAnimation::valueChanged, this, [this, id](const QVariant &v) {
        const double before = todoRow::collapseAt(m_model->completing.value(id));
        m_model->completing.insert(id, v.toDouble());
        if (todoRow::collapseAt(v.toDouble()) != before)
            scheduleDelayedItemsLayout(); // the row folds away
        viewport()->update();
    });
    // Progress stays at 1.0, which keeps the row at height 0 during the save. The animation leaves
    // `m_running` before the save starts, so a reset caused by the save sees an ended celebration
    // and drops the entry. When `onComplete` is set, a failure must lead to a reset or the removal
    // of the entry, or the row stays folded.
    connect(anim, &QVariantAnimation::finished, this, [this, id, todo] {
        m_model->completing.insert(id, 1.0);
        finishCelebration(id);
        if (onComplete)
            runLogged(onComplete(todo));
        else
            runLogged(saveCompleted(todo));
    });
    anim->start();
    viewport()->update();
}

// The to-do is taken by value so that it lives in the coroutine across the wait. The view may be
// destroyed meanwhile, so members are touched only after `self` is checked. On success the folded
// row is left for the next reset.
QCoro::Task<> TodoListView::saveCompleted(Todo todo)
{
    QPointer<TodoListView> self(this);
    Todo done = todo;
    done.complete();
    try {
        co_await ops::saveTodo(AppDb::instance(), done, todo);
    } catch (const std::exception &e) {
        // The row unfolds again: nothing was stored.
        if (self && todo.id) {
            m_model->completing.remove(*todo.id);
            scheduleDelayedItemsLayout();
            viewport()->update();
        }
        if (self)
            failed(QStringLiteral("Couldn't complete the to-do"), e);
    }
}

// `loaded` keeps the to-do as it was before the completion time is cleared, and the save gets
// both. Success changes nothing on screen here; the row changes with the next reload.
QCoro::Task<> TodoListView::saveReopened(Todo todo)
{
    QPointer<TodoListView> self(this);
    const Todo loaded = todo;
    todo.completedAt.reset();
    try {
        co_await ops::saveTodo(AppDb::instance(), todo, loaded);
    } catch (const std::exception &e) {
        if (self)
            failed(QStringLiteral("Couldn't reopen the to-do"), e);
    }
}

QCoro::Task<> TodoListView::saveMoved(int from, int to)
{
    // Shown at once; the caller's reload brings the stored order.
    m_model->moveOpen(from, to);
    // Read after the move, so only a later reset counts. If a move from 2 to 5 fails with the
    // count unchanged, 5 goes back to 2; after a reset those indexes could name other to-dos.
    const quint64 resets = m_resets;
    QPointer<TodoListView> self(this);
    try {
        QList<Todo> order = m_model->open();
        co_await ops::reorderTodos(AppDb::instance(), order);
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        // Back where it was, unless a reload has shown the stored order meanwhile.
        if (m_resets == resets)
            m_model->moveOpen(to, from);
        failed(QStringLiteral("Couldn't save the new order"), e);
    }
}

// Both texts are filled in by one `arg` call, so a "%1" inside the error message is not taken for
// a placeholder.
void TodoListView::failed(const QString &what, const std::exception &e)
{
    showSnack(this, QStringLiteral("%1: %2").arg(what, QString::fromUtf8(e.what())), 4000);
}

// Runs inside the animation's own `finished` signal, so the animation is deleted later rather than
// under its emitter. The `completing` entry is left in place on purpose.
void TodoListView::finishCelebration(qint64 id)
{
    if (QVariantAnimation *a = m_running.take(id))
        a->deleteLater();
    scheduleDelayedItemsLayout();
}

// With 3 running and still listed, 7 running but no longer listed, and 9 ended, a reset keeps 3
// playing, stops 7 without saving it and erases the entries of 7 and 9. Row 9, if it is listed
// again, then unfolds.
void TodoListView::dropAnimations()
{
    QSet<qint64> listed;
    for (const Todo &t : m_model->open())
        if (t.id)
            listed.insert(*t.id);
    for (auto it = m_model->completing.begin(); it != m_model->completing.end();) {
        const bool running = m_running.contains(it.key());
        if (running && listed.contains(it.key())) {
            ++it;
            continue;
        }
        if (running) {
            QVariantAnimation *a = m_running.take(it.key());
            a->blockSignals(true);
            a->stop();
            a->deleteLater();
        }
        it = m_model->completing.erase(it);
    }
}

// Gives a row among the loaded open ones. With five of them, a pointer over a done row gives 4,
// and so does empty space below the list. The inner `max` keeps the clamp's bounds in order when
// there are no open rows.
int TodoListView::dropRowAt(const QPoint &at) const
{
    const int last = m_model->loadedOpen() - 1;
    int row = indexAt(at).row();
    if (row < 0)
        row = at.y() < 0 ? 0 : last;
    return std::clamp(row, 0, std::max(0, last));
}

void TodoListView::mousePressEvent(QMouseEvent *e)
{
    const QPoint at = e->position().toPoint();
    m_pressRow = e->button() == Qt::LeftButton ? indexAt(at).row() : -1;
    m_pressPos = at;
    // The 6 px margin turns the 23 px circle into a 35 px target; the release uses the same
    // margin.
    m_pressOnCheck = m_pressRow >= 0 && checkRect(m_pressRow).adjusted(-6, -6, 6, 6).contains(at);
    m_dropRow = -1;
    QListView::mousePressEvent(e);
}

void TodoListView::mouseMoveEvent(QMouseEvent *e)
{
    const QPoint at = e->position().toPoint();
    // A drag needs a left press on a loaded open row outside its check circle, manual order and
    // enough travel. Travel is summed over both axes: with a start distance of 10, 6 px across and
    // 4 down begin it.
    if (m_dropRow < 0 && m_pressRow >= 0 && !m_pressOnCheck && (e->buttons() & Qt::LeftButton) && draggable() &&
        m_pressRow < m_model->loadedOpen() &&
        (at - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        m_dropRow = m_pressRow;
        viewport()->setCursor(Qt::ClosedHandCursor);
    }
    // While dragging, moves are kept from QListView, so it does not act on them as well.
    if (m_dropRow >= 0) {
        m_dropRow = dropRowAt(at);
        viewport()->update();
        return;
    }
    QListView::mouseMoveEvent(e);
}

void TodoListView::mouseReleaseEvent(QMouseEvent *e)
{
    const QPoint at = e->position().toPoint();
    if (m_dropRow >= 0) {
        const int from = m_pressRow, to = dropRowAt(at);
        // Cleared before the callback, so a repaint or reload it sets off finds no drag in
        // progress.
        m_pressRow = m_dropRow = -1;
        viewport()->unsetCursor();
        viewport()->update();
        if (from != to) {
            if (onMove)
                onMove(from, to);
            else
                runLogged(saveMoved(from, to));
        }
        return; // a drop is not a tap
    }
    const int row = indexAt(at).row();
    // A tap must end on the row it began on. A press on the circle that is released elsewhere in
    // the row does nothing, while one that began outside the circle counts as a tap wherever in
    // the row it ends.
    if (e->button() == Qt::LeftButton && row >= 0 && row == m_pressRow && row < m_model->loadedOpen()) {
        const bool onCheck = checkRect(row).adjusted(-6, -6, 6, 6).contains(at);
        if (m_pressOnCheck && onCheck)
            tick(row);
        else if (!m_pressOnCheck && onTap)
            onTap(*m_model->openAt(row));
    }
    m_pressRow = -1;
    QListView::mouseReleaseEvent(e);
}

void TodoListView::paintEvent(QPaintEvent *e)
{
    QListView::paintEvent(e);
    // Opened after the base class has painted, so the message and the drop line lie on top of the
    // rows.
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    if (m_model->rowCount() == 0) {
        p.setFont(vFont(13));
        p.setPen(Vexo::faint);
        p.drawText(viewport()->rect(), Qt::AlignCenter, QStringLiteral("Nothing here yet."));
        return;
    }
    if (m_dropRow < 0)
        return;
    // Where the row will land: a line over the row it replaces.
    const QRect r = visualRect(m_model->index(m_dropRow));
    p.setPen(QPen(Vexo::purpleHi, 2));
    // Moving down, the rows between shift up and the dragged one lands below the target; moving
    // up, it lands above. So dragging 1 to 4 marks the bottom of row 4, in the gap under its box,
    // and 4 to 1 marks the top of row 1.
    const int y = m_dropRow > m_pressRow ? r.bottom() - 3 : r.top() + 1;
    p.drawLine(r.left() + 4, y, r.right() - 4, y);
}

} // namespace vexo

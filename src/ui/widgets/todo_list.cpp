/*
 * Shows to-dos as a column of tiles and writes the user's changes to the database. The constructor
 * and setTodos store the list and call rebuild, which refreshes the tiles in place when the rows
 * are the same and otherwise places them anew, reusing tiles by to-do id. Completing, undoing and
 * dropping save through AppDb, and the caller's next setTodos brings the stored result back. A
 * drag runs through eventFilter from press to release, with m_dragTile set while it lasts and a
 * placeholder holding the tile's place in the layout.
 */
#include "ui/widgets/todo_list.h"

#include "core/app_db.h"
#include "ui/editors/todo_dialog.h"
#include "ui/editors/vexo_modal.h"
#include "ui/theme.h"
#include "ui/widgets/todo_tile.h"
#include "ui/widgets/vexo_widgets.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vexo {

namespace {
// Takes the list by value: the copy lives in the coroutine while the write runs, even if m_todos
// is replaced meanwhile.
QCoro::Task<> saveOrder(QList<Todo> todos) { co_await AppDb::instance().reorderTodos(todos); }
// A task that is already done, for a callback that must return one but has nothing to save.
QCoro::Task<> nothing() { co_return; }
} // namespace

TodoList::TodoList(QString sort, QList<Todo> todos, TodoListOptions options, QWidget *parent)
    : QWidget(parent), m_sort(std::move(sort)), m_todos(std::move(todos)), m_opt(std::move(options))
{
    setObjectName(QStringLiteral("todoList"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea;
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_column = new QWidget;
    auto *col = new QVBoxLayout(m_column);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // Holds the rows and nothing else, so a position in this layout is also an index into m_todos;
    // the footer and the stretch belong to the outer column layout.
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(0);
    col->addLayout(m_rows);
    m_footerBox = new QWidget;
    m_footerBox->setObjectName(QStringLiteral("todo-footer"));
    auto *foot = new QVBoxLayout(m_footerBox);
    foot->setContentsMargins(0, 0, 0, 0);
    foot->setSpacing(6);
    // Adding a footer view to this layout makes it a child of m_footerBox, which then deletes it.
    for (QWidget *w : m_opt.footer)
        foot->addWidget(w, 0, Qt::AlignLeft);
    col->addWidget(m_footerBox);
    // The column is stretched to the height of the scroll area; this takes up the spare space and
    // keeps a short list at the top.
    col->addStretch(1);
    m_scroll->setWidget(m_column);
    outer->addWidget(m_scroll);

    m_empty = new QLabel(QStringLiteral("Nothing here yet."), this);
    m_empty->setObjectName(QStringLiteral("todoEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setFont(vFont(13));
    onTheme(m_empty, [this] { m_empty->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(Vexo::faint))); });
    outer->addWidget(m_empty);
    // Comes last because rebuild shows or hides the empty label, the scroll area and the footer,
    // which must all exist.
    rebuild();
}

QColor TodoList::accent() const { return m_opt.accent.isValid() ? m_opt.accent : Vexo::purpleHi; }

// A known build's tag wins over the project's name and does not depend on showTags. A build
// without an entry in buildTags falls through to the project.
QString TodoList::tagFor(const Todo &t) const
{
    if (t.buildId && m_opt.buildTags.contains(*t.buildId))
        return m_opt.buildTags.value(*t.buildId);
    if (m_opt.showTags && t.projectId && m_opt.projects.contains(*t.projectId))
        return m_opt.projects.value(*t.projectId).name;
    return {};
}

// Makes the same tests in the same order as tagFor, so that the colour belongs to the text shown;
// change the two together.
QColor TodoList::tagColorFor(const Todo &t) const
{
    if (t.buildId && m_opt.buildTags.contains(*t.buildId))
        return Vexo::warn;
    if (m_opt.showTags && t.projectId && m_opt.projects.contains(*t.projectId))
        return QColor::fromRgba(m_opt.projects.value(*t.projectId).color());
    return Vexo::purpleHi;
}

void TodoList::setTodos(QString sort, QList<Todo> todos)
{
    // The drag is undone first: m_dragFrom is an index into the old list, and rebuild expects the
    // tiles, not the placeholder, in the layout.
    if (m_dragTile)
        finishDrag(false);
    m_sort = std::move(sort);
    m_todos = std::move(todos);
    rebuild();
}

// During a drag the placeholder fails the cast and the dragged tile is out of the layout, so
// neither is listed.
QList<TodoTile *> TodoList::tiles() const
{
    QList<TodoTile *> out;
    for (int i = 0; i < m_rows->count(); ++i)
        if (auto *t = qobject_cast<TodoTile *>(m_rows->itemAt(i)->widget()))
            out << t;
    return out;
}

// The new tile has no parent yet; rebuild gives it one and places it.
TodoTile *TodoList::makeTile(const Todo &t)
{
    auto *tile = new TodoTile(t, accent(), tagFor(t), tagColorFor(t));
    // Lets eventFilter see the tile's mouse events before the tile does.
    tile->installEventFilter(this);
    QPointer<TodoTile> guard(tile);
    // The callbacks read the tile's current to-do, so a reload that changed it is honoured.
    tile->onComplete = [guard]() -> QCoro::Task<> {
        if (!guard)
            return nothing();
        // Only a copy is completed and saved; the tile itself changes when a reload passes the
        // to-do back through setTodo.
        Todo todo = guard->todo();
        todo.complete();
        return dropResult(AppDb::instance().saveTodo(todo));
    };
    tile->onUndo = [guard] {
        if (!guard)
            return;
        Todo todo = guard->todo();
        todo.completedAt.reset();
        runLogged(AppDb::instance().saveTodo(todo));
    };
    tile->onTap = [this, guard] {
        if (guard)
            runLogged(showTodoDialog(this, guard->todo()));
    };
    return tile;
}

namespace {
// Whether a row shows anything different for `b` than for `a`.
bool sameShown(const Todo &a, const Todo &b)
{
    return a.id == b.id && a.title == b.title && a.projectId == b.projectId && a.boardCol == b.boardCol &&
           a.priority == b.priority && a.dueAt == b.dueAt && a.completedAt == b.completedAt && a.buildId == b.buildId &&
           a.recur == b.recur && a.sortOrder == b.sortOrder && a.onDashboard == b.onDashboard;
}
} // namespace

bool TodoList::updateInPlace()
{
    // A reload that keeps the same rows in the same order (the usual case after one write) only
    // refreshes the rows that changed: re-placing thousands of rows would lay them all out anew.
    if (m_todos.isEmpty() || m_rows->count() != m_todos.size())
        return false;
    // All rows are checked before any is touched, so a false answer leaves each tile as it was for
    // rebuild to place.
    QList<TodoTile *> shown;
    shown.reserve(m_todos.size());
    for (int i = 0; i < m_todos.size(); ++i) {
        auto *tile = qobject_cast<TodoTile *>(m_rows->itemAt(i)->widget());
        if (!tile || !m_todos[i].id || tile->todo().id != m_todos[i].id)
            return false;
        shown << tile;
    }
    for (int i = 0; i < m_todos.size(); ++i) {
        const Todo &t = m_todos[i];
        TodoTile *tile = shown[i];
        const QString tag = tagFor(t);
        // The tag is compared on its own because its text comes from the options, not from the
        // to-do's fields.
        if (!sameShown(tile->todo(), t) || tile->tag() != tag)
            tile->setTodo(t, tag, tagColorFor(t));
        if (tile->accent() != accent())
            tile->setAccent(accent());
    }
    return true;
}

// After an update in place the visibility settings below can be skipped: the list was not empty
// before and is not now. An empty list never takes that path.
void TodoList::rebuild()
{
    if (updateInPlace())
        return;
    // Becomes the new m_tiles; a tile whose id is missing here at the end is no longer wanted.
    QHash<qint64, QPointer<TodoTile>> keep;
    for (int i = m_rows->count() - 1; i >= 0; --i)
        m_rows->takeAt(i); // widgets stay; they are re-placed or deleted below
    for (const Todo &t : m_todos) {
        TodoTile *tile = nullptr;
        if (t.id) {
            auto it = m_tiles.find(*t.id);
            // The guarded pointer is null if the tile has been deleted since, and a new one is
            // then made.
            if (it != m_tiles.end() && it.value()) {
                tile = it.value();
                tile->setTodo(t, tagFor(t), tagColorFor(t));
                tile->setAccent(accent());
            }
        }
        if (!tile)
            tile = makeTile(t);
        if (t.id)
            keep.insert(*t.id, tile);
        tile->setParent(m_column);
        m_rows->addWidget(tile);
        // A widget added to a parent that is already on screen stays hidden until it is shown.
        tile->show();
    }
    // deleteLater waits for the event loop, so a tile whose own callback led to this reload is not
    // destroyed while its code still runs.
    for (auto it = m_tiles.begin(); it != m_tiles.end(); ++it)
        if (it.value() && !keep.contains(it.key()))
            it.value()->deleteLater();
    // Rows without an id are never reused.
    for (TodoTile *t : m_column->findChildren<TodoTile *>(Qt::FindDirectChildrenOnly))
        if (!t->todo().id && m_rows->indexOf(t) < 0)
            t->deleteLater();
    m_tiles = keep;
    // With a footer but no rows the scroll area stays visible, since the footer lies inside it.
    const bool empty = m_todos.isEmpty() && m_opt.footer.isEmpty();
    m_empty->setVisible(empty);
    m_scroll->setVisible(!empty);
    m_footerBox->setVisible(!m_opt.footer.isEmpty());
}

// Indexes out of range or equal save nothing. Moving 0 to 2 turns A, B, C, D into B, C, A, D. Only
// a copy is reordered, so the rows on show wait for the reload; nothing of the list is used after
// the await.
QCoro::Task<> TodoList::reorder(int from, int to)
{
    if (from < 0 || from >= m_todos.size() || to < 0 || to >= m_todos.size() || from == to)
        co_return;
    QList<Todo> copy = m_todos;
    copy.move(from, to);
    co_await saveOrder(copy);
}

// Counts the tiles whose middle lies above y. With rows 40 high and the first of four being
// dragged, the others have their middles at 59, 99 and 139, so a y of 75 gives place 1.
int TodoList::dropIndexAt(int y) const
{
    int index = 0;
    for (TodoTile *t : tiles()) {
        if (t == m_dragTile)
            continue;
        if (t->geometry().center().y() < y)
            ++index;
    }
    return index;
}

bool TodoList::eventFilter(QObject *watched, QEvent *event)
{
    auto *tile = qobject_cast<TodoTile *>(watched);
    if (!tile)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(event);
        // A press on the check box never starts a drag. Other presses are only noted and still
        // reach the tile, so a plain click works as usual.
        if (e->button() == Qt::LeftButton && !tile->checkRect().contains(e->position().toPoint())) {
            m_pressTile = tile;
            // Kept in the column's coordinates, because a position within the tile would shift as
            // the tile moves with the pointer.
            m_pressPos = tile->mapTo(m_column, e->position().toPoint());
        } else {
            m_pressTile = nullptr;
        }
        break;
    }
    case QEvent::MouseMove: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (!draggable() || !m_pressTile || !(e->buttons() & Qt::LeftButton))
            break;
        const QPoint at = tile->mapTo(m_column, e->position().toPoint());
        if (!m_dragTile) {
            // Until the pointer has gone the platform's drag distance, the press can still be a
            // click.
            if ((at - m_pressPos).manhattanLength() < QApplication::startDragDistance())
                break;
            m_dragTile = m_pressTile;
            // Read before the tile leaves the layout, after which it would have no index.
            m_dragFrom = m_rows->indexOf(m_dragTile);
            // Keeps the tile under the pointer at the point where it was grabbed: pressed at 90 on
            // a tile whose top is at 80, the offset is 10, and a pointer at 130 puts the top at
            // 120.
            m_grabOffset = m_pressPos.y() - m_dragTile->y();
            // As high as the tile it stands for, so the other rows keep their places when the drag
            // starts.
            m_placeholder = new QWidget(m_column);
            m_placeholder->setObjectName(QStringLiteral("todoDropSlot"));
            m_placeholder->setFixedHeight(m_dragTile->height());
            m_rows->removeWidget(m_dragTile);
            m_rows->insertWidget(m_dragFrom, m_placeholder);
            m_dragTile->raise();
        }
        // std::clamp needs an upper bound no lower than its lower one, hence the floor of 0.
        const int maxY = std::max(0, m_column->height() - m_dragTile->height());
        m_dragTile->move(0, std::clamp(at.y() - m_grabOffset, 0, maxY));
        const int slot = std::min(dropIndexAt(m_dragTile->geometry().center().y()), int(m_todos.size()) - 1);
        // Rearranges the layout only when the slot changes. The slot counts tiles alone, so the
        // placeholder is taken out before it is inserted at that index.
        if (m_rows->indexOf(m_placeholder) != slot) {
            m_rows->removeWidget(m_placeholder);
            m_rows->insertWidget(slot, m_placeholder);
        }
        return true;
    }
    case QEvent::MouseButtonRelease:
        m_pressTile = nullptr;
        if (m_dragTile) {
            finishDrag(true);
            // The tile does not get the release that ends a drag, so it cannot take it for a
            // click.
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// Ends the drag: with drop the tile goes to the placeholder's position and a changed order is
// saved, without it the tile returns to where it started.
void TodoList::finishDrag(bool drop)
{
    if (!m_dragTile)
        return;
    // The placeholder's position is the drop position and must be read before it is removed.
    const int to = m_rows->indexOf(m_placeholder);
    m_rows->removeWidget(m_placeholder);
    delete m_placeholder;
    m_placeholder = nullptr;
    TodoTile *tile = m_dragTile;
    // The drag state is cleared before the tile is placed and the order saved, so the list already
    // counts as idle by then.
    m_dragTile = nullptr;
    const int from = m_dragFrom;
    m_dragFrom = -1;
    // Shown at its new place until the caller's reload brings the stored order.
    m_rows->insertWidget(drop ? to : from, tile);
    if (drop && to != from && to >= 0) {
        // Keeps m_todos in step with the layout, so a reload that brings the same order can update
        // the rows in place.
        m_todos.move(from, to);
        runLogged(saveOrder(m_todos));
    }
}

} // namespace vexo

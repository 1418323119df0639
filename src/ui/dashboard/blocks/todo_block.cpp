#include "ui/dashboard/blocks/todo_block.h"

#include "core/app_db.h"
#include "core/iso_time.h"
#include "core/money.h"
#include "core/ops/dashboard_ops.h"
#include "core/settings/dashboard_settings.h"
#include "services/error_log.h"
#include "services/focus_service.h"
#include "services/game_launch.h"
#include "ui/dashboard/blocks/block_parts.h"
#include "ui/dashboard/blocks/click_list.h"
#include "ui/dashboard/dash_links.h"
#include "ui/dashboard/dash_rules.h"
#include "ui/icons.h"
#include "ui/kit/view_kit.h"
#include "ui/reminders/reminder_tile.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/money_text.h"
#include "ui/widgets/vexo_widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace vexo {

using namespace kit;
using namespace dashblocks;

void TodoListModel::setLists(QList<Todo> open, qint64 total, QList<Todo> done, bool withDone,
                             QHash<qint64, Project> projects)
{
    beginResetModel();
    m_open = std::move(open);
    m_total = std::max<qint64>(total, m_open.size());
    m_fetching = false;
    m_done = std::move(done);
    m_withDone = withDone && !m_done.isEmpty();
    m_projects = std::move(projects);
    endResetModel();
}

void TodoListModel::appendOpen(const QList<Todo> &more)
{
    m_fetching = false;
    if (more.isEmpty()) {
        m_total = m_open.size(); // fewer than counted: the list ends here
        return;
    }
    const int at = int(m_open.size());
    // The gap row between open and done rows appears with the first open row.
    const int gap = m_withDone && at == 0 ? 1 : 0;
    beginInsertRows({}, at, at + int(more.size()) - 1 + gap);
    m_open += more;
    m_total = std::max<qint64>(m_total, m_open.size());
    endInsertRows();
}

void TodoListModel::moveOpen(int from, int to)
{
    if (from == to || from < 0 || to < 0 || from >= m_open.size() || to >= m_open.size())
        return;
    beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    m_open.move(from, to);
    endMoveRows();
}

bool TodoListModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && !m_fetching && onFetch && m_open.size() < m_total;
}

void TodoListModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    m_fetching = true;
    onFetch(int(m_open.size()));
}

int TodoListModel::rowCount(const QModelIndex &) const
{
    const int open = loadedOpen();
    if (!m_withDone)
        return open;
    return open + (open > 0 ? 1 : 0) + 1 + int(m_done.size());
}

TodoListModel::Item TodoListModel::item(int row) const
{
    if (row < m_open.size())
        return {Open, m_open[row]};
    row -= int(m_open.size());
    if (!m_open.isEmpty()) {
        if (row == 0)
            return {Gap, Todo()};
        --row;
    }
    if (row == 0)
        return {Caption, Todo()};
    return {Done, m_done.value(row - 1)};
}

QVariant TodoListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role == Qt::DisplayRole)
        return item(index.row()).todo.title;
    return {};
}

namespace {

class TodoDelegate : public QStyledItemDelegate {
public:
    explicit TodoDelegate(TodoListModel *model, QObject *parent) : QStyledItemDelegate(parent), m_model(model) {}

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return {200, 34}; }

    void paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &index) const override
    {
        const TodoListModel::Item item = m_model->item(index.row());
        const QRect r = opt.rect;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        if (item.kind == TodoListModel::Gap) {
            p->restore();
            return;
        }
        if (item.kind == TodoListModel::Caption) {
            QFont f = vFont(10, QFont::Bold);
            f.setLetterSpacing(QFont::AbsoluteSpacing, 1.4);
            p->setFont(f);
            p->setPen(Vexo::faint);
            p->drawText(r.adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("RECENTLY DONE"));
            p->restore();
            return;
        }
        const Todo &t = item.todo;
        const bool done = item.kind == TodoListModel::Done;
        const bool completing = t.id && m_model->completing.contains(*t.id);
        if (!done && (opt.state & QStyle::State_MouseOver)) {
            p->setPen(Qt::NoPen);
            p->setBrush(withAlphaF(Vexo::purple, 0.10));
            p->drawRoundedRect(QRectF(r).adjusted(0, 1, 0, -1), 8, 8);
        }
        const QRect circle(r.left() + 6, r.center().y() - 8, 16, 16);
        if (done || completing) {
            p->setPen(Vexo::ok);
            p->setFont(iconFont(16));
            p->drawText(circle.adjusted(-1, -1, 1, 1), Qt::AlignCenter, glyphText(QStringLiteral("check_circle")));
        } else {
            p->setPen(QPen(swatchColor(todoPriorityColor(t.priority)), 1.6));
            p->setBrush(Qt::NoBrush);
            p->drawEllipse(QRectF(circle).adjusted(1, 1, -1, -1));
        }
        int right = r.right() - 6;
        // Trailing: completion day for done rows; due time and project tag for open ones.
        auto trailing = [&](const QString &s, const QColor &c, const QFont &f, bool pill = false) {
            if (s.isEmpty())
                return;
            const int w = QFontMetrics(f).horizontalAdvance(s) + (pill ? 12 : 0);
            const QRect tr(right - w, r.top(), w, r.height());
            if (pill) {
                p->setPen(Qt::NoPen);
                p->setBrush(withAlphaF(c, 0.14));
                p->drawRoundedRect(QRectF(tr.left(), r.center().y() - 9, w, 18), 9, 9);
            }
            p->setPen(c);
            p->setFont(f);
            p->drawText(tr, Qt::AlignCenter, s);
            right -= w + 8;
        };
        if (done) {
            trailing(t.completedAt ? t.completedAt->toString(QStringLiteral("d MMM")) : QString(), Vexo::faint,
                     vFont(11));
        } else {
            if (t.projectId && m_model->projects().contains(*t.projectId)) {
                const Project &pr = m_model->projects()[*t.projectId];
                trailing(pr.name, argb(pr.colorValue), vFont(10.5, QFont::DemiBold), true);
            }
            if (t.dueAt) {
                const bool overdue = *t.dueAt < Clock::current();
                const bool sameDay = t.dueAt->date() == Clock::current().date();
                trailing(t.dueAt->toString(sameDay ? QStringLiteral("HH:mm") : QStringLiteral("d MMM")),
                         overdue ? Vexo::err : Vexo::muted, vFont(11, QFont::DemiBold));
            }
            if (t.recurring())
                trailing(glyphText(QStringLiteral("repeat_rounded")), Vexo::faint, iconFont(13));
        }
        QFont f = vFont(12.5);
        f.setStrikeOut(done || completing);
        p->setFont(f);
        p->setPen(done || completing ? Vexo::faint : Vexo::text);
        const QRect tr(circle.right() + 10, r.top(), qMax(0, right - circle.right() - 12), r.height());
        p->drawText(tr, Qt::AlignVCenter | Qt::AlignLeft,
                    QFontMetrics(f).elidedText(t.title, Qt::ElideRight, tr.width()));
        p->restore();
    }

private:
    TodoListModel *m_model;
};

} // namespace

TodoBlock::TodoBlock(QWidget *parent) : SnapshotBlock(parent)
{
    auto *col = blockColumn(this, 8);
    auto *head = new QHBoxLayout;
    head->setSpacing(6);
    m_count = text(QStringLiteral("0 open"), 12, VColor::muted, QFont::DemiBold);
    head->addWidget(m_count);
    head->addStretch();
    head->addWidget(new VIcon(QStringLiteral("sort_rounded"), 15, VColor::faint));
    m_sortBox = new QComboBox;
    m_sortBox->addItem(QStringLiteral("Manual"), QStringLiteral("manual"));
    m_sortBox->addItem(QStringLiteral("Priority"), QStringLiteral("priority"));
    m_sortBox->addItem(QStringLiteral("Due time"), QStringLiteral("due"));
    m_sortBox->setObjectName(QStringLiteral("todoSort"));
    m_sortBox->setFont(vFont(12));
    head->addWidget(m_sortBox);
    m_eye = new QToolButton;
    m_eye->setAutoRaise(true);
    m_eye->setIconSize(QSize(16, 16));
    m_eye->setCursor(Qt::PointingHandCursor);
    head->addWidget(m_eye);
    col->addLayout(head);

    auto *add = new QHBoxLayout;
    add->setSpacing(8);
    m_quickAdd = new QLineEdit;
    m_quickAdd->setObjectName(QStringLiteral("todoQuickAdd"));
    m_quickAdd->setPlaceholderText(QStringLiteral("Add a to-do and press Enter"));
    m_quickAdd->setFixedHeight(40);
    m_quickAdd->addAction(glyphIcon(QStringLiteral("add"), VColor::faint), QLineEdit::LeadingPosition);
    add->addWidget(m_quickAdd, 1);
    add->addWidget(button(QStringLiteral("+ time"), {}, ButtonKind::outlined, [this] { dashlinks::editTodo(this); }));
    col->addLayout(add);

    m_model = new TodoListModel(this);
    auto *list = new ClickList(this);
    list->setModel(m_model);
    list->setItemDelegate(new TodoDelegate(m_model, list));
    list->onClick = [this](const QModelIndex &i, const QPoint &pos) { onClicked(i, pos); };
    // In manual order the open rows can be dragged to a new place.
    list->canDrag = [this](int row) {
        return m_sort == QLatin1String("manual") && row >= 0 && row < m_model->loadedOpen();
    };
    list->onMove = [this](int from, int to) { moveTodo(from, to); };
    m_model->onFetch = [this](int offset) { runLogged(fetchPage(offset)); };
    m_list = list;
    m_allClear = centred(QStringLiteral("All clear! Add your next move above."));
    auto *stackHost = new QWidget;
    m_stack = new QStackedLayout(stackHost);
    m_stack->addWidget(m_list);
    m_stack->addWidget(m_allClear);
    col->addWidget(stackHost, 1);

    connect(m_quickAdd, &QLineEdit::returnPressed, this, &TodoBlock::quickAddTodo);
    connect(m_sortBox, &QComboBox::activated, this, [this](int i) {
        const QString v = m_sortBox->itemData(i).toString();
        m_sort = v.isEmpty() ? QStringLiteral("manual") : v;
        Q_EMIT sortChosen(m_sort);
    });
    connect(m_eye, &QToolButton::clicked, this, [this] {
        setShowDone(!m_showDone);
        Q_EMIT showDoneToggled(m_showDone);
    });
    setShowDone(true);
}

void TodoBlock::setSort(const QString &sort)
{
    m_sort = sort;
    const int i = m_sortBox->findData(sort);
    m_sortBox->setCurrentIndex(i < 0 ? 0 : i);
}

void TodoBlock::setShowDone(bool show)
{
    m_showDone = show;
    m_eye->setIcon(glyphIcon(show ? QStringLiteral("visibility_rounded") : QStringLiteral("visibility_off_rounded"),
                             show ? VColor::purpleHi : VColor::faint));
    m_eye->setToolTip(show ? QStringLiteral("Hide recently done") : QStringLiteral("Show recently done"));
    rebuildRows();
}

void TodoBlock::apply(const SnapshotPtr &s)
{
    m_s = s;
    m_model->completing.clear();
    rebuildRows();
}

void TodoBlock::rebuildRows()
{
    if (!m_s)
        return;
    ++m_listGeneration;
    m_count->setText(QString::number(m_s->openTodos) + QStringLiteral(" open"));
    const bool withDone = m_showDone && !m_s->recentDone.isEmpty();
    m_model->setLists(m_s->todos, m_s->openTodos, m_s->recentDone, withDone, m_s->projects);
    m_stack->setCurrentIndex(m_s->todos.isEmpty() && !withDone ? 1 : 0);
}

QCoro::Task<> TodoBlock::fetchPage(int offset)
{
    QPointer<TodoBlock> self(this);
    const quint64 generation = m_listGeneration;
    const QString sort = m_sort;
    try {
        TodoPage page = co_await dashboardTodoPage(AppDb::instance(), sort, offset, kTodoPage);
        if (self && self->m_listGeneration == generation)
            self->m_model->appendOpen(page.rows);
    } catch (...) {
        if (self && self->m_listGeneration == generation)
            self->m_model->fetchFailed();
        throw;
    }
}

void TodoBlock::quickAddTodo()
{
    const QString title = m_quickAdd->text().trimmed();
    if (title.isEmpty() || m_adding)
        return;
    runLogged(addTodo(title));
}

QCoro::Task<> TodoBlock::addTodo(QString title)
{
    // The to-do shows once it is stored (the write's reload brings it); until then the field
    // keeps its text, and keeps it when the save fails.
    QPointer<TodoBlock> self(this);
    const QString typed = m_quickAdd->text();
    m_adding = true;
    Todo t;
    t.title = title;
    QString error;
    try {
        co_await AppDb::instance().saveTodo(t);
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    m_adding = false;
    if (!error.isEmpty()) {
        showSnack(this, QStringLiteral("Couldn't save the to-do: %1").arg(error), 4000);
        co_return;
    }
    if (m_quickAdd->text() == typed)
        m_quickAdd->clear();
}

void TodoBlock::moveTodo(int from, int to)
{
    if (m_sort != QLatin1String("manual") || from < 0 || to < 0 || from >= m_model->loadedOpen() ||
        to >= m_model->loadedOpen() || from == to)
        return;
    const std::optional<qint64> id = m_model->item(from).todo.id;
    if (!id)
        return;
    // Shown in the new order at once; the write stores it, and its reload reads it back.
    m_model->moveOpen(from, to);
    runLogged(moveDashboardTodo(AppDb::instance(), *id, to));
}

void TodoBlock::onClicked(const QModelIndex &index, const QPoint &pos)
{
    const TodoListModel::Item item = m_model->item(index.row());
    if (item.kind != TodoListModel::Open || !item.todo.id)
        return;
    if (pos.x() < 30) {
        // The tick shows for a moment before the write reloads the list.
        const qint64 id = *item.todo.id;
        if (m_model->completing.contains(id))
            return;
        m_model->completing.insert(id);
        m_list->viewport()->update();
        Todo t = item.todo;
        QTimer::singleShot(950, this, [t]() mutable {
            t.complete();
            runLogged(AppDb::instance().saveTodo(t));
        });
        return;
    }
    dashlinks::editTodo(this, item.todo);
}

} // namespace vexo

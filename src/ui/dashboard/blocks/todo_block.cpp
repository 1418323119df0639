/*
 * Shows the open to-dos with quick add, a sort choice and an optional tail of recently done ones.
 * A snapshot brings the first rows and the total; apply keeps it and rebuildRows hands both to the
 * model, which asks for further pages through onFetch. Writes do not edit the snapshot: a new
 * to-do appears with the next one, and only a dragged row is moved in the model ahead of its save.
 * Each rebuild raises m_listGeneration, by which fetchPage tells whether its page still belongs to
 * the list on screen.
 */
#include "ui/dashboard/blocks/todo_block.h"

#include "core/app_db.h"
#include "core/count_text.h"
#include "core/money.h"
#include "core/ops/dashboard_ops.h"
#include "core/ops/todo_ops.h"
#include "services/error_log.h"
#include "services/focus_service.h"
#include "ui/dashboard/blocks/block_column.h"
#include "ui/dashboard/blocks/centred_note.h"
#include "ui/dashboard/dash_links.h"
#include "ui/dashboard/dash_rules.h"
#include "ui/kit/icons.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/tinted_label.h"
#include "ui/reminders/reminder_tile.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/money_text.h"
#include "ui/widgets/show_snack.h"
#include "ui/widgets/todo_list_model.h"
#include "ui/widgets/todo_list_view.h"
#include "ui/widgets/write_or_say.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainterPath>
#include <QPixmapCache>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace vexo {

using namespace kit;
using namespace dashblocks;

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
    m_sortBox->addItem(QStringLiteral("Manual"), QString::fromLatin1(dash_settings::kSortManual));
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
    m_list = new TodoListView(m_model);
    m_list->onTap = [this](const Todo &t) { dashlinks::editTodo(this, t); };
    // Only the loaded pages are in the model, so a move is stored by the store itself.
    m_list->onMove = [this](int from, int to) { moveTodo(from, to); };
    // The offset comes from the model, and the page is read in the background, so the list stays
    // usable meanwhile.
    m_model->onFetch = [this](int offset) { runLogged(fetchPage(offset)); };
    m_allClear = centred(QStringLiteral("All clear! Add your next move above."));
    auto *stackHost = new QWidget;
    m_stack = new QStackedLayout(stackHost);
    // The order matters: rebuildRows picks page 0 for the list and page 1 for the note.
    m_stack->addWidget(m_list);
    m_stack->addWidget(m_allClear);
    col->addWidget(stackHost, 1);

    connect(m_quickAdd, &QLineEdit::returnPressed, this, &TodoBlock::quickAddTodo);
    // activated fires for the user's choice only, so setSort can change the box without sending
    // sortChosen back to whoever called it.
    connect(m_sortBox, &QComboBox::activated, this, [this](int i) {
        const QString v = m_sortBox->itemData(i).toString();
        m_sort = v.isEmpty() ? QString::fromLatin1(dash_settings::kTodoSort.fallback) : v;
        m_list->setSort(m_sort);
        Q_EMIT sortChosen(m_sort);
    });
    connect(m_eye, &QToolButton::clicked, this, [this] {
        setShowDone(!m_showDone);
        Q_EMIT showDoneToggled(m_showDone);
    });
    // Gives the eye its first icon and tooltip. No snapshot is there yet, so the row rebuild
    // inside returns at once.
    setShowDone(true);
}

// A sort the box does not offer selects its first entry, while m_sort and the list still take the
// value as given.
void TodoBlock::setSort(const QString &sort)
{
    m_sort = sort;
    m_list->setSort(sort);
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
    rebuildRows();
}

// Runs for a new snapshot and for a flip of the eye, and starts again from the snapshot's first
// rows; pages fetched since then are read again when needed.
void TodoBlock::rebuildRows()
{
    if (!m_s)
        return;
    // From here on, a page still being read for the previous rows no longer matches and is ignored
    // when it arrives.
    ++m_listGeneration;
    m_count->setText(groupedCount(m_s->openTodos) + QStringLiteral(" open"));
    const bool withDone = m_showDone && !m_s->recentDone.isEmpty();
    TodoTagRules tags;
    tags.projects = m_s->projects;
    tags.showTags = true;
    m_model->setTagRules(std::move(tags));
    m_model->setLists(m_s->todos, m_s->openTodos, m_s->recentDone, withDone);
    // The note needs both parts empty: with no open to-dos but visible done ones, the list stays
    // up.
    m_stack->setCurrentIndex(m_s->todos.isEmpty() && !withDone ? 1 : 0);
}

// Everything needed after the wait is copied or guarded first, because the block may be destroyed,
// or its list replaced, while the page is read.
QCoro::Task<> TodoBlock::fetchPage(int offset)
{
    QPointer<TodoBlock> self(this);
    const quint64 generation = m_listGeneration;
    const QString sort = m_sort;
    try {
        TodoPage page = co_await ops::dashboardTodoPage(AppDb::instance(), sort, offset, kTodoPage);
        if (self && self->m_listGeneration == generation)
            self->m_model->appendOpen(page.rows);
    } catch (...) {
        // Tells the model that its request is over, but only if the list is still the one that
        // asked.
        if (self && self->m_listGeneration == generation)
            self->m_model->fetchFailed();
        // Passed on so that runLogged sees the failure; the model has only been told that no rows
        // come.
        throw;
    }
}

void TodoBlock::quickAddTodo()
{
    const QString title = m_quickAdd->text().trimmed();
    // m_adding stops a second Enter from storing the same title twice while the first save is
    // under way.
    if (title.isEmpty() || m_adding)
        return;
    runLogged(addTodo(title));
}

QCoro::Task<> TodoBlock::addTodo(QString title)
{
    // The to-do shows once it is stored (the write's reload brings it); until then the field
    // keeps its text, and keeps it when the save fails.
    QPointer<TodoBlock> self(this);
    // The raw text, not the trimmed title, is kept so that it can be compared with the field after
    // the save.
    const QString typed = m_quickAdd->text();
    m_adding = true;
    Todo t;
    t.title = title;
    QString error;
    try {
        co_await ops::saveTodo(AppDb::instance(), t);
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    // The block may have gone during the save; from here on its members are used.
    if (!self)
        co_return;
    m_adding = false;
    if (!error.isEmpty()) {
        showSnack(this, QStringLiteral("Couldn't save the to-do: %1").arg(error), 4000);
        co_return;
    }
    // Cleared only if untouched: when the user has begun the next to-do meanwhile, those words
    // stay.
    if (m_quickAdd->text() == typed)
        m_quickAdd->clear();
}

void TodoBlock::moveTodo(int from, int to)
{
    // Rows can be moved in manual order only, and both ends must be loaded open rows, which keeps
    // the gap, caption and done rows out.
    if (m_sort != QLatin1String(dash_settings::kSortManual) || from < 0 || to < 0 || from >= m_model->loadedOpen() ||
        to >= m_model->loadedOpen() || from == to)
        return;
    // Read before the move, because afterwards row `from` holds another to-do.
    const std::optional<qint64> id = m_model->item(from).todo.id;
    if (!id)
        return;
    // Shown in the new order at once; the write stores it, and its reload reads it back.
    m_model->moveOpen(from, to);
    // On failure the reverse move puts the row back: a move from 1 to 3 is undone by one from 3 to
    // 1.
    runLogged(writeOrSay(this, ops::moveDashboardTodo(AppDb::instance(), *id, to),
                         QStringLiteral("Couldn't save the new order"),
                         [this, from, to] { m_model->moveOpen(to, from); }));
}

} // namespace vexo

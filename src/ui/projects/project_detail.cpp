/*
 * Runs the page of one project: it loads the project's lists as one snapshot, spreads them over
 * the panels and writes edits back in coroutines. setProject empties the page, points the live
 * binding at the new id and asks for a load, whose result arrives in apply. The snapshot and the
 * view flags are shared state, and refreshTodos redraws the to-dos from them. Code that touches
 * the page after a wait checks a QPointer first, and the readers also compare the project id.
 * applyMode moves the same panels between a wide and a narrow layout.
 */
#include "ui/projects/project_detail.h"

#include "core/app_db.h"
#include "core/ops/todo_ops.h"
#include "core/settings/projects_settings.h"
#include "core/settings/setting_store.h"
#include "core/tables.h"
#include "services/error_log.h"
#include "services/reminder_service.h"
#include "services/store_stats.h"
#include "ui/editors/todo_dialog.h"
#include "ui/kit/loader_registration.h"
#include "ui/kit/screen_binding.h"
#include "ui/kit/scroll_column.h"
#include "ui/kit/theme.h"
#include "ui/projects/build_dialog.h"
#include "ui/projects/build_task_dialog.h"
#include "ui/projects/kanban_full_dialog.h"
#include "ui/projects/project_builds_panel.h"
#include "ui/projects/project_files_panel.h"
#include "ui/projects/project_header.h"
#include "ui/projects/project_notes_panel.h"
#include "ui/projects/project_todos_panel.h"
#include "ui/projects/projects_screen.h"
#include "ui/widgets/kanban_board.h"
#include "ui/widgets/narrow_window.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace vexo {

namespace {

// Alone, it shows the project it is given.
const LoaderRegistrationOf kProjectPage("project_page", &projectPageLoader, [](const LoaderAlone &a) {
    // The row is fetched once, when the loader is made, and each load then gets that same project.
    return projectPageLoader([project = a.shownRow(table::kProjects)] { return project; });
});

} // namespace

// Builds both arrangements empty, then the panels, then the live binding. The panels must exist
// before the binding can deliver a snapshot and before applyMode lays them out.
ProjectDetail::ProjectDetail(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("projectDetail"));
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);

    m_wide = new QWidget;
    m_wideCol = new QVBoxLayout(m_wide);
    m_wideCol->setContentsMargins(26, 18, 26, 0);
    m_wideCol->setSpacing(0);
    m_scroll = kit::scrollArea();
    m_scroll->setObjectName(QStringLiteral("detailScroll"));
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto *narrowContent = new QWidget;
    narrowContent->setObjectName(QStringLiteral("detailNarrowContent"));
    narrowContent->setAttribute(Qt::WA_TranslucentBackground);
    m_narrowCol = new QVBoxLayout(narrowContent);
    m_narrowCol->setContentsMargins(12, 10, 12, 0);
    m_narrowCol->setSpacing(0);
    m_scroll->setWidget(narrowContent);
    m_stack->addWidget(m_wide);
    m_stack->addWidget(m_scroll);
    // The page never makes the section wider than the window: the narrow arrangement wraps and
    // scrolls, and the wide one is used only from 640 pixels on.
    m_wide->setMinimumSize(1, 1);
    m_scroll->setMinimumSize(1, 1);

    // The panels are made without a parent; they get one when applyMode adds them to a layout.
    m_header = new ProjectHeaderCard;
    m_notes = new ProjectNotesPanel;
    m_builds = new ProjectBuildsPanel;
    // No build means a new one; a tap on a card passes that card's build to the same dialog.
    connect(m_builds, &ProjectBuildsPanel::newBuildRequested, this, [this] { runLogged(editBuild(std::nullopt)); });
    connect(m_builds, &ProjectBuildsPanel::buildTapped, this, [this](const AppBuild &b) { runLogged(editBuild(b)); });
    connect(m_builds, &ProjectBuildsPanel::addTaskRequested, this,
            [this](const AppBuild &b) { runLogged(addBuildTask(b)); });
    m_files = new ProjectFilesPanel;
    m_todos = new ProjectTodosPanel;
    // Returns the task to the board instead of running it detached, so the board can wait for the
    // save and see it fail.
    m_todos->board()->onMove = [this](Todo t, QString key) { return moveCard(std::move(t), std::move(key)); };
    connect(m_todos, &ProjectTodosPanel::showDoneToggled, this, [this] { setShowDone(!m_showDone); });
    connect(m_todos, &ProjectTodosPanel::listChosen, this, [this] { runLogged(setKanban(false)); });
    connect(m_todos, &ProjectTodosPanel::boardChosen, this, [this] {
        // A narrow window has no room for the board in the panel: it opens over the window.
        if (narrow())
            runLogged(openKanbanFull());
        else
            runLogged(setKanban(true));
    });
    connect(m_todos, &ProjectTodosPanel::quickAddSubmitted, this, [this] { runLogged(quickAdd()); });

    connect(m_header, &ProjectHeaderCard::backRequested, this, &ProjectDetail::backRequested);
    connect(m_header, &ProjectHeaderCard::editRequested, this, &ProjectDetail::editRequested);
    connect(m_header, &ProjectHeaderCard::runRequested, this, &ProjectDetail::runRequested);
    connect(m_header, &ProjectHeaderCard::linkRequested, this, &ProjectDetail::linkRequested);
    connect(m_header, &ProjectHeaderCard::refreshRequested, this, [this] { runLogged(refreshStats()); });

    // Asks for the id on each load through the lambda, so one loader serves whichever project is
    // shown at the time.
    RegisteredLoader<ProjectPageSnapshot> loader = kProjectPage.make([this] { return m_project.id; });
    // The store figures come on their own: a slow store page never holds the lists back.
    loader.load() = [this, lists = std::move(loader.load())](LiveReload::Ticket t) {
        // Has to look at the ticket before it is moved into the list load. The fetch is started
        // and not waited for.
        if (m_project.id && t.touches({projects::kStoreStats(*m_project.id).change()}))
            runLogged(fetchStats(m_project));
        return lists(std::move(t));
    };
    m_binding = bindScreen(this, std::move(loader),
                           [this](ProjectPageSnapshot s) {
                               // A load for a project no longer shown shows nothing.
                               if (m_project.id == s.projectId)
                                   apply(std::move(s));
                           },
                           {QString(), QStringLiteral("Could not load the project"),
                            [this](const QString &text) { showProjectSnack(this, text, 4000, true); }});
    // A reminder tick that raised something changes the reminders it shows.
    m_binding->live()->follow(ReminderService::instance().changes, {table::kReminders});
    // Starts in the wide arrangement; resizeEvent picks the right one once the page has a size.
    applyMode(false);
}

// Also called for the project already shown, with changed values. The panels then take the new
// name and colour, and the lists, view and typed text stay.
void ProjectDetail::setProject(const Project &p)
{
    // Compared before m_project is overwritten, which would make the two ids equal.
    const bool other = p.id != m_project.id;
    m_project = p;
    const QColor accent = QColor::fromRgba(p.color());
    m_header->setProject(p);
    m_notes->setProject(p.id, accent);
    m_todos->setProject(p);
    m_builds->setProject(p);
    m_files->setProject(p.id, accent);
    if (!other)
        return;
    // Another project: nothing of the last one may show, and every read is keyed by the new id.
    clearLists();
    m_stats.reset();
    m_header->setStats(std::nullopt);
    // Back to the list until readKanban reports the view stored for the new project.
    m_kanban = false;
    m_showDone = false;
    m_todos->quickAddField()->clear();
    // Makes the next apply fill every panel, even where the new lists equal the emptied ones.
    m_loaded = false;
    // The full board belongs to the last project, so it closes along with it.
    if (m_full)
        m_full->reject();
    if (!p.id)
        return;
    const QString id = QString::number(*p.id);
    // The watch is set before the load is asked for, which leaves no gap between the two for a
    // change to slip through.
    m_binding->live()->watch(projectPageReads(*p.id));
    runLogged(readKanban(*p.id));
    m_binding->reloadNow();
}

// Empties the snapshot as well as the panels, because the dialogs and refreshTodos read their
// lists from it.
void ProjectDetail::clearLists()
{
    m_snap = ProjectPageSnapshot{};
    m_notes->setNotes({});
    m_builds->setBuilds({}, {});
    m_files->setFiles({});
    refreshTodos();
}

// The one place where the to-dos are presented. Whoever changes a view flag, the snapshot or the
// arrangement calls it afterwards, and an open full board is updated along with the panel.
void ProjectDetail::refreshTodos()
{
    m_todos->present(m_snap.openTodos, m_snap.doneTodos, m_snap.builds, m_snap.reminders, m_kanban, m_showDone,
                     narrow());
    if (m_full)
        m_full->board()->setTodos(m_snap.openTodos, m_snap.doneTodos, QColor::fromRgba(m_project.color()));
}

void ProjectDetail::setShowDone(bool on)
{
    m_showDone = on; // not stored: every visit starts without the completed ones
    refreshTodos();
}

QCoro::Task<> ProjectDetail::setKanban(bool on)
{
    if (!m_project.id)
        co_return;
    // The view switches before the setting is stored, so the click shows at once. If storing fails
    // the view stays as chosen, and a message says it was not kept.
    m_kanban = on;
    refreshTodos();
    // Taken before the first wait, since the page may be destroyed while the setting is being
    // written.
    QPointer<ProjectDetail> self(this);
    try {
        auto job = settings::set(projects::kKanban(*m_project.id), on);
        co_await std::move(job);
    } catch (const std::exception &e) {
        if (self)
            showProjectSnack(this, QStringLiteral("Could not keep the view: ") + QString::fromUtf8(e.what()), 4000,
                             true);
        // Thrown on after the message, so the caller learns of the failure too.
        throw;
    }
}

// Takes its arguments by value: a coroutine outlives the call that started it, and references
// could dangle after the first wait.
QCoro::Task<> ProjectDetail::moveCard(Todo todo, QString key)
{
    // Copied before applyBoardMove changes the to-do, because the save is given both the new state
    // and the one it started from.
    const Todo loaded = todo;
    applyBoardMove(todo, key);
    QPointer<ProjectDetail> self(this);
    try {
        co_await ops::saveTodo(AppDb::instance(), todo, loaded);
    } catch (const std::exception &e) {
        if (self)
            showProjectSnack(this, QStringLiteral("Could not move the to-do: ") + QString::fromUtf8(e.what()), 4000,
                             true);
        throw;
    }
}

// Adds a to-do from the text in the quick-add field. The field is emptied before the save, so the
// next one can be typed while the first is being written.
QCoro::Task<> ProjectDetail::quickAdd()
{
    QLineEdit *field = m_todos->quickAddField();
    const QString typed = field->text();
    if (!m_project.id)
        co_return;
    std::optional<Todo> todo = quickAddTodo(typed, *m_project.id);
    if (!todo)
        co_return; // blank: the text stays as it is
    field->clear();
    QPointer<ProjectDetail> self(this);
    // The field belongs to the panel, so it gets a guard of its own beside the page's.
    QPointer<QLineEdit> guard(field);
    try {
        co_await ops::saveTodo(AppDb::instance(), *todo);
    } catch (const std::exception &e) {
        if (self) {
            // Nothing is lost: the text comes back unless something new was typed meanwhile.
            if (guard && guard->text().isEmpty())
                guard->setText(typed);
            showProjectSnack(this, QStringLiteral("Could not add the to-do: ") + QString::fromUtf8(e.what()), 4000,
                             true);
        }
        throw;
    }
}

// Shows the dialog with the lists of the current snapshot; without a build it is for a new one.
QCoro::Task<> ProjectDetail::editBuild(std::optional<AppBuild> build)
{
    co_await showBuildDialog(this, std::move(build), m_project, m_snap.openTodos, m_snap.doneTodos);
}

QCoro::Task<> ProjectDetail::addBuildTask(AppBuild build) { co_await showBuildTaskDialog(this, std::move(build)); }

QCoro::Task<> ProjectDetail::openKanbanFull()
{
    // One full board at a time; asking again while it is open does nothing.
    if (m_full)
        co_return;
    auto *dlg = new KanbanFullDialog(m_project.name, QColor::fromRgba(m_project.color()), this);
    dlg->board()->onMove = [this](Todo t, QString key) { return moveCard(std::move(t), std::move(key)); };
    // The to-do dialog gets the board's dialog as its parent, so it opens over the board and not
    // behind it.
    dlg->board()->onOpen = [dlg](Todo t) -> QCoro::Task<> { return showTodoDialog(dlg, t); };
    // Set before the dialog runs, so refreshTodos and setProject can reach it while it is open.
    m_full = dlg;
    dlg->board()->setTodos(m_snap.openTodos, m_snap.doneTodos, QColor::fromRgba(m_project.color()));
    co_await runModal(dlg);
}

QCoro::Task<> ProjectDetail::readKanban(qint64 id)
{
    QPointer<ProjectDetail> self(this);
    auto job = settings::get(projects::kKanban(id));
    const bool board = co_await std::move(job);
    // Another project may have been chosen during the wait; its view must not be set from this
    // one's setting.
    if (!self || m_project.id != id)
        co_return;
    // Just a stored board view needs applying, as setProject has already put the page on the list.
    if (board) {
        m_kanban = true;
        refreshTodos();
    }
}

QCoro::Task<> ProjectDetail::fetchStats(Project p)
{
    QPointer<ProjectDetail> self(this);
    auto job = StoreStats::get(p);
    const std::optional<StoreStatsData> s = co_await std::move(job);
    if (!self || m_project.id != p.id)
        co_return;
    applyStats(s, true);
}

// Differs from fetchStats in how it treats a missing result: a refresh the user asked for clears
// the old figures, while a fetch in the background leaves them standing.
QCoro::Task<> ProjectDetail::refreshStats()
{
    const Project p = m_project;
    QPointer<ProjectDetail> self(this);
    auto job = StoreStats::get(p, true);
    const std::optional<StoreStatsData> s = co_await std::move(job);
    if (!self || m_project.id != p.id)
        co_return;
    applyStats(s, false);
}

void ProjectDetail::applyStats(const std::optional<StoreStatsData> &stats, bool keepWhenAbsent)
{
    if (!stats && keepWhenAbsent)
        return;
    m_stats = stats;
    m_header->setStats(m_stats);
}

// Takes over a new snapshot that the binding's callback has already matched to the shown project.
void ProjectDetail::apply(ProjectPageSnapshot s)
{
    // Panels whose lists did not change stay as they are: one write usually touches one list.
    const bool first = !m_loaded;
    // All three comparisons need the old snapshot, so they come before the exchange.
    const bool notesChanged = first || !sameRecords(m_snap.notes, s.notes);
    // The cards also show task counts. When one of a build's three open tasks is done, the builds
    // are equal but the counts differ, 3 against 2, and the cards are rebuilt.
    const bool buildsChanged = first || !sameRecords(m_snap.builds, s.builds) ||
                               openTaskCounts(m_snap.builds, m_snap.openTodos) != openTaskCounts(s.builds, s.openTodos);
    const bool filesChanged = first || m_snap.files != s.files;
    // Thousands of old to-dos may have this as their last holder: freed off this thread.
    releaseOffUiThread(std::exchange(m_snap, std::move(s)));
    m_loaded = true;
    if (filesChanged)
        m_files->setFiles(m_snap.files);
    if (notesChanged)
        m_notes->setNotes(m_snap.notes);
    if (buildsChanged)
        m_builds->setBuilds(m_snap.builds, m_snap.openTodos);
    // Not compared first, because the to-do panel also depends on the builds and reminders in the
    // snapshot.
    refreshTodos();
    ++m_applied;
    // Sent last, when every panel already shows the new snapshot.
    Q_EMIT snapshotApplied();
}

// Moves the same panel widgets between the two layouts, so their contents survive a change of
// width. An unchanged mode returns at once, which keeps the frequent resize events cheap.
void ProjectDetail::applyMode(bool narrow)
{
    if (m_narrow == narrow)
        return;
    m_narrow = narrow;
    auto clear = [](QLayout *l) {
        while (l->count() > 0)
            delete l->takeAt(0); // the panels stay; only the layout items go
    };
    // Clearing the wide column also deletes the nested row of to-dos and notes. The panels stay
    // children of their old widget until they are added again below.
    clear(m_wideCol);
    clear(m_narrowCol);
    // Undoes the fixed heights of the narrow arrangement, which would otherwise stop these two
    // from filling the wide page.
    for (QWidget *w : {static_cast<QWidget *>(m_notes), static_cast<QWidget *>(m_todos)}) {
        w->setMinimumHeight(0);
        w->setMaximumHeight(QWIDGETSIZE_MAX);
    }
    m_header->setNarrow(narrow);
    if (!narrow) {
        m_wideCol->addWidget(m_header);
        m_wideCol->addSpacing(12);
        m_wideCol->addWidget(m_builds);
        m_wideCol->addSpacing(12);
        m_wideCol->addWidget(m_files);
        m_wideCol->addSpacing(12);
        auto *row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        // To-dos and notes share the width 5 to 4: of 900 px beside the gap they get about 500 and
        // 400, as far as their size limits allow.
        row->addWidget(m_todos, 5);
        row->addSpacing(18);
        row->addWidget(m_notes, 4);
        // The row alone has a stretch factor, so it takes the height the panels above leave over.
        m_wideCol->addLayout(row, 1);
        m_stack->setCurrentWidget(m_wide);
    } else {
        m_narrowCol->addWidget(m_header);
        m_narrowCol->addSpacing(12);
        m_narrowCol->addWidget(m_builds);
        m_narrowCol->addSpacing(12);
        m_narrowCol->addWidget(m_files);
        m_narrowCol->addSpacing(12);
        // A scrolling column has no leftover height to share out, so the to-dos, and the notes
        // below, get a fixed one.
        m_todos->setFixedHeight(560);
        m_narrowCol->addWidget(m_todos);
        m_narrowCol->addSpacing(12);
        m_notes->setFixedHeight(420);
        m_narrowCol->addWidget(m_notes);
        m_narrowCol->addSpacing(16);
        m_stack->setCurrentWidget(m_scroll);
    }
    // The to-do panel is told whether the page is narrow, so it has to be presented again after a
    // switch.
    refreshTodos();
}

void ProjectDetail::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    applyMode(vMobile(this));
}

} // namespace vexo

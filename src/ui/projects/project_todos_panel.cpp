/*
 * Lays out the project page's to-do panel once and refills it whenever the page hands over new
 * lists. setProject supplies the colour and the project id; present then chooses between board,
 * list and empty notice and rebuilds the reminders if they differ. The list's rows live in m_rows,
 * and the model holds a leading stretch of them that grows a page at a time through onFetch. A
 * drag changes the model and m_rows together before the new order is stored, and is undone in both
 * if storing fails.
 */
#include "ui/projects/project_todos_panel.h"

#include "core/app_db.h"
#include "core/count_text.h"
#include "core/ops/todo_ops.h"
#include "services/error_log.h"
#include "ui/editors/todo_dialog.h"
#include "ui/kit/clear_layout.h"
#include "ui/kit/scroll_column.h"
#include "ui/kit/section_loader.h"
#include "ui/kit/theme.h"
#include "ui/projects/page_glyphs.h"
#include "ui/projects/page_text.h"
#include "ui/projects/panel_caption.h"
#include "ui/projects/project_page_data.h"
#include "ui/projects/project_paint.h"
#include "ui/reminders/reminder_dialog.h"
#include "ui/reminders/reminder_tile.h"
#include "ui/widgets/kanban_board.h"
#include "ui/widgets/show_snack.h"
#include "ui/widgets/todo_list_model.h"
#include "ui/widgets/todo_list_view.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <utility>

namespace vexo {

namespace {
// Height reserved per reminder. present() multiplies it by the number of reminders, up to three,
// so the area is 62 high for one and 186 for three or more; the rest is reached by scrolling.
constexpr int kReminderRow = 62;
}

ProjectTodosPanel::ProjectTodosPanel(QWidget *parent) : PanelBox(16, parent)
{
    setObjectName(QStringLiteral("todosPanel"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(14, 14, 14, 14);
    col->setSpacing(0);

    auto *head = new QHBoxLayout;
    head->setSpacing(0);
    m_icon = new GlyphView(pageglyph::checkOutline, 15, accent());
    head->addWidget(m_icon);
    head->addSpacing(6);
    head->addWidget(panelCaption(QStringLiteral("TO-DO")));
    head->addSpacing(8);
    // The colour is asked for through a callback because no project is known yet: until setProject
    // gives a valid accent, the count takes the theme's purple.
    m_openCount =
        pageText(QString(), 11, QFont::Normal, [this] { return m_accent.isValid() ? m_accent : Vexo::purpleHi; });
    m_openCount->setObjectName(QStringLiteral("todosOpenCount"));
    head->addWidget(m_openCount);
    head->addStretch(1);
    m_doneToggle = new GlyphButton(pageglyph::eyeOff, 16, Vexo::faint, QStringLiteral("Show completed tasks"));
    m_doneToggle->setObjectName(QStringLiteral("todosDoneToggle"));
    m_listButton = new GlyphButton(pageglyph::list, 17, accent(), QStringLiteral("List view"));
    m_listButton->setObjectName(QStringLiteral("todosListButton"));
    m_boardButton = new GlyphButton(pageglyph::board, 17, Vexo::faint, QStringLiteral("Kanban board"));
    m_boardButton->setObjectName(QStringLiteral("todosBoardButton"));
    head->addWidget(m_doneToggle);
    head->addWidget(m_listButton);
    head->addWidget(m_boardButton);
    col->addLayout(head);
    col->addSpacing(8);

    auto *quick = new QHBoxLayout;
    quick->setSpacing(8);
    m_quick = new QLineEdit;
    m_quick->setObjectName(QStringLiteral("todosQuickAdd"));
    m_quick->setPlaceholderText(QStringLiteral("Add a to-do for this project"));
    m_quick->setFixedHeight(42);
    m_quick->setFont(vFont(13.5));
    m_quick->addAction(glyphIconOf(pageglyph::add, Vexo::purpleHi), QLineEdit::LeadingPosition);
    quick->addWidget(m_quick, 1);
    m_withTime = new QPushButton(QStringLiteral("+ with time"));
    m_withTime->setObjectName(QStringLiteral("todosWithTime"));
    setButtonKind(m_withTime, ButtonKind::outlined);
    m_withTime->setCursor(Qt::PointingHandCursor);
    quick->addWidget(m_withTime);
    col->addLayout(quick);
    col->addSpacing(10);

    m_body = new QStackedWidget;
    m_empty = pageText(QStringLiteral("Nothing open for this project."), 13, QFont::Normal, [] { return Vexo::faint; });
    m_empty->setObjectName(QStringLiteral("todosEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    // One painted list, whatever the number of to-dos: done rows follow the open ones and a tick
    // on them reopens them.
    m_model = new TodoListModel(this);
    // The view works on the panel's model, and its callbacks capture the panel itself. Row numbers
    // it passes count from the top of m_rows, which is what lets onFetch and moveRow use them on
    // both lists.
    m_list = new TodoListView(m_model);
    m_list->onTap = [this](const Todo &t) { runLogged(showTodoDialog(this, t)); };
    // The pages come from the list the page holds: thousands of to-dos cost one page of layout.
    m_model->onFetch = [this](int offset) { m_model->appendOpen(m_rows.mid(offset, kListPage)); };
    // The whole list is stored in its new order, not only the pages laid out.
    m_list->onMove = [this](int from, int to) { runLogged(moveRow(from, to)); };
    m_board = new KanbanBoard;
    m_board->onOpen = [this](Todo t) -> QCoro::Task<> { return showTodoDialog(this, t); };
    m_body->addWidget(m_empty);
    m_body->addWidget(m_list);
    m_body->addWidget(m_board);
    col->addWidget(m_body, 1);
    col->addSpacing(12);

    auto *rhead = new QHBoxLayout;
    rhead->setSpacing(0);
    m_bell = new GlyphView(pageglyph::bell, 15, accent());
    rhead->addWidget(m_bell);
    rhead->addSpacing(6);
    rhead->addWidget(panelCaption(QStringLiteral("REMINDERS")));
    rhead->addStretch(1);
    m_addReminder = new GlyphButton(pageglyph::add, 18, accent(), QStringLiteral("New reminder"));
    m_addReminder->setObjectName(QStringLiteral("remindersAdd"));
    rhead->addWidget(m_addReminder);
    col->addLayout(rhead);

    m_reminderScroll = kit::scrollArea();
    m_reminderScroll->setObjectName(QStringLiteral("projectReminders"));
    m_reminderScroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    auto *rows = new QWidget;
    rows->setAttribute(Qt::WA_TranslucentBackground);
    m_reminderRows = new QVBoxLayout(rows);
    m_reminderRows->setContentsMargins(0, 0, 0, 0);
    m_reminderRows->setSpacing(0);
    m_reminderScroll->setWidget(rows);
    col->addWidget(m_reminderScroll);
    m_noReminders =
        pageText(QStringLiteral("No reminders for this project."), 12, QFont::Normal, [] { return Vexo::faint; });
    m_noReminders->setObjectName(QStringLiteral("noReminders"));
    m_noReminders->setContentsMargins(0, 8, 0, 8);
    col->addWidget(m_noReminders);

    connect(m_doneToggle, &QAbstractButton::clicked, this, &ProjectTodosPanel::showDoneToggled);
    connect(m_listButton, &QAbstractButton::clicked, this, &ProjectTodosPanel::listChosen);
    connect(m_boardButton, &QAbstractButton::clicked, this, &ProjectTodosPanel::boardChosen);
    // The field is not cleared here: the receiver of the signal gets the text as typed, even when
    // empty, and can reach the field through quickAddField().
    connect(m_quick, &QLineEdit::returnPressed, this, [this] { Q_EMIT quickAddSubmitted(m_quick->text()); });
    // The id is read at the click, not when the connection is made, so the dialog gets the project
    // set last.
    connect(m_withTime, &QPushButton::clicked, this,
            [this] { runLogged(showTodoDialog(this, std::nullopt, m_project.id)); });
    connect(m_addReminder, &QAbstractButton::clicked, this,
            [this] { runLogged(showReminderDialog(this, std::nullopt, m_project.id)); });
}

// Call this before present(): the toggles there are drawn in m_accent. The list, board and
// completed buttons are not recoloured here, so a changed colour reaches them with the next
// present().
void ProjectTodosPanel::setProject(const Project &p)
{
    m_project = p;
    m_accent = QColor::fromRgba(p.color());
    setAccent(m_accent);
    m_icon->setColor(m_accent);
    m_bell->setColor(m_accent);
    m_addReminder->setGlyph(pageglyph::add, m_accent);
    m_openCount->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(cssColor(m_accent)));
}

// Takes full lists each time and keeps what later calls need. The head is updated in every case,
// but m_rows and the model change only when the list is the page shown; under the board or the
// empty notice they keep their former content.
void ProjectTodosPanel::present(const QList<Todo> &open, const QList<Todo> &done, const QList<AppBuild> &builds,
                                const QList<Reminder> &reminders, bool kanban, bool showDone, bool narrow)
{
    m_openCount->setText(groupedCount(open.size()) + QStringLiteral(" open"));
    m_doneToggle->setGlyph(showDone ? pageglyph::eye : pageglyph::eyeOff, showDone ? m_accent : Vexo::faint);
    m_doneToggle->setToolTip(showDone ? QStringLiteral("Hide completed tasks")
                                      : QStringLiteral("Show completed tasks"));
    m_listButton->setGlyph(pageglyph::list, kanban ? Vexo::faint : m_accent);
    m_boardButton->setGlyph(pageglyph::board, kanban ? m_accent : Vexo::faint);
    m_boardButton->setToolTip(narrow ? QStringLiteral("Open kanban board (full screen)")
                                     : QStringLiteral("Kanban board"));

    // On a narrow window the board never appears inside the panel, even with kanban on: the to-dos
    // stay a list, or the empty notice if there are none. Completed to-dos alone count as content
    // only while they are being shown.
    if (kanban && !narrow) {
        m_board->setTodos(open, done, m_accent);
        m_body->setCurrentWidget(m_board);
    } else if (!open.isEmpty() || (showDone && !done.isEmpty())) {
        // Build tags: the same text as the build's label.
        TodoTagRules tags;
        // A build without an id has nothing a to-do could refer to, so it gets no tag.
        for (const AppBuild &b : builds)
            if (b.id)
                tags.buildTags.insert(*b.id, b.label());
        // The rows shown before may hold the last copies of thousands of to-dos.
        releaseOffUiThread(std::exchange(m_rows, open));
        if (showDone)
            m_rows += done;
        // Counts this list as a new one, so that a move still being stored knows its row numbers
        // no longer apply if it fails.
        ++m_presented;
        // A reload keeps as many rows as had been fetched, or the list would shrink under a reader
        // who has scrolled down. With 300 rows loaded it lays out 300 again; with none, the first
        // page of 100. mid() stops at the end of a shorter list.
        const int laidOut = std::max(kListPage, m_model->loadedOpen());
        m_model->setTagRules(std::move(tags));
        // Open and done rows go in as one run, with the full count beside the first stretch, so
        // that paging carries on through the done ones as well. The separate third list therefore
        // stays empty.
        m_model->setLists(m_rows.mid(0, laidOut), m_rows.size(), {}, false);
        m_list->setAccent(m_accent);
        m_body->setCurrentWidget(m_list);
    } else {
        m_body->setCurrentWidget(m_empty);
    }

    // The flag sets the first call apart. m_reminders starts out empty, so without it a project
    // with no reminders would match at once and return before the scroll area is hidden and the
    // notice shown.
    if (m_remindersShown && sameRecords(m_reminders, reminders))
        return; // the same reminders: their rows stay
    m_remindersShown = true;
    m_reminders = reminders;
    kit::clearLayout(m_reminderRows);
    for (const Reminder &r : reminders)
        m_reminderRows->addWidget(new ReminderTile(r, QString(), Vexo::purpleHi));
    m_reminderRows->addStretch(1);
    // Two reminders give 124, five give 186. With none the height is 0 and the area is hidden in
    // favour of the notice.
    m_reminderScroll->setFixedHeight(int(qMin<qsizetype>(reminders.size(), 3)) * kReminderRow);
    m_reminderScroll->setVisible(!reminders.isEmpty());
    m_noReminders->setVisible(reminders.isEmpty());
}

// Moves a row on screen first and stores the order afterwards. Both indexes must lie within the
// rows the model has loaded; anything else, or a drop on the same place, ends without a write.
QCoro::Task<> ProjectTodosPanel::moveRow(int from, int to)
{
    if (from < 0 || to < 0 || from >= m_model->loadedOpen() || to >= m_model->loadedOpen() || from == to)
        co_return;
    // Shown at once; the page's reload brings the stored order.
    m_model->moveOpen(from, to);
    // The model's rows are the start of m_rows, so the same two indexes describe the same move in
    // both. They must stay in step, since the next page is cut from m_rows by offset.
    m_rows.move(from, to);
    // Both are taken before the wait: present() may replace m_rows while the write runs, and the
    // counter then differs from this copy.
    const quint64 presented = m_presented;
    QList<Todo> order = m_rows;
    QPointer<ProjectTodosPanel> self(this);
    try {
        co_await ops::reorderTodos(AppDb::instance(), order);
    } catch (const std::exception &e) {
        // The panel may have been destroyed during the wait; no member may be touched before this
        // check.
        if (!self)
            co_return;
        // Back where it was, unless a reload has shown the stored order meanwhile.
        if (m_presented == presented) {
            // Swapping the indexes reverses the move: a row taken from 2 to 5 goes from 5 back to
            // 2, and those between shift back.
            m_model->moveOpen(to, from);
            m_rows.move(to, from);
        }
        showSnack(this, QStringLiteral("Couldn't save the new order: ") + QString::fromUtf8(e.what()), 4000);
    }
}

} // namespace vexo

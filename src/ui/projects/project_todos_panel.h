// The project page's TO-DO panel: a head with the completed, list and board toggles, a quick-add
// line, the to-dos as a list or (on wide windows) a board, and the project's reminders below.
// It reads nothing itself: the page hands it its lists and does what its controls ask.
#pragma once

#include "core/records/projects.h"
#include "core/records/reminders.h"
#include "core/records/todos.h"
#include "ui/kit/glyph_button.h"
#include "ui/projects/glyph_view.h"
#include "ui/projects/panel_box.h"

#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace vexo {

class KanbanBoard;
class TodoListModel;
class TodoListView;

class ProjectTodosPanel : public PanelBox {
    Q_OBJECT
public:
    explicit ProjectTodosPanel(QWidget *parent = nullptr);

    void setProject(const Project &p);
    // What to show; the page calls it after every load and every toggle.
    void present(const QList<Todo> &open, const QList<Todo> &done, const QList<AppBuild> &builds,
                 const QList<Reminder> &reminders, bool kanban, bool showDone, bool narrow);

    QLineEdit *quickAddField() const { return m_quick; }
    TodoListView *list() const { return m_list; }
    KanbanBoard *board() const { return m_board; }
    QStackedWidget *body() const { return m_body; }

    // The list lays out this many rows at a time, whatever the number of to-dos.
    static constexpr int kListPage = 100;

Q_SIGNALS:
    void showDoneToggled();
    void listChosen();
    void boardChosen();
    void quickAddSubmitted(QString text);

private:
    Project m_project;
    QColor m_accent;
    GlyphView *m_icon;
    QLabel *m_openCount;
    GlyphButton *m_doneToggle;
    GlyphButton *m_listButton;
    GlyphButton *m_boardButton;
    QLineEdit *m_quick;
    QPushButton *m_withTime;
    QStackedWidget *m_body;
    QLabel *m_empty;
    QCoro::Task<> moveRow(int from, int to);

    TodoListModel *m_model;
    TodoListView *m_list;
    QList<Todo> m_rows;      // what the list shows, of which the model holds the pages laid out
    quint64 m_presented = 0; // lists presented so far: a move is put back only onto its own list
    KanbanBoard *m_board;
    GlyphView *m_bell;
    GlyphButton *m_addReminder;
    QScrollArea *m_reminderScroll;
    QVBoxLayout *m_reminderRows;
    QLabel *m_noReminders;
    QList<Reminder> m_reminders;
    bool m_remindersShown = false;
};

} // namespace vexo

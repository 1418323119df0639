// The one editor of to-dos: title, priority, due moment, repeat rule, changelog build and the
// dashboard flag of a project to-do. Nothing is written before Save (or Delete).
#pragma once

#include "core/editing/todo_recurrence.h"
#include "core/records/projects.h"
#include "core/records/todos.h"
#include "ui/editors/editor_frame.h"

#include <QList>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vexo {

class VFilterChip;

// Edits `todo`, or without it makes a new to-do inside `projectId` (none: no project). The
// builds of the project are read first; when `parent` is gone by then, nothing opens.
// Completes when the dialog closes. Callers may drop the task: it runs to its end by itself.
QCoro::Task<> showTodoDialog(QWidget *parent, std::optional<Todo> todo = std::nullopt,
                             std::optional<qint64> projectId = std::nullopt);

class TodoDialog : public EditorFrame {
    Q_OBJECT
public:
    TodoDialog(std::optional<Todo> todo, std::optional<qint64> projectId, QList<AppBuild> builds, QWidget *parent);

    // Label of a build in the changelog choice: "v1.2+3 (released)".
    static QString buildLabel(const AppBuild &b);

    QLineEdit *titleField() const { return m_title; }

    std::optional<QDateTime> due() const { return m_due; }
    void setDue(std::optional<QDateTime> due);

    // The day picked, then the time (12:00 when the time picker is cancelled).
    QCoro::Task<> pickDue();
    QCoro::Task<> save();
    QCoro::Task<> remove();

private:
    void choosePriority(TodoPriority p);
    void chooseKind(int index);
    void refreshDue();
    void refreshRecurrence();

    std::optional<Todo> m_todo;
    std::optional<qint64> m_projectId;
    QList<AppBuild> m_builds;
    bool m_editing;
    bool m_hasProject;
    bool m_onDashboard;
    TodoPriority m_priority;
    std::optional<qint64> m_buildId;
    std::optional<QDateTime> m_due;
    RecurrenceDraft m_recur;

    QLineEdit *m_title = nullptr;
    QList<VFilterChip *> m_priorities;
    QLabel *m_dueText = nullptr;
    QPushButton *m_setDue = nullptr;
    QPushButton *m_clearDue = nullptr;
    QComboBox *m_repeat = nullptr;
    QWidget *m_monthPart = nullptr;
    QComboBox *m_monthDay = nullptr;
    QWidget *m_weekRow = nullptr;
    QList<VFilterChip *> m_weekdays;
    QComboBox *m_build = nullptr;
    QWidget *m_dashRow = nullptr;
    QCheckBox *m_dashCheck = nullptr;
};

} // namespace vexo

// The build editor: version, build number, platform, the changelog's entries, the build's tasks
// (an existing build) and the Released switch. Saving a build that becomes released stamps its
// release time, may fill an empty changelog from its completed tasks, and offers to mark its
// open tasks done. Nothing is written before Save, Add build or Delete.
#pragma once

#include "core/records/projects.h"
#include "core/records/todos.h"
#include "ui/editors/editor_frame.h"

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace vexo {

class BuildDialog : public EditorFrame {
    Q_OBJECT
public:
    // `openTodos` and `doneTodos`: the page's lists when the dialog opens.
    BuildDialog(std::optional<AppBuild> build, const Project &project, QList<Todo> openTodos, QList<Todo> doneTodos,
                QWidget *parent);

    bool editing() const { return m_build.has_value(); }
    QStringList entries() const;
    void setEntries(const QStringList &entries);
    void addEntry(int after = -1); // -1: at the end
    void removeEntry(int index);
    QList<Todo> tasks() const; // open, then completed, linked to the build

    QCoro::Task<> save();
    QCoro::Task<> remove();

    QList<QPushButton *> taskButtons() const { return m_taskButtons; }

private:
    void rebuildEntries(int focus = -1);
    void rebuildTasks();
    void refreshReleased();

    std::optional<AppBuild> m_build;
    Project m_project;
    QList<Todo> m_open;
    QList<Todo> m_done;
    QStringList m_entries;

    QLineEdit *m_version;
    QLineEdit *m_number;
    QLineEdit *m_platform;
    QWidget *m_entryBox;
    QVBoxLayout *m_entryRows;
    QLabel *m_nothing;
    QList<QLineEdit *> m_entryFields;
    QWidget *m_tasksBox = nullptr;
    QVBoxLayout *m_taskRows = nullptr;
    QLabel *m_tasksCaption = nullptr;
    QList<QPushButton *> m_taskButtons;
    QCheckBox *m_released;
    QLabel *m_releasedLabel;
};

// Opens the editor for `build`, or for a new build of `project`; completes when it closes.
QCoro::Task<> showBuildDialog(QWidget *parent, std::optional<AppBuild> build, Project project, QList<Todo> openTodos,
                              QList<Todo> doneTodos);

// "<n> open task(s) on this build": true for "Mark all done".
QCoro::Task<bool> askMarkTasksDone(QWidget *parent, QList<Todo> tasks);

} // namespace vexo

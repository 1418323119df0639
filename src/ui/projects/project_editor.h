// The project editor: a modal dialog that creates a project or changes or deletes one. Nothing
// is written before Save (or Delete); a failed write keeps the dialog open with what was typed.
#pragma once

#include "core/ops/removal_ops.h"
#include "core/records/launchers.h"
#include "core/records/projects.h"
#include "ui/editors/editor_frame.h"

#include <QHash>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace vexo {

class ProjectEditor : public EditorFrame {
    Q_OBJECT
public:
    // `project` none: a new project. `categories`: the vocabulary shown in the category list.
    ProjectEditor(std::optional<Project> project, QList<Tag> categories, QWidget *parent);

    // The picture picker; tests replace it. Returns the chosen file or "".
    static std::function<QString(QWidget *parent)> &imagePicker();

    enum class Field { name, tagline, platform, play, appStore, store, website, discord, repo, local, brand };
    QLineEdit *field(Field f) const { return m_fields.value(int(f)); }
    QLabel *runTargetLabel() const { return m_runTargetLabel; }
    QLabel *runHelp() const { return m_runHelp; }
    QComboBox *runTypeBox() const { return m_runType; }
    QPushButton *iconButton() const { return m_iconButton; }
    QString iconPath() const { return m_iconPath; }
    // The saved project after Save, or the deleted id after Delete.
    std::optional<Project> saved() const { return m_saved; }
    bool deleted() const { return m_deleted; }
    // What the delete took with it (the project, its to-dos and notes), for the Undo.
    const RemovedRows &removed() const { return m_removed; }

    QCoro::Task<> save();
    QCoro::Task<> remove();
    QCoro::Task<> chooseIcon();
    void setRunType(RunType t);

private:
    void refreshIcon();
    void refreshRunTarget();

    std::optional<Project> m_project;
    QList<Tag> m_categories;
    QString m_iconPath;
    QString m_categoryValue;
    ProjectStatus m_statusValue;
    RunType m_runTypeValue;
    std::optional<Project> m_saved;
    bool m_deleted = false;
    RemovedRows m_removed;

    QHash<int, QLineEdit *> m_fields;
    QWidget *m_preview = nullptr;
    QPushButton *m_iconButton = nullptr;
    QComboBox *m_category = nullptr;
    QComboBox *m_status = nullptr;
    QComboBox *m_runType = nullptr;
    QWidget *m_runBox = nullptr;
    QLabel *m_runTargetLabel = nullptr;
    QLineEdit *m_runTarget = nullptr;
    QLabel *m_runHelp = nullptr;
};

// Opens the editor over `parent` and completes when it closes; the dialog's outcome.
struct EditorOutcome {
    std::optional<Project> saved;
    bool deleted = false;
    RemovedRows removed; // after a delete: what Undo puts back
};
QCoro::Task<EditorOutcome> editProject(QWidget *parent, std::optional<Project> project, QList<Tag> categories);

} // namespace vexo

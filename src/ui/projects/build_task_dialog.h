// "Task for <label>": one line that becomes a to-do of the build's project, linked to the build.
#pragma once

#include "core/records/projects.h"
#include "ui/editors/vexo_modal.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace vexo {

class BuildTaskDialog : public VexoModal {
    Q_OBJECT
public:
    BuildTaskDialog(AppBuild build, QWidget *parent);
    QLineEdit *field() const { return m_field; }
    QPushButton *addButton() const { return m_add; }
    QLabel *errorLabel() const { return m_error; }
    // Saves the to-do and closes; blank text closes without writing; a failure stays open.
    QCoro::Task<> submit();

private:
    AppBuild m_build;
    QLineEdit *m_field;
    QLabel *m_error;
    QPushButton *m_add;
    bool m_busy = false;
};

QCoro::Task<> showBuildTaskDialog(QWidget *parent, AppBuild build);

} // namespace vexo

// "Log time": minutes and a project, saved as a session that starts now; the dialog closes once
// the session is stored.
#pragma once

#include "ui/editors/editor_frame.h"
#include "ui/focus/focus_data.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace vexo {

class FocusLogDialog : public EditorFrame {
    Q_OBJECT
public:
    FocusLogDialog(QWidget *parent, const FocusProjects &projects, std::optional<qint64> projectId);
    // Reads the field: a whole number (blanks around it allowed), else none.
    static std::optional<int> readMinutes(const QString &text);
    int minutes() const { return m_value; }
    std::optional<qint64> projectId() const;

private:
    QCoro::Task<> log();
    QLineEdit *m_minutes;
    QComboBox *m_project;
    int m_value = 0;
};

} // namespace vexo

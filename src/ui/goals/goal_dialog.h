// The goal dialog ("New goal" / "Edit goal"): it saves or deletes the goal itself and closes
// once the write succeeded.
#pragma once

#include "ui/editors/editor_frame.h"
#include "ui/goals/goals_data.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace vexo {

class GoalDialog : public EditorFrame {
    Q_OBJECT
public:
    enum Outcome { Saved = 1, Deleted = 2 };
    // `goal` none: a new goal.
    GoalDialog(QWidget *parent, const GoalsSnapshot &snap, std::optional<Goal> goal, const QDate &today);

    QLineEdit *titleField() const { return m_title; }
    // The goal as the dialog would save it.
    Goal result() const;

private:
    void setPeriod(const QString &period);
    QCoro::Task<> save();
    QCoro::Task<> remove();

    std::optional<Goal> m_goal;
    QString m_period;
    QLineEdit *m_title;
    QLineEdit *m_why;
    QPushButton *m_yearBtn;
    QPushButton *m_quarterBtn;
    QComboBox *m_year;
    QComboBox *m_quarter;
    QComboBox *m_project;
    QComboBox *m_habit;
};

} // namespace vexo

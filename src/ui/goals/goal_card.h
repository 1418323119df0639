// One goal: icon, title, tracked project or habit, days left and progress; expanded, the why,
// the milestones and the actions.
#pragma once

#include "ui/goals/goals_data.h"

#include <QFrame>

class QLabel;
class QPushButton;

namespace vexo {

class GoalCard : public QFrame {
    Q_OBJECT
public:
    GoalCard(const Goal &goal, const GoalsSnapshot &snap, const QDateTime &now, bool expanded,
             QWidget *parent = nullptr);
    qint64 goalId() const { return m_id; }
    bool expanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    QString leadingGlyph() const { return m_glyph; }

Q_SIGNALS:
    void toggled(qint64 goalId, bool expanded);
    void toggleMilestone(GoalMilestone milestone);
    void removeMilestone(qint64 milestoneId);
    void addMilestone(qint64 goalId);
    void setDone(qint64 goalId, bool done);
    void edit(qint64 goalId);

protected:
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    qint64 m_id;
    bool m_expanded;
    QWidget *m_more;
    QWidget *m_head;
    QLabel *m_percent;
    QLabel *m_daysLeft = nullptr;
    QLabel *m_pill = nullptr;
    QPushButton *m_status;
    QString m_glyph;
};

} // namespace vexo

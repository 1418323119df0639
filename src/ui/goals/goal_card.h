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
    // The place a deleted milestone's row held: its position among the rows shown and its height.
    struct HeldPlace {
        int index;
        int height;
        bool operator==(const HeldPlace &) const = default;
    };
    // `held`: places of deleted rows kept empty, so that the next row's close button does not
    // slide under the pointer that deleted the one before.
    GoalCard(const Goal &goal, const GoalsSnapshot &snap, const QDateTime &now, bool expanded,
             const QList<HeldPlace> &held = {}, QWidget *parent = nullptr);
    qint64 goalId() const { return m_id; }
    bool expanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    QString leadingGlyph() const { return m_glyph; }
    // The held places close up (the pointer has left the list).
    void freeHeldPlaces();

Q_SIGNALS:
    void toggled(qint64 goalId, bool expanded);
    void toggleMilestone(GoalMilestone milestone);
    void removeMilestone(qint64 milestoneId, GoalCard::HeldPlace place);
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
    QList<QWidget *> m_holes;
};

} // namespace vexo

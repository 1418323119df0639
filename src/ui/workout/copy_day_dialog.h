// Copying the selected weekday's routine over other weekdays, and the enlarged exercise picture.
#pragma once

#include "core/records/workout.h"
#include "ui/editors/editor_frame.h"

namespace vexo {

class VFilterChip;
class WorkoutScreen;

class CopyDayDialog : public EditorFrame {
    Q_OBJECT
public:
    CopyDayDialog(QWidget *parent, int fromWeekday);
    const QList<int> &chosen() const { return m_chosen; }
    QList<VFilterChip *> chips() const { return m_chips; }
    void toggle(int weekday);
    // The days the routine was copied over, once it was; empty before.
    const QList<int> &copied() const { return m_copied; }
    QCoro::Task<> copyDay();

private:
    int m_from;
    QList<int> m_chosen; // in the order chosen
    QList<int> m_copied;
    QList<VFilterChip *> m_chips;
};

// The copy dialog of the screen's selected weekday; replaces the chosen days in one step.
QCoro::Task<> showCopyDay(WorkoutScreen *screen);
QCoro::Task<> showZoom(QWidget *parent, Exercise exercise);

} // namespace vexo

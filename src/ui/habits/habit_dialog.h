// "Edit habit": the name and the weekdays of a habit; "Save" writes them and closes once stored.
#pragma once

#include "core/records/tracking.h"
#include "ui/editors/editor_frame.h"

#include <QList>

class QLineEdit;

namespace vexo {

class VFilterChip;

class HabitDialog : public EditorFrame {
    Q_OBJECT
public:
    HabitDialog(QWidget *parent, Habit habit);
    VFilterChip *chip(int weekday) const { return m_chips.value(weekday - 1); }
    QList<int> schedule() const { return m_schedule; }
    // The trimmed name, or `previous` when the field holds only blanks.
    QString nameOr(const QString &previous) const;
    QCoro::Task<> save();

private:
    void toggle(int weekday);
    Habit m_habit;
    QLineEdit *m_name;
    QList<VFilterChip *> m_chips;
    QList<int> m_schedule;
};

} // namespace vexo

// "Edit habit": the name and the weekdays of a habit, worked on in the dialog only.
#pragma once

#include "ui/editors/vexo_modal.h"

#include <QList>

class QLineEdit;

namespace vexo {

class VFilterChip;

class HabitDialog : public VexoModal {
    Q_OBJECT
public:
    HabitDialog(QWidget *parent, const QString &name, const QList<int> &schedule);
    QLineEdit *nameField() const { return m_name; }
    VFilterChip *chip(int weekday) const { return m_chips.value(weekday - 1); }
    QList<int> schedule() const { return m_schedule; }
    // The trimmed name, or `previous` when the field holds only blanks.
    QString nameOr(const QString &previous) const;

private:
    void toggle(int weekday);
    QLineEdit *m_name;
    QList<VFilterChip *> m_chips;
    QList<int> m_schedule;
};

} // namespace vexo

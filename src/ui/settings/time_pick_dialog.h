// The time-of-day picker of the sections' daily windows: hour and minute with a help text.
#pragma once

#include "ui/editors/vexo_modal.h"

#include <QTime>
#include <optional>

class QTimeEdit;
class QPushButton;

namespace vexo {

class TimePickDialog : public VexoModal {
    Q_OBJECT
public:
    TimePickDialog(const QString &help, QTime initial, QWidget *parent);
    QTimeEdit *editor() const { return m_edit; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    QTimeEdit *m_edit;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};

// Opens the picker; the picked time, or none when cancelled.
QCoro::Task<std::optional<QTime>> pickDayTime(QWidget *parent, QString help, QTime initial);

} // namespace vexo

// The time-of-day picker of the sections' daily windows: hour and minute with a help text.
#pragma once

#include "ui/editors/editor_frame.h"

#include <QTime>
#include <optional>

class QTimeEdit;
class QPushButton;

namespace vexo {

class TimePickDialog : public EditorFrame {
    Q_OBJECT
public:
    TimePickDialog(const QString &help, QTime initial, QWidget *parent);
    QTimeEdit *editor() const { return m_edit; }
    QPushButton *okButton() const { return primaryButton(); }

private:
    QTimeEdit *m_edit;
};

// Opens the picker; the picked time, or none when cancelled.
QCoro::Task<std::optional<QTime>> pickDayTime(QWidget *parent, QString help, QTime initial);

} // namespace vexo

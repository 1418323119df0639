// The time-of-day picker of the sections' daily windows: hour and minute with a help text.
#pragma once

#include "ui/editors/editor_frame.h"

#include <QTime>
#include <functional>
#include <optional>

class QTimeEdit;
class QPushButton;

namespace vexo {

class TimePickDialog : public EditorFrame {
    Q_OBJECT
public:
    // Stores what the picked time completes; a failure keeps the picker open with the reason.
    using Save = std::function<QCoro::Task<>(QTime picked)>;
    TimePickDialog(const QString &help, QTime initial, QWidget *parent, Save save = {});
    QTimeEdit *editor() const { return m_edit; }
    QPushButton *okButton() const { return primaryButton(); }

private:
    QCoro::Task<> storePicked();
    QTimeEdit *m_edit;
    Save m_save;
};

// Opens the picker; the picked time, or none when cancelled. With `save`, OK stores through it
// and the picker closes only once that succeeded.
QCoro::Task<std::optional<QTime>> pickDayTime(QWidget *parent, QString help, QTime initial,
                                              TimePickDialog::Save save = {});

} // namespace vexo

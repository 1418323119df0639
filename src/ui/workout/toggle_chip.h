// A chip of the workout section that is on or off.
#pragma once

#include <QPushButton>

namespace vexo::workout_kit {

// A chip that can be on or off: purple at 45 % with a purpleHi border when on.
class ToggleChip : public QPushButton {
    Q_OBJECT
public:
    ToggleChip(const QString &label, bool on, double px = 11, QWidget *parent = nullptr);
    void setOn(bool on);
    bool isOn() const { return m_on; }
    void setTodayMark(bool today);

private:
    void restyle();
    bool m_on;
    bool m_today = false;
};

} // namespace vexo::workout_kit

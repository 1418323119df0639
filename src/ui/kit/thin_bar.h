// A thin progress bar.
#pragma once

#include "ui/kit/tint.h"

#include <QWidget>

namespace vexo::kit {

// A thin rounded bar filled to `value` (0..1).
class ThinBar : public QWidget {
public:
    ThinBar(double value, Tint color, int height = 5, QWidget *parent = nullptr);
    void setValue(double v);
    double value() const { return m_value; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    double m_value;
    Tint m_color;
};

} // namespace vexo::kit

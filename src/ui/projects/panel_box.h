// The framed box of a project page panel.
#pragma once

#include <QColor>
#include <QFrame>

namespace vexo {

// The panels' box: panel colour at 55 %, a 1 px border in `accent` at 22 %, rounded corners.
class PanelBox : public QFrame {
public:
    explicit PanelBox(int radius, QWidget *parent = nullptr);
    void setAccent(const QColor &c);
    QColor accent() const { return m_accent; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    int m_radius;
    QColor m_accent;
};

} // namespace vexo

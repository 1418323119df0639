// The product's mark as the shell shows it.
#pragma once

#include <QWidget>

namespace vexo {

// The product's mark: a rounded tile with a purple gradient and a white "V".
class LogoTile : public QWidget {
    Q_OBJECT
public:
    LogoTile(int size, int radius, int letterSize, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    int m_radius;
    int m_letter;
};

} // namespace vexo

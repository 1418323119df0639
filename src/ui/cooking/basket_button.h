// The cooking header's basket button with its count badge.
#pragma once

#include <QToolButton>

class QLabel;

namespace vexo {

// The basket icon with the number of open items in a badge, hidden at 0.
class BasketButton : public QToolButton {
    Q_OBJECT
public:
    explicit BasketButton(QWidget *parent = nullptr);
    void setCount(int open);
    QLabel *badge() const { return m_badge; }

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void placeBadge();
    QLabel *m_badge;
};

} // namespace vexo

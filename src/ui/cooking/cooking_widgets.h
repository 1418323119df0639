// Small views of the cooking header: the two-segment unit switch and the basket button with
// its count badge.
#pragma once

#include <QToolButton>
#include <QWidget>

class QLabel;
class QPushButton;

namespace vexo {

// "Metric" / "US cups/oz"; chosen(value) gives "metric" or "us".
class UnitSwitch : public QWidget {
    Q_OBJECT
public:
    explicit UnitSwitch(QWidget *parent = nullptr);
    void setUnits(const QString &units);
    QPushButton *segment(int i) const { return i == 0 ? m_metric : m_us; }

Q_SIGNALS:
    void chosen(QString units);

private:
    void restyle();
    QPushButton *m_metric;
    QPushButton *m_us;
    QString m_units;
};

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

// Per-row hover amounts for a painted list: the hovered row rises to 1 and the row it left falls
// back to 0 over the same time, each step repainting the list.
#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QTimer>

class QWidget;

namespace vexo {

class RowHover : public QObject {
public:
    // `target` is repainted on every step; `ms` is the time from 0 to 1.
    RowHover(QWidget *target, double ms);

    int row() const { return m_row; }
    double of(int row) const { return m_amount.value(row); }
    // Whether any row is raised at all, even partly.
    bool raised() const
    {
        for (const double a : m_amount)
            if (a > 0)
                return true;
        return false;
    }
    void setRow(int row);
    // At once, without the animation: `row` fully raised (or none).
    void settle(int row);
    void clear();

private:
    void step();

    QWidget *m_target;
    double m_ms;
    int m_row = -1;
    QHash<int, double> m_amount;
    QTimer m_timer;
    QElapsedTimer m_clock;
};

} // namespace vexo

/*
 * Animates a hover amount per row with one 16 ms timer that runs only while some amount is still
 * moving. setRow only changes the target and wakes the timer; step does the moving, the clean-up
 * and the repaint.
 */
#include "ui/widgets/row_hover.h"

#include <QWidget>

namespace vexo {

RowHover::RowHover(QWidget *target, double ms) : QObject(target), m_target(target), m_ms(ms)
{
    m_timer.setInterval(16);
    connect(&m_timer, &QTimer::timeout, this, &RowHover::step);
}

void RowHover::setRow(int row)
{
    if (row == m_row)
        return;
    m_row = row;
    if (!m_timer.isActive()) {
        m_clock.start();
        m_timer.start();
    }
}

void RowHover::settle(int row)
{
    m_amount.clear();
    if (row >= 0)
        m_amount.insert(row, 1.0);
    m_row = row;
    m_target->update();
}

void RowHover::clear()
{
    m_amount.clear();
    m_row = -1;
}

void RowHover::step()
{
    // Steps follow elapsed time, not ticks: with m_ms at 160, a 16 ms tick moves each amount by
    // 0.1. The floor of 1 keeps progress when no whole millisecond has passed.
    const double dt = qMax<qint64>(1, m_clock.restart()) / m_ms;
    bool moving = false;
    if (m_row >= 0 && !m_amount.contains(m_row))
        m_amount.insert(m_row, 0);
    for (auto it = m_amount.begin(); it != m_amount.end();) {
        const double target = it.key() == m_row ? 1.0 : 0.0;
        double v = it.value();
        v = target > v ? qMin(target, v + dt) : qMax(target, v - dt);
        if (v <= 0 && target == 0) {
            it = m_amount.erase(it);
            continue;
        }
        moving = moving || v != target;
        it.value() = v;
        ++it;
    }
    if (!moving)
        m_timer.stop();
    m_target->update();
}

} // namespace vexo

/*
 * Turns two independent flags, on and today, into one style sheet: the setters store a flag and
 * restyle() derives fill and border from both, also when the theme hook runs.
 */
#include "ui/workout/toggle_chip.h"

#include "ui/kit/theme.h"

namespace vexo::workout_kit {

ToggleChip::ToggleChip(const QString &label, bool on, double px, QWidget *parent) : QPushButton(label, parent), m_on(on)
{
    setCursor(Qt::PointingHandCursor);
    setAutoDefault(false);
    setFont(vFont(px));
    onTheme(this, [this] { restyle(); });
}

// A style sheet set anew polishes the chip again: only a change of look sets one.
void ToggleChip::setOn(bool on)
{
    if (on == m_on)
        return;
    m_on = on;
    restyle();
}

void ToggleChip::setTodayMark(bool today)
{
    if (today == m_today)
        return;
    m_today = today;
    restyle();
}

void ToggleChip::restyle()
{
    QColor fill = m_on ? withAlphaF(Vexo::purple, 0.45) : Vexo::bg2;
    // On wins over the today mark: a chip with both gets the purpleHi border, and the
    // half-strength purple shows only while it is off.
    QColor border = m_on ? Vexo::purpleHi : (m_today ? withAlphaF(Vexo::purple, 0.5) : Vexo::line);
    auto rgba = [](const QColor &c) {
        // QColor::name() would drop the alpha, so the translucent colours are written as rgba().
        return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
    };
    setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:1px solid %3;border-radius:8px;"
                                 "padding:4px 10px;}")
                      .arg(rgba(fill), Vexo::text.name(), rgba(border)));
}

} // namespace vexo::workout_kit

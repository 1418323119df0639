#include "ui/widgets/filter_chip.h"

#include "ui/kit/theme.h"

#include <QPainter>
#include <QPainterPath>

namespace vexo {

VFilterChip::VFilterChip(const QColor &accent, const QString &label, bool selected, QWidget *parent)
    : QAbstractButton(parent), m_accent(accent), m_selected(selected)
{
    setText(label);
    setShortcut({}); // the label is painted as written: a category "Food & drink" binds no Alt+D
    setFont(vFont(12));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void VFilterChip::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

void VFilterChip::setAccent(const QColor &accent)
{
    if (m_accent == accent)
        return;
    m_accent = accent;
    update();
}

QSize VFilterChip::sizeHint() const
{
    const QFontMetrics fm(font());
    // 8 px chip padding and 4 px label padding on each side; 6 px above and below.
    return {fm.horizontalAdvance(text()) + 2 * (8 + 4) + 2, fm.height() + 2 * 6 + 2};
}

void VFilterChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(r, 8, 8);
    p.fillPath(path, Vexo::bg2);
    if (m_selected) {
        QColor fill = m_accent;
        fill.setAlphaF(0.5);
        p.fillPath(path, fill);
    } else if (underMouse()) {
        QColor wash = Vexo::purpleHi;
        wash.setAlphaF(0.08);
        p.fillPath(path, wash);
    }
    p.setPen(QPen(m_selected ? m_accent : Vexo::line, 1));
    p.drawPath(path);
    p.setPen(m_selected ? QColor(Qt::white) : Vexo::muted);
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, text());
}

VFilterChip *vFilterChip(const QColor &accent, const QString &label, std::function<void()> onTap, bool selected,
                         QWidget *parent)
{
    auto *chip = new VFilterChip(accent, label, selected, parent);
    if (onTap)
        QObject::connect(chip, &QAbstractButton::clicked, chip, [onTap = std::move(onTap)] { onTap(); });
    return chip;
}

} // namespace vexo

/*
 * Shows either a chip or a status badge, whichever was set last; each setter measures its content,
 * and paintEvent draws by the m_status flag.
 */
#include "ui/projects/chip_view.h"

#include "ui/projects/project_paint.h"
#include "ui/projects/projects_data.h"

#include <QPainter>

namespace vexo {

ChipView::ChipView(QWidget *parent) : QWidget(parent) { setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed); }

void ChipView::setChip(const QString &label, const QColor &color, double fontSize, char32_t icon)
{
    m_status = false;
    m_label = label;
    m_color = color;
    m_font = fontSize;
    m_icon = icon;
    // The extra 2 px make room for painting from 0.5, 0.5: a 40 by 18 chip gets a 42 by 20 widget.
    m_size = chipSize(label, fontSize, icon).toSize() + QSize(2, 2);
    updateGeometry();
    update();
}

void ChipView::setStatus(ProjectStatus s)
{
    m_status = true;
    m_statusValue = s;
    // Kept so that label() answers for a badge too.
    m_label = statusWord(s);
    m_size = statusBadgeSize(s).toSize() + QSize(2, 2);
    updateGeometry();
    update();
}

void ChipView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_status)
        paintStatusBadge(p, QPointF(0.5, 0.5), m_statusValue);
    else
        paintChip(p, QPointF(0.5, 0.5), m_label, m_color, m_font, m_icon);
}

} // namespace vexo

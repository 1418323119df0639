/*
 * Draws a fixed-size switch of three icon segments and turns a mouse release into a style choice.
 * Painting, hit testing and tooltips all go through kSegments and segmentRect, so a segment is
 * drawn where it is clicked. The owner sets the style silently with setStyleChoice, and a user's
 * click stores the style first and then emits chosen.
 */
#include "ui/projects/style_picker.h"

#include "ui/kit/theme.h"
#include "ui/projects/project_paint.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace vexo {

namespace {
constexpr int kSegW = 40, kSegH = 32;
struct Segment {
    CardStyle style;
    char32_t icon;
    const char *tip;
};
const Segment kSegments[] = {{CardStyle::squared, pglyph::grid, "Squared"},
                             {CardStyle::card, pglyph::rows, "Cards"},
                             {CardStyle::spotlight, pglyph::sparkle, "Spotlight"}};
} // namespace

StylePicker::StylePicker(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("stylePicker"));
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

void StylePicker::setStyleChoice(CardStyle s)
{
    m_style = s;
    update();
}

QRect StylePicker::segmentRect(CardStyle s) const { return QRect(int(s) * kSegW, 0, kSegW, kSegH); }

// The extra pixel makes room for the outline: it runs from 0.5 to 120.5, and its 1 px pen reaches
// 121.
QSize StylePicker::sizeHint() const { return {3 * kSegW + 1, kSegH + 1}; }

void StylePicker::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF all(0.5, 0.5, 3 * kSegW, kSegH);
    QPainterPath clip;
    clip.addRoundedRect(all, 9, 9);
    p.save();
    // The clip rounds the outer corners of the square segment fills. It has to be lifted before
    // the outline is drawn, or the outer half of that line would be cut off.
    p.setClipPath(clip);
    for (const Segment &s : kSegments) {
        const QRectF r = segmentRect(s.style);
        const bool on = s.style == m_style;
        p.fillRect(r, on ? Vexo::purpleDeep : Vexo::bg2);
        paintGlyph(p, r, s.icon, 17, on ? QColor(Qt::white) : Vexo::muted);
    }
    p.restore();
    p.setPen(QPen(Vexo::line, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(all, 9, 9);
    p.drawLine(QPointF(kSegW + 0.5, 0.5), QPointF(kSegW + 0.5, kSegH + 0.5));
    p.drawLine(QPointF(2 * kSegW + 0.5, 0.5), QPointF(2 * kSegW + 0.5, kSegH + 0.5));
}

void StylePicker::mouseReleaseEvent(QMouseEvent *e)
{
    for (const Segment &s : kSegments)
        if (segmentRect(s.style).contains(e->position().toPoint())) {
            m_style = s.style;
            update();
            Q_EMIT chosen(s.style);
            return;
        }
}

bool StylePicker::event(QEvent *e)
{
    if (e->type() == QEvent::ToolTip) {
        auto *he = static_cast<QHelpEvent *>(e);
        for (const Segment &s : kSegments)
            if (segmentRect(s.style).contains(he->pos())) {
                // Passing the segment's rectangle makes Qt hide the tip once the pointer leaves
                // that segment, so a tip does not linger over its neighbour.
                QToolTip::showText(he->globalPos(), QString::fromLatin1(s.tip), this, segmentRect(s.style));
                return true;
            }
        QToolTip::hideText();
        return true;
    }
    return QWidget::event(e);
}

} // namespace vexo

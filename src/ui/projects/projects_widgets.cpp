/*
 * Paints three small controls by hand and works out their sizes: a count pill, a three-way style
 * switch and a filter chip. Each setter stores the new value and asks for a repaint, and painting
 * reads only that stored state. The switch uses segmentRect for painting, clicks and tooltips
 * alike, so the three agree on where a segment lies. A click on the switch changes its own state
 * before chosen goes out, while the chip changes its look only through setSelected and reports
 * clicks as any QAbstractButton does.
 */
#include "ui/projects/projects_widgets.h"

#include "ui/kit/theme.h"
#include "ui/projects/project_paint.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace vexo {

// ---- live pill ----

LivePill::LivePill(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("livePill"));
    setCount(0);
}

void LivePill::setCount(int n)
{
    m_text = QString::number(n) + QStringLiteral(" live");
    // The size hint follows the text width, so a step from 9 to 10 needs a new layout pass; a
    // repaint alone would draw the longer text in the old width.
    updateGeometry();
    update();
}

QSize LivePill::sizeHint() const
{
    const QFontMetrics fm(cardFont(12, QFont::DemiBold));
    return {fm.horizontalAdvance(m_text) + 22, fm.height() + 8};
}

void LivePill::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(withAlphaF(Vexo::ok, 0.45), 1));
    p.setBrush(withAlphaF(Vexo::ok, 0.12));
    // The radius is half the height, which gives fully round ends: a 24 px high pill leaves 23 px
    // after the inset and a radius of 11.5. The cap of 20 takes over only above 41 px.
    p.drawRoundedRect(r, qMin(20.0, r.height() / 2), qMin(20.0, r.height() / 2));
    p.setPen(Vexo::ok);
    p.setFont(cardFont(12, QFont::DemiBold));
    p.drawText(rect(), Qt::AlignCenter, m_text);
}

// ---- style picker ----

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

// The place comes from the enum's number, not from the order of kSegments, so the styles must be
// numbered 0 to 2 to fit the fixed width. Number 1 covers x 40 to 79.
QRect StylePicker::segmentRect(CardStyle s) const { return QRect(int(s) * kSegW, 0, kSegW, kSegH); }

QSize StylePicker::sizeHint() const { return {3 * kSegW + 1, kSegH + 1}; }

void StylePicker::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF all(0.5, 0.5, 3 * kSegW, kSegH);
    QPainterPath clip;
    clip.addRoundedRect(all, 9, 9);
    p.save();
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
            // Sent even when the segment was already the chosen one. setStyleChoice sends nothing,
            // so an owner can set the style without hearing its own change back.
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
                QToolTip::showText(he->globalPos(), QString::fromLatin1(s.tip), this, segmentRect(s.style));
                return true;
            }
        QToolTip::hideText();
        return true;
    }
    return QWidget::event(e);
}

// ---- category chip ----

CategoryChip::CategoryChip(const QString &label, char32_t icon, const QColor &color, bool isAll, QWidget *parent)
    : QAbstractButton(parent), m_icon(icon), m_color(color), m_all(isAll)
{
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void CategoryChip::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

QSize CategoryChip::sizeHint() const
{
    const QFontMetrics fm(cardFont(12.5, QFont::Medium));
    // Left margin, icon, gap, text and right margin. The first three add up to the 30 at which
    // paintEvent starts the text, so change them together.
    return {10 + 15 + 5 + fm.horizontalAdvance(text()) + 12, 30};
}

void CategoryChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The "all" chip fills with purpleDeep when selected, but its outline still takes its own
    // colour.
    const QColor fill = m_selected ? withAlphaF(m_all ? Vexo::purpleDeep : m_color, 0.55) : Vexo::bg2;
    const QColor outline = m_selected ? withAlphaF(m_color, 0.8) : Vexo::line;
    p.setPen(QPen(outline, 1));
    p.setBrush(fill);
    p.drawRoundedRect(r, 8, 8);
    paintGlyph(p, QRectF(10, 0, 15, height()), m_icon, 15, m_selected ? QColor(Qt::white) : m_color);
    p.setPen(m_selected ? QColor(Qt::white) : Vexo::muted);
    p.setFont(cardFont(12.5, QFont::Medium));
    p.drawText(QRectF(30, 0, width() - 30 - 10, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

} // namespace vexo

/*
 * Builds and paints the small widgets the project page shares: a translucent panel,
 * palette-coloured labels, a round hover button, a fixed icon and a chip. The painted widgets keep
 * their look in members; a setter stores the new values and asks for a repaint, and paintEvent
 * draws from those members through the shared paint helpers. The chip also measures itself in its
 * setters, because its size hints only return the stored size.
 */
#include "ui/projects/project_page_bits.h"

#include "ui/kit/framed_box.h"
#include "ui/kit/theme.h"
#include "ui/projects/project_paint.h"
#include "ui/projects/projects_data.h"

#include <QPainter>
#include <QPainterPath>

namespace vexo {

PanelBox::PanelBox(int radius, QWidget *parent) : QFrame(parent), m_radius(radius), m_accent(Vexo::purple)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // paintEvent draws the border itself, so a QFrame frame would only add its width to the
    // contents margins.
    setFrameShape(QFrame::NoFrame);
}

void PanelBox::setAccent(const QColor &c)
{
    m_accent = c;
    update();
}

void PanelBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintFramedBox(p, rect(), m_radius, withAlphaF(Vexo::panel, 0.55), withAlphaF(m_accent, 0.22));
}

QLabel *panelCaption(const QString &text)
{
    auto *l = new QLabel(text);
    QFont f = vFont(11, QFont::Bold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.4);
    l->setFont(f);
    // The style sheet is built inside the callback so that each run reads the muted colour afresh;
    // a string built once would keep the old palette's colour.
    onTheme(
        l, [l] { l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(cssColor(Vexo::muted))); });
    return l;
}

QLabel *pageText(const QString &text, double px, int weight, std::function<QColor()> color)
{
    auto *l = new QLabel(text);
    l->setFont(vFont(px, weight));
    setTextColor(l, std::move(color));
    return l;
}

// Takes the colour as a function and calls it on each run of the callback, so the label gets the
// value that holds at that moment.
void setTextColor(QLabel *l, std::function<QColor()> color)
{
    onTheme(l, [l, color = std::move(color)] {
        l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(cssColor(color())));
    });
}

PageGlyphButton::PageGlyphButton(char32_t glyph, double size, const QColor &color, const QString &tooltip,
                                 QWidget *parent)
    : QAbstractButton(parent), m_glyph(glyph), m_size(size), m_color(color)
{
    setToolTip(tooltip);
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the button, but a click leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PageGlyphButton::setGlyph(char32_t glyph, const QColor &color)
{
    m_glyph = glyph;
    m_color = color;
    update();
}

QSize PageGlyphButton::sizeHint() const
{
    // With the Fixed policy a layout uses this as the exact size: a glyph of 18 gives a 30 by 30
    // button, the spare 12 px leaving room for the hover disc.
    const int s = int(m_size) + 12;
    return {s, s};
}

void PageGlyphButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Disabling the button does not clear m_hover, so the disc needs both checks.
    if (m_hover && isEnabled()) {
        p.setPen(Qt::NoPen);
        p.setBrush(withAlphaF(m_color, 0.12));
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
    paintGlyph(p, QRectF(rect()), m_glyph, m_size, isEnabled() ? m_color : withAlphaF(m_color, 0.5));
}

void PageGlyphButton::enterEvent(QEnterEvent *)
{
    m_hover = true;
    update();
}

void PageGlyphButton::leaveEvent(QEvent *)
{
    m_hover = false;
    update();
}

GlyphView::GlyphView(char32_t glyph, double size, const QColor &color, QWidget *parent)
    : QWidget(parent), m_glyph(glyph), m_size(size), m_color(color)
{
    setFixedSize(int(size) + 2, int(size) + 2);
}

void GlyphView::setColor(const QColor &c)
{
    m_color = c;
    update();
}

void GlyphView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintGlyph(p, QRectF(rect()), m_glyph, m_size, m_color);
}

ChipView::ChipView(QWidget *parent) : QWidget(parent) { setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed); }

void ChipView::setChip(const QString &label, const QColor &color, double fontSize, char32_t icon)
{
    m_status = false;
    m_label = label;
    m_color = color;
    m_font = fontSize;
    m_icon = icon;
    // The chip is painted from (0.5, 0.5), so it needs spare room: a 40 by 18 chip gets a 42 by 20
    // widget and ends at 40.5 by 18.5.
    m_size = chipSize(label, fontSize, icon).toSize() + QSize(2, 2);
    // A repaint alone would not resize the widget; the layout has to be told that the hint
    // changed.
    updateGeometry();
    update();
}

void ChipView::setStatus(ProjectStatus s)
{
    // The colour, font size and icon of an earlier chip stay stored but are not used until setChip
    // clears this flag.
    m_status = true;
    m_statusValue = s;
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

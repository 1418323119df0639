#include "ui/widgets/filter_chip.h"

#include "ui/kit/icons.h"
#include "ui/kit/theme.h"

#include <QPainter>
#include <QPainterPath>

namespace vexo {

namespace {
constexpr int kGlyph = 14;   // a glyph's size
constexpr int kGlyphGap = 5; // between the glyph and the label
} // namespace

VFilterChip::VFilterChip(const QColor &accent, const QString &label, bool selected, QWidget *parent)
    : QAbstractButton(parent), m_accent(accent), m_fill(accent), m_selected(selected)
{
    setText(label);
    setShortcut({}); // the label is painted as written: a category "Food & drink" binds no Alt+D
    setFont(vFont(12));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void VFilterChip::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

void VFilterChip::setAccent(const QColor &accent) { setColors(accent, accent); }

void VFilterChip::setColors(const QColor &accent, const QColor &selectedFill)
{
    m_accent = accent;
    m_fill = selectedFill;
    update();
}

void VFilterChip::useChoiceLook(const QString &glyph)
{
    m_glyph = glyph;
    m_ground = false;
    m_pad = 11;
    m_height = 30;
    m_fillAlpha = 0.6;
    setFont(vFont(12.5, QFont::Medium));
    updateGeometry();
    update();
}

QSize VFilterChip::sizeHint() const
{
    const QFontMetrics fm(font());
    const int glyph = m_glyph.isEmpty() ? 0 : kGlyph + kGlyphGap;
    // The padding on each side and 1 px of frame; a filter's height is its line's and 6 px above
    // and below.
    return {fm.horizontalAdvance(text()) + glyph + 2 * m_pad + 2, m_height > 0 ? m_height : fm.height() + 2 * 6 + 2};
}

void VFilterChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(r, 8, 8);
    if (m_ground)
        p.fillPath(path, Vexo::bg2);
    if (m_selected)
        p.fillPath(path, withAlphaF(m_fill, m_fillAlpha));
    else if (underMouse())
        p.fillPath(path, withAlphaF(Vexo::purpleHi, 0.08));
    p.setPen(QPen(m_selected ? m_accent : Vexo::line, 1));
    p.drawPath(path);
    int x = m_pad;
    if (!m_glyph.isEmpty()) {
        p.setFont(iconFont(kGlyph));
        p.setPen(m_selected ? QColor(Qt::white) : m_accent);
        p.drawText(QRect(x, 0, kGlyph, height()), Qt::AlignCenter, glyphText(m_glyph));
        x += kGlyph + kGlyphGap;
    }
    p.setFont(font());
    p.setPen(m_selected ? QColor(Qt::white) : Vexo::muted);
    p.drawText(QRect(x, 0, width() - x - m_pad, height()), Qt::AlignCenter, text());
}

VFilterChip *vFilterChip(const QColor &accent, const QString &label, std::function<void()> onTap, bool selected,
                         QWidget *parent)
{
    auto *chip = new VFilterChip(accent, label, selected, parent);
    if (onTap)
        QObject::connect(chip, &QAbstractButton::clicked, chip, [onTap = std::move(onTap)] { onTap(); });
    return chip;
}

VFilterChip *vChoiceChip(const QString &label, const QString &glyph, const QColor &color, QWidget *parent)
{
    auto *chip = new VFilterChip(color, label, false, parent);
    chip->useChoiceLook(glyph);
    chip->setAccessibleName(label);
    return chip;
}

} // namespace vexo

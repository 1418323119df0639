#include "ui/widgets/filter_chip.h"

#include "core/money.h"
#include "ui/kit/framed_box.h"
#include "ui/kit/icons.h"
#include "ui/kit/shaped_text.h"
#include "ui/kit/theme.h"
#include "ui/widgets/money_text.h"

#include <QPainter>

namespace vexo {

namespace {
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
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

void VFilterChip::setAccent(const QColor &accent) { setColors(accent, accent); }

void VFilterChip::setColors(const QColor &accent, const QColor &selectedFill)
{
    if (m_accent == accent && m_fill == selectedFill)
        return;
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

void VFilterChip::useCategoryLook(const QString &glyph)
{
    m_glyph = glyph;
    m_glyphSize = 15;
    m_groundWhenSelected = false;
    m_hoverWash = false;
    m_labelLeft = true;
    m_pad = 10;
    m_height = 30;
    m_fillAlpha = 0.55;
    m_frameAlpha = 0.8;
    setFont(vFont(12.5, QFont::Medium));
    setFocusPolicy(Qt::TabFocus);
    updateGeometry();
    update();
}

void VFilterChip::usePillLook(bool money)
{
    m_pill = true;
    m_money = money;
    updateGeometry();
    update();
}

void VFilterChip::useToggleLook(double px)
{
    m_toggle = true;
    m_groundWhenSelected = false;
    m_hoverWash = false;
    m_pad = 10;
    m_fillAlpha = 0.45;
    setFont(vFont(px));
    updateGeometry();
    update();
}

void VFilterChip::setMarked(bool marked)
{
    if (m_marked == marked)
        return;
    m_marked = marked;
    update();
}

QSize VFilterChip::sizeHint() const
{
    if (m_pill) {
        // Measured bold so that selecting a pill does not move its neighbours.
        if (m_hintText != text() || !m_hint.isValid()) {
            const QFontMetrics fm(vFont(12, QFont::Bold));
            m_hintText = text();
            m_hint = {fm.horizontalAdvance(m_hintText) + 2 * 10 + 4, fm.height() + 2 * 4 + 2};
        }
        return m_hint;
    }
    const QFontMetrics fm(font());
    const int glyph = m_glyph.isEmpty() ? 0 : m_glyphSize + kGlyphGap;
    // The padding on each side and 1 px of frame; a filter's height is its line's and 6 px above
    // and below, a toggle's 4 px.
    const int padY = m_toggle ? 4 : 6;
    // A toggle measures its label as a push button does, by its inked extent.
    const int label = m_toggle ? fm.size(Qt::TextShowMnemonic, text()).width() : fm.horizontalAdvance(text());
    return {label + glyph + 2 * m_pad + 2, m_height > 0 ? m_height : fm.height() + 2 * padY + 2};
}

namespace {
// `top` laid over `under`, as painting one over the other does.
QColor over(const QColor &top, const QColor &under)
{
    const double ta = top.alphaF(), ua = under.alphaF() * (1 - ta), a = ta + ua;
    if (a <= 0)
        return QColor(Qt::transparent);
    auto mix = [&](double t, double u) { return (t * ta + u * ua) / a; };
    QColor c;
    c.setRgbF(float(mix(top.redF(), under.redF())), float(mix(top.greenF(), under.greenF())),
              float(mix(top.blueF(), under.blueF())), float(a));
    return c;
}
} // namespace

void VFilterChip::paintEvent(QPaintEvent *)
{
    // A section's chip rows are painted again on every reload, dozens of chips at once: the box
    // comes from the picture cache and the label from its kept shaping.
    QPainter p(this);
    if (m_pill) {
        paintPill(p);
        return;
    }
    // A toggle takes its purples at paint time, so it follows palette switches.
    const QColor accent = m_toggle ? QColor(Vexo::purpleHi) : m_accent;
    QColor wash;
    if (m_selected)
        wash = withAlphaF(m_toggle ? QColor(Vexo::purple) : m_fill, m_fillAlpha);
    else if (m_hoverWash && underMouse())
        wash = withAlphaF(Vexo::purpleHi, 0.08);
    const bool grounded = m_ground && (m_groundWhenSelected || !m_selected);
    const QColor ground = grounded ? QColor(Vexo::bg2) : QColor(Qt::transparent);
    QColor frame = m_marked ? withAlphaF(Vexo::purple, 0.5) : QColor(Vexo::line);
    if (m_selected)
        frame = m_frameAlpha < 1 ? withAlphaF(accent, m_frameAlpha) : accent;
    paintFramedBox(p, rect(), 8, wash.isValid() ? over(wash, ground) : ground, frame);
    int x = m_pad;
    if (!m_glyph.isEmpty()) {
        paintGlyph(p, QRect(x, 0, m_glyphSize, height()), m_glyph, m_selected ? QColor(Qt::white) : accent);
        x += m_glyphSize + kGlyphGap;
    }
    if (m_toggle)
        p.setPen(Vexo::text);
    else
        p.setPen(m_selected ? QColor(Qt::white) : Vexo::muted);
    p.setFont(font());
    drawShapedLine(p, QRectF(x, 0, width() - x - m_pad, height()), m_labelLeft ? Qt::AlignLeft : Qt::AlignHCenter,
                   text());
}

void VFilterChip::paintPill(QPainter &p)
{
    const double bw = m_selected ? 1.4 : 1.0;
    paintFramedBox(p, rect(), qMin(20.0, (height() - bw) / 2), withAlphaF(m_accent, m_selected ? 0.3 : 0.1),
                   m_selected ? m_accent : withAlphaF(m_accent, 0.4), bw);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont f = vFont(12, m_selected ? QFont::Bold : QFont::Normal);
    if (m_money && Money::isHidden()) {
        paintMoneyText(p, rect(), text(), f, m_accent, Qt::AlignCenter, true);
        return;
    }
    // What paintMoneyText draws, from the kept shaping of the line.
    p.setFont(moneyFitFont(f, text(), width()));
    p.setPen(m_accent);
    drawShapedLine(p, QRectF(rect()), Qt::AlignHCenter, text());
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

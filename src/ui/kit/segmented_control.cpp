/*
 * Draws a row of joined checkable buttons and reports presses, while the selection itself lives in
 * one string, m_value. The constructor makes a button per segment and keeps m_buttons parallel to
 * m_segments, so one index serves both. A press leaves m_value alone and emits signals; the owner
 * answers with setValue, and restyle brings the buttons back in line with m_value.
 */
#include "ui/kit/segmented_control.h"

#include "ui/kit/icons.h"
#include "ui/kit/theme.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace vexo {

namespace {
// Qt takes a single ampersand in button text as a shortcut mark, so "A & B" has to become "A && B"
// to show as written.
QString noMnemonic(QString label) { return label.replace(QLatin1Char('&'), QStringLiteral("&&")); }
} // namespace

SegmentedControl::SegmentedControl(QList<Segment> segments, const Look &look, QWidget *parent)
    : QWidget(parent), m_segments(std::move(segments)), m_look(look)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int i = 0; i < m_segments.size(); ++i) {
        const Segment &s = m_segments[i];
        auto *b = new QToolButton;
        b->setObjectName(QStringLiteral("segment_") + s.value);
        b->setCheckable(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setIconSize(QSize(m_look.iconPx, m_look.iconPx));
        if (m_look.height > 0)
            b->setFixedHeight(m_look.height);
        b->setText(noMnemonic(s.label));
        b->setToolTip(s.tooltip);
        // The empty label is tested first, so a segment with neither label nor glyph still counts
        // as icon-only.
        b->setToolButtonStyle(s.label.isEmpty()   ? Qt::ToolButtonIconOnly
                              : s.glyph.isEmpty() ? Qt::ToolButtonTextOnly
                                                  : Qt::ToolButtonTextBesideIcon);
        if (s.label.isEmpty())
            b->setFixedWidth(m_look.glyphOnlyWidth);
        connect(b, &QToolButton::clicked, this, [this, i] {
            const bool again = m_segments[i].value == m_value;
            // The click has already toggled the button, so its check mark is put back to what
            // m_value says before the signals go out. With "a" selected, pressing "b" checks b,
            // this unchecks it, and it takes setValue("b") to check it again.
            restyle(); // the owner decides what is selected
            if (again && !m_repeat)
                return;
            Q_EMIT chosen(m_segments[i].value);
            Q_EMIT picked(i);
        });
        m_buttons << b;
        row->addWidget(b);
    }
    // onTheme runs its callback at once, which gives the buttons their first styling, so this has
    // to follow the loop that makes them.
    onTheme(this, [this] { restyle(); });
}

// Emits nothing, so an owner can call it from a handler of chosen or picked without starting a
// loop.
void SegmentedControl::setValue(const QString &value)
{
    m_value = value;
    restyle();
}

QString SegmentedControl::selected() const
{
    const int i = selectedIndex();
    return i < 0 ? QString() : m_segments[i].value;
}

int SegmentedControl::selectedIndex() const
{
    // Values should differ between segments: the first match wins here, while restyle turns on
    // each match. Until setValue is called m_value is empty and matches only a segment whose value
    // is empty.
    for (int i = 0; i < m_segments.size(); ++i)
        if (m_segments[i].value == m_value)
            return i;
    return -1;
}

void SegmentedControl::setLabel(int i, const QString &label)
{
    // An index out of range yields a null button and changes nothing.
    if (QToolButton *b = m_buttons.value(i)) {
        m_segments[i].label = label;
        b->setText(noMnemonic(label));
    }
}

void SegmentedControl::restyle()
{
    const int last = int(m_buttons.size()) - 1;
    const QString r = QStringLiteral("%1px").arg(m_look.radius);
    for (int i = 0; i <= last; ++i) {
        QToolButton *b = m_buttons[i];
        const bool on = m_segments[i].value == m_value;
        // setChecked does not emit clicked, so restyling is never taken for a press.
        b->setChecked(on);
        // Only what changed: a new font or sheet makes the button polish and lay out again.
        const QFont font = vFont(m_look.fontPx, on ? m_look.weightOn : m_look.weightOff);
        if (b->font() != font)
            b->setFont(font);
        const bool soft = m_look.fill == Look::Fill::Soft;
        const QColor ink = m_look.textInk ? Vexo::text : on ? (soft ? Vexo::text : QColor(Qt::white)) : Vexo::muted;
        if (!m_segments[i].glyph.isEmpty())
            setGlyphIcon(b, m_segments[i].glyph, ink);
        const QString fill = soft ? (on ? cssColor(withAlphaF(Vexo::purple, 0.45)) : QStringLiteral("transparent"))
                                  : cssColor(!on                                 ? Vexo::bg2
                                             : m_look.fill == Look::Fill::Purple ? Vexo::purple
                                                                                 : Vexo::purpleDeep);
        const QColor border = soft && on ? Vexo::purpleHi : Vexo::line;
        // Only the outer ends are rounded. With three segments and a radius of 8, the first gets
        // 8px on its left corners, the middle none, the last 8px on its right; a lone segment is
        // both first and last and gets all four.
        QString css = QStringLiteral("QToolButton { color: %1; background: %2; border: 1px solid %3; margin: 0; "
                                     "padding: %4; border-top-left-radius: %5; border-bottom-left-radius: %5; "
                                     "border-top-right-radius: %6; border-bottom-right-radius: %6; }")
                          .arg(cssColor(ink), fill, cssColor(border), m_look.padding, i == 0 ? r : QStringLiteral("0"),
                               i == last ? r : QStringLiteral("0"));
        // The left neighbour's right border already draws this line. The rule must come after the
        // main one to override its border.
        if (m_look.sharedEdges && i > 0)
            css += QStringLiteral("QToolButton { border-left: none; }");
        if (m_look.hoverBorder)
            css += QStringLiteral("QToolButton:hover { border-color: %1; }").arg(cssColor(Vexo::purpleHi));
        setSheet(b, css);
    }
}

} // namespace vexo

/*
 * Builds a row of tool buttons that look like one control and paints the one whose value is
 * current as selected. A click only announces the chosen value; the selection moves when the owner
 * answers with setValue(), which restyles every button. Buttons and segments are matched by index,
 * so both lists must keep the same order and length.
 */
#include "ui/backlog/films/kind_switch.h"

#include "ui/icons.h"
#include "ui/theme.h"
#include "ui/widgets/vexo_widgets.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace vexo {

KindSwitch::KindSwitch(QList<Segment> segments, int height, QWidget *parent)
    : QWidget(parent), m_segments(std::move(segments))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (int i = 0; i < m_segments.size(); ++i) {
        auto *b = new QToolButton;
        b->setObjectName(QStringLiteral("kindSegment"));
        b->setText(m_segments[i].label);
        b->setToolButtonStyle(m_segments[i].glyph.isEmpty() ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextBesideIcon);
        b->setFixedHeight(height);
        b->setFont(vFont(12.5, QFont::DemiBold));
        b->setCursor(Qt::PointingHandCursor);
        connect(b, &QToolButton::clicked, this, [this, i] {
            // A click on the current segment is silent, so listeners hear of changes only. m_value
            // is left alone here.
            if (m_segments[i].value == m_value)
                return;
            Q_EMIT chosen(m_segments[i].value);
        });
        row->addWidget(b);
        m_buttons << b;
    }
    // Colours are written into the style sheets and icons, so a theme change has to build them
    // again.
    onTheme(this, [this] { restyle(); });
}

void KindSwitch::setValue(const QString &value)
{
    m_value = value;
    restyle();
}

void KindSwitch::restyle()
{
    const int n = int(m_buttons.size());
    for (int i = 0; i < n; ++i) {
        // A value that matches no segment leaves them all unselected.
        const bool on = m_segments[i].value == m_value;
        QToolButton *b = m_buttons[i];
        if (!m_segments[i].glyph.isEmpty())
            b->setIcon(glyphIcon(m_segments[i].glyph, on ? QColor(Qt::white) : Vexo::muted));
        // Only the outer ends of the row are rounded; inner corners stay square so the segments
        // join.
        const QString left = i == 0 ? QStringLiteral("8px") : QStringLiteral("0");
        const QString right = i == n - 1 ? QStringLiteral("8px") : QStringLiteral("0");
        // Every segment but the first drops its left border, so a joint shows one line, the right
        // border of its neighbour, and not two.
        b->setStyleSheet(QStringLiteral("QToolButton { background: %1; color: %2; border: 1px solid %3; "
                                        "border-top-left-radius: %4; border-bottom-left-radius: %4; "
                                        "border-top-right-radius: %5; border-bottom-right-radius: %5; "
                                        "padding: 0 12px; %6 }")
                             .arg(cssColor(on ? Vexo::purpleDeep : Vexo::bg2),
                                  cssColor(on ? QColor(Qt::white) : Vexo::muted), cssColor(Vexo::line), left, right,
                                  i > 0 ? QStringLiteral("border-left: none;") : QString()));
    }
}

} // namespace vexo

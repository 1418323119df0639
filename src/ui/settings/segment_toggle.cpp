/*
 * Draws two joined buttons as one switch and reports clicks on the one that is not selected. A
 * click does not change the selection: it emits picked(), and the owner answers with
 * setSelected(), which redraws both segments. Colours and icons are worked out in restyle() from
 * m_selected and the current theme.
 */
#include "ui/settings/segment_toggle.h"

#include "ui/icons.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace vexo {

SegmentToggle::SegmentToggle(const QString &first, const QString &second, const QString &firstIcon,
                             const QString &secondIcon, QWidget *parent)
    : QWidget(parent), m_icons{firstIcon, secondIcon}
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_first = new QPushButton(first);
    m_second = new QPushButton(second);
    for (int i = 0; i < 2; ++i) {
        QPushButton *b = segment(i);
        b->setCursor(Qt::PointingHandCursor);
        b->setAutoDefault(false);
        b->setFixedHeight(30);
        b->setIconSize(QSize(14, 14));
        row->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, i] {
            if (i != m_selected)
                Q_EMIT picked(i);
        });
    }
    onTheme(this, [this] { restyle(); });
}

void SegmentToggle::setSelected(int index)
{
    // Anything but 1 counts as the first segment, so m_selected is always 0 or 1.
    m_selected = index == 1 ? 1 : 0;
    restyle();
}

void SegmentToggle::restyle()
{
    for (int i = 0; i < 2; ++i) {
        const bool on = i == m_selected;
        const QString near = i == 0 ? QStringLiteral("left") : QStringLiteral("right");
        const QString far = i == 0 ? QStringLiteral("right") : QStringLiteral("left");
        // Only the outer corners are round. The radius of 15 px is half the fixed height of 30,
        // which makes each end a half circle.
        segment(i)->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; padding: 0 12px;"
                           " font-size: 12px; min-width: 0; border-top-%4-radius: 15px; border-bottom-%4-radius: 15px;"
                           " border-top-%5-radius: 0; border-bottom-%5-radius: 0; font-weight: %6; }")
                .arg(cssColor(on ? Vexo::purpleDeep : Vexo::bg2), cssColor(on ? QColor(Qt::white) : Vexo::muted),
                     cssColor(Vexo::line), near, far, on ? QStringLiteral("600") : QStringLiteral("400")));
        // The glyph is made anew because its colour follows the selection, like the text.
        if (!m_icons[i].isEmpty())
            segment(i)->setIcon(glyphIcon(m_icons[i], on ? QColor(Qt::white) : Vexo::muted));
    }
}

} // namespace vexo

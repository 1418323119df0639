/*
 * Shows a row of joined buttons whose selection belongs to the owner. A click only emits chosen();
 * the selection moves when the owner calls setValue(), which checks the matching button and
 * restyles the row. m_segments and m_buttons run in parallel, so one index serves both.
 */
#include "ui/backlog/backlog_segments.h"

#include "ui/icons.h"
#include "ui/theme.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace vexo {

BacklogSegments::BacklogSegments(QList<Segment> segments, QWidget *parent)
    : QWidget(parent), m_segments(std::move(segments))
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
        b->setIconSize(QSize(17, 17));
        b->setFixedHeight(34);
        b->setText(QString(s.label).replace(QLatin1Char('&'), QStringLiteral("&&"))); // no mnemonic
        b->setToolTip(s.tooltip);
        // Fixed at construction: setLabel() changes the text, not this style or the width.
        b->setToolButtonStyle(s.label.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
        if (s.label.isEmpty())
            b->setFixedWidth(40);
        // Qt has already toggled the button when this runs. With "games" selected, a click on
        // "films" checks it, this line unchecks it, and chosen("films") lets the owner decide.
        connect(b, &QToolButton::clicked, this, [this, i] {
            // The owner decides what is selected.
            m_buttons[i]->setChecked(m_value == m_segments[i].value);
            Q_EMIT chosen(m_segments[i].value);
        });
        m_buttons << b;
        row->addWidget(b);
    }
    onTheme(this, [this] { restyle(); });
}

// An index out of range does nothing. The segment keeps the plain label; only the button gets
// doubled ampersands.
void BacklogSegments::setLabel(int i, const QString &label)
{
    if (QToolButton *b = m_buttons.value(i)) {
        m_segments[i].label = label;
        b->setText(QString(label).replace(QLatin1Char('&'), QStringLiteral("&&")));
    }
}

// Emits nothing, so the owner can call it from its chosen() handler without a loop.
void BacklogSegments::setValue(const QString &value)
{
    m_value = value;
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setChecked(m_segments[i].value == value);
    restyle();
}

QString BacklogSegments::selected() const
{
    for (int i = 0; i < m_buttons.size(); ++i)
        if (m_buttons[i]->isChecked())
            return m_segments[i].value;
    return {};
}

void BacklogSegments::restyle()
{
    const int last = int(m_buttons.size()) - 1;
    // Only outer corners are rounded: of three segments the first gets the left pair, the last the
    // right pair; a lone segment gets all four.
    for (int i = 0; i <= last; ++i) {
        QToolButton *b = m_buttons[i];
        const bool on = b->isChecked();
        b->setIcon(glyphIcon(m_segments[i].glyph, on ? QColor(Qt::white) : Vexo::muted));
        QString radius;
        if (i == 0)
            radius += QStringLiteral("border-top-left-radius: 9px; border-bottom-left-radius: 9px;");
        if (i == last)
            radius += QStringLiteral("border-top-right-radius: 9px; border-bottom-right-radius: 9px;");
        b->setStyleSheet(QStringLiteral("QToolButton { color: %1; background: %2; border: 1px solid %3; %4 "
                                        "margin: 0; padding: 0 12px; font-size: 13px; font-weight: 600; }"
                                        "QToolButton:hover { border-color: %5; }")
                             .arg(cssColor(on ? QColor(Qt::white) : Vexo::muted),
                                  cssColor(on ? Vexo::purpleDeep : Vexo::bg2), cssColor(Vexo::line), radius,
                                  cssColor(Vexo::purpleHi)));
    }
}

} // namespace vexo

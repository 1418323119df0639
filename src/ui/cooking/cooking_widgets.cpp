/*
 * Builds the two small controls of the cooking header: a pair of joined buttons for the unit
 * system and a basket button with a count badge. Both only show what their owner tells them: a
 * click on a segment emits chosen() and leaves the highlight where it was until setUnits() is
 * called, and setCount() fills the badge. The segments are styled from the stored units and the
 * theme colours, while the badge is placed by hand because it sits in no layout.
 */
#include "ui/cooking/cooking_widgets.h"

#include "core/settings/cooking_settings.h"
#include "ui/cooking/recipe_card.h"
#include "ui/icons.h"
#include "ui/theme.h"
#include "ui/widgets/vexo_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace vexo {

UnitSwitch::UnitSwitch(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("unitSwitch"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_metric = new QPushButton(QStringLiteral("Metric"));
    m_us = new QPushButton(QStringLiteral("US cups/oz"));
    for (QPushButton *b : {m_metric, m_us}) {
        b->setCursor(Qt::PointingHandCursor);
        b->setAutoDefault(false);
        b->setFixedHeight(32);
        row->addWidget(b);
    }
    connect(m_metric, &QPushButton::clicked, this,
            [this] { Q_EMIT chosen(QString::fromLatin1(cooking_settings::kUnitsDefault)); });
    connect(m_us, &QPushButton::clicked, this,
            [this] { Q_EMIT chosen(QString::fromLatin1(cooking_settings::kUnitsUs)); });
    // Colours are written into the style sheets as text, so a change of theme reaches the segments
    // only by running restyle() again.
    onTheme(this, [this] { restyle(); });
}

void UnitSwitch::setUnits(const QString &units)
{
    m_units = units;
    restyle();
}

void UnitSwitch::restyle()
{
    // Only the exact US value lights the right segment; every other string falls to Metric, so one
    // of the two is lit at any time.
    const bool us = m_units == QLatin1String(cooking_settings::kUnitsUs);
    // %4 is the rounded outer side and %5 the square inner one. The left segment gets left and
    // right, the other the reverse, so the two meet in a straight edge and read as one pill.
    auto style = [](bool on, bool left) {
        return QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; padding: 0 12px;"
                              " font-size: 12px; border-top-%4-radius: 16px; border-bottom-%4-radius: 16px;"
                              " border-top-%5-radius: 0; border-bottom-%5-radius: 0; font-weight: %6; }")
            .arg(on ? cssColor(withAlphaF(Vexo::purple, 0.45)) : QStringLiteral("transparent"),
                 cssColor(on ? Vexo::text : Vexo::muted), cssColor(on ? Vexo::purpleHi : Vexo::line),
                 left ? QStringLiteral("left") : QStringLiteral("right"),
                 left ? QStringLiteral("right") : QStringLiteral("left"),
                 on ? QStringLiteral("600") : QStringLiteral("400"));
    };
    m_metric->setStyleSheet(style(!us, true));
    m_us->setStyleSheet(style(us, false));
}

BasketButton::BasketButton(QWidget *parent) : QToolButton(parent)
{
    setObjectName(QStringLiteral("basketButton"));
    setIcon(glyphIcon(QStringLiteral("shopping_basket"), kCookAccent));
    setIconSize(QSize(22, 22));
    setToolTip(QStringLiteral("Shopping list"));
    setAccessibleName(QStringLiteral("Shopping list"));
    setCursor(Qt::PointingHandCursor);
    setAutoRaise(true);
    setFixedSize(40, 36);
    m_badge = new QLabel(this);
    m_badge->setObjectName(QStringLiteral("basketBadge"));
    m_badge->setAlignment(Qt::AlignCenter);
    // The badge covers a corner of the button, so clicks on it have to pass through.
    m_badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_badge->setStyleSheet(QStringLiteral("QLabel { background: #E7784E; color: white; border-radius: 8px;"
                                          " font-size: 10px; font-weight: 700; padding: 0 4px; }"));
    m_badge->hide();
}

void BasketButton::setCount(int open)
{
    m_badge->setText(QString::number(open));
    m_badge->setVisible(open > 0);
    placeBadge();
}

void BasketButton::resizeEvent(QResizeEvent *e)
{
    QToolButton::resizeEvent(e);
    placeBadge();
}

void BasketButton::placeBadge()
{
    m_badge->adjustSize();
    // At least as wide as it is high, so a short count still gets full round ends. A 23 px label
    // on the 40 px button starts at x = 17.
    const int w = qMax(16, m_badge->width());
    m_badge->setGeometry(width() - w, 0, w, 16);
}

} // namespace vexo

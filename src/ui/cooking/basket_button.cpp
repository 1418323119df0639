/*
 * Draws a flat basket button and keeps a small count label pinned to its top right corner. A new
 * count or a new button size leads to the same placement step, because either can move or widen
 * the label.
 */
#include "ui/cooking/basket_button.h"

#include "ui/cooking/recipe_card.h"
#include "ui/kit/icons.h"

#include <QLabel>

namespace vexo {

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
    // Without this the label would swallow clicks on the button's corner.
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
    // Height 16 with radius 8 makes a one-digit badge round; a wider number grows to the left,
    // since the right edge stays put.
    const int w = qMax(16, m_badge->width());
    m_badge->setGeometry(width() - w, 0, w, 16);
}

} // namespace vexo

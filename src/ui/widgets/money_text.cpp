#include "ui/widgets/money_text.h"

#include "core/money.h"
#include "services/error_log.h"
#include "ui/icons.h"
#include "ui/theme.h"

#include <QGraphicsBlurEffect>
#include <QImage>
#include <QPainter>

namespace vexo {

MoneyText::MoneyText(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    connect(&Money::changed(), &ObservableInt::valueChanged, this, &MoneyText::follow);
    follow();
}

void MoneyText::follow()
{
    m_blurred = Money::isHidden();
    if (m_blurred) {
        auto *blur = new QGraphicsBlurEffect(this);
        blur->setBlurRadius(14); // about a sigma of 7
        blur->setBlurHints(QGraphicsBlurEffect::QualityHint);
        setGraphicsEffect(blur);
    } else {
        setGraphicsEffect(nullptr);
    }
}

MoneyHideButton::MoneyHideButton(QWidget *parent) : QToolButton(parent)
{
    setAutoRaise(true);
    setIconSize(QSize(18, 18));
    setCursor(Qt::PointingHandCursor);
    connect(&Money::changed(), &ObservableInt::valueChanged, this, &MoneyHideButton::follow);
    connect(this, &QToolButton::clicked, this, [] { runLogged(Money::setHidden(!Money::isHidden())); });
    follow();
}

void MoneyHideButton::follow()
{
    const bool hidden = Money::isHidden();
    setIcon(hidden ? glyphIcon(QStringLiteral("visibility_off"), VColor::purpleHi)
                   : glyphIcon(QStringLiteral("visibility"), VColor::faint));
    setToolTip(hidden ? QStringLiteral("Show amounts") : QStringLiteral("Hide amounts"));
}

void paintMoneyText(QPainter *p, const QRect &rect, const QString &text, int flags)
{
    if (!Money::isHidden()) {
        p->drawText(rect, flags, text);
        return;
    }
    // Shrunk and scaled back up: a cheap blur that keeps the amount's place and colour.
    const qreal dpr = p->device() ? p->device()->devicePixelRatioF() : 1.0;
    QImage img(rect.size() * dpr, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    img.fill(Qt::transparent);
    {
        QPainter ip(&img);
        ip.setFont(p->font());
        ip.setPen(p->pen());
        ip.drawText(QRect(QPoint(0, 0), rect.size()), flags, text);
    }
    const QImage small = img.scaled(std::max(1, img.width() / 7), std::max(1, img.height() / 7), Qt::IgnoreAspectRatio,
                                    Qt::SmoothTransformation);
    QImage back = small.scaled(img.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    back.setDevicePixelRatio(dpr);
    p->save();
    p->setOpacity(p->opacity() * 0.85);
    p->drawImage(rect.topLeft(), back);
    p->restore();
}

} // namespace vexo

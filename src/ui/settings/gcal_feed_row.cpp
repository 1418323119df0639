#include "ui/settings/gcal_feed_row.h"

#include "ui/settings/settings_switch.h"
#include "ui/widgets/clamped_text.h"
#include "ui/widgets/icon_button.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace vexo {

const QList<quint32> &gcalColors()
{
    static const QList<quint32> colors = {0xFF4EA7E7, 0xFF4EE7A7, 0xFFE7784E, 0xFFE74E9C,
                                          0xFF4EE7C8, 0xFFC77DFF, 0xFFE7C84E};
    return colors;
}

quint32 nextGcalColor(quint32 current)
{
    const QList<quint32> &c = gcalColors();
    const qsizetype at = c.indexOf(current);
    return at < 0 ? c.first() : c.at((at + 1) % c.size());
}

GcalColorDot::GcalColorDot(QWidget *parent) : QAbstractButton(parent)
{
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Event color \u2014 tap to change"));
}

void GcalColorDot::setColor(quint32 argb)
{
    m_color = argb;
    update();
}

void GcalColorDot::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(underMouse() ? QPen(Vexo::text, 1.5) : Qt::NoPen);
    p.setBrush(QColor::fromRgba(m_color));
    p.drawEllipse(QRectF(3, 3, 16, 16));
}

GcalFeedRow::GcalFeedRow(const GCalCalendar &feed, QWidget *parent) : QFrame(parent), m_feed(feed)
{
    setObjectName(QStringLiteral("gcalFeedRow"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 6, 8);
    row->setSpacing(8);
    m_switch = new SettingsSwitch;
    m_switch->setChecked(feed.enabled);
    row->addWidget(m_switch);
    m_dot = new GcalColorDot;
    m_dot->setColor(feed.color);
    row->addWidget(m_dot);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_name = new ClampedLabel(feed.name, 1);
    m_name->setFont(vFont(13, QFont::DemiBold));
    m_url = new ClampedLabel(feed.url, 1);
    m_url->setFont(vFont(11.5));
    m_name->setToolTip(feed.name);
    m_url->setToolTip(feed.url);
    texts->addWidget(m_name);
    texts->addWidget(m_url);
    row->addLayout(texts, 1);
    m_edit = vIconButton(QStringLiteral("edit"), 18, QStringLiteral("Edit"));
    m_remove = vIconButton(QStringLiteral("delete"), 18, QStringLiteral("Remove"), VColor::err);
    row->addWidget(m_edit);
    row->addWidget(m_remove);
    connect(m_switch, &QAbstractButton::clicked, this, [this](bool on) {
        // Shows the stored state until the card has written the change and read the list again.
        m_switch->setChecked(m_feed.enabled);
        Q_EMIT switched(on);
    });
    connect(m_dot, &QAbstractButton::clicked, this, &GcalFeedRow::colorTapped);
    connect(m_edit, &QToolButton::clicked, this, &GcalFeedRow::editRequested);
    connect(m_remove, &QToolButton::clicked, this, &GcalFeedRow::removeRequested);
    onTheme(this, [this] { restyle(); });
}

void GcalFeedRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Vexo::line, 1));
    p.setBrush(Vexo::bg2);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

void GcalFeedRow::restyle()
{
    update();
    m_name->setColor(m_feed.enabled ? Vexo::text : Vexo::faint);
    m_url->setColor(Vexo::faint);
}

} // namespace vexo

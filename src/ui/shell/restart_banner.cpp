#include "ui/shell/restart_banner.h"

#include "core/app_db.h"
#include "services/backup.h"
#include "ui/kit/icons.h"
#include "ui/kit/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace vexo {

RestartBanner::RestartBanner(std::function<void()> restart, QWidget *parent)
    : QFrame(parent), m_restartNow(std::move(restart))
{
    setObjectName(QStringLiteral("restartBanner"));
    ObservableValue &refusal = AppDb::instance().writeRefusal;
    connect(&refusal, &ObservableValue::valueChanged, this, &RestartBanner::follow);
    follow(refusal.value());
}

void RestartBanner::build()
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 12, 8);
    row->setSpacing(10);
    row->addWidget(new VIcon(QStringLiteral("pause"), 18, VColor::warn), 0, Qt::AlignVCenter);
    m_text = new QLabel;
    m_text->setObjectName(QStringLiteral("restartText"));
    m_text->setFont(vFont(13));
    m_text->setWordWrap(true);
    row->addWidget(m_text, 1);
    m_restart = new QPushButton(glyphIcon(QStringLiteral("restart_alt"), VColor::text), QStringLiteral("Restart now"));
    m_restart->setObjectName(QStringLiteral("restartButton"));
    m_restart->setIconSize(QSize(16, 16));
    m_restart->setAutoDefault(false);
    m_restart->setCursor(Qt::PointingHandCursor);
    setButtonKind(m_restart, ButtonKind::filled);
    row->addWidget(m_restart, 0, Qt::AlignVCenter);
    connect(m_restart, &QPushButton::clicked, this, [this] {
        if (m_restartNow)
            m_restartNow();
    });
}

void RestartBanner::follow(const QVariant &refusal)
{
    // Only the pause after a move waits for a restart; while the copy runs, the card shows it.
    const bool paused = refusal.toString() == BackupService::pausedMessage();
    // Made when first shown: hidden, its text and button would still be measured with the
    // window's first layout, for a banner almost no start shows.
    if (paused && !m_text)
        build();
    if (m_text)
        m_text->setText(paused ? refusal.toString() : QString());
    setVisible(paused);
}

void RestartBanner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Vexo::bg2);
    p.fillRect(rect(), withAlphaF(Vexo::warn, 0.14));
    p.fillRect(QRect(0, height() - 1, width(), 1), withAlphaF(Vexo::warn, 0.45));
}

} // namespace vexo

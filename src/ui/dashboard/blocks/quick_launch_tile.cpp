#include "ui/dashboard/blocks/quick_launch_tile.h"

#include "core/app_db.h"
#include "core/iso_time.h"
#include "core/money.h"
#include "core/ops/dashboard_ops.h"
#include "core/settings/dashboard_settings.h"
#include "services/focus_service.h"
#include "services/game_launch.h"
#include "ui/dashboard/blocks/block_parts.h"
#include "ui/dashboard/blocks/click_list.h"
#include "ui/dashboard/dash_kit.h"
#include "ui/dashboard/dash_links.h"
#include "ui/dashboard/dash_rules.h"
#include "ui/icons.h"
#include "ui/reminders/reminder_tile.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/money_text.h"
#include "ui/widgets/vexo_widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace vexo {

using namespace dashkit;
using namespace dashblocks;

QuickLaunchTile::QuickLaunchTile(const QString &name, const QString &imagePath, std::function<void()> onTap,
                                 QWidget *parent)
    : QWidget(parent), m_name(name), m_imagePath(imagePath), m_onTap(std::move(onTap))
{
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(true);
    if (!imagePath.isEmpty() && QFileInfo::exists(imagePath)) {
        QImageReader r(imagePath);
        const QSize sz = r.size();
        if (sz.isValid() && sz.width() > 900)
            r.setScaledSize(QSize(900, sz.height() * 900 / sz.width()));
        m_cover = QPixmap::fromImage(r.read());
    }
}

int QuickLaunchTile::playSize(const QSize &tile)
{
    return std::clamp(int(qMin(tile.width(), tile.height()) * 0.44), 26, 46);
}

void QuickLaunchTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
    if (m_hover) {
        const double dx = r.width() * 0.0175, dy = r.height() * 0.0175;
        r.adjust(-dx, -dy, dx, dy);
        // Glow.
        for (int i = 4; i >= 1; --i) {
            p.setPen(QPen(withAlphaF(Vexo::purple, 0.10), i * 2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(r, 8, 8);
        }
    }
    QPainterPath clip;
    clip.addRoundedRect(r, 8, 8);
    p.save();
    p.setClipPath(clip);
    p.fillRect(r, Vexo::bg2);
    if (!m_cover.isNull()) {
        const QSize s = m_cover.size().scaled(r.size().toSize(), Qt::KeepAspectRatioByExpanding);
        p.drawPixmap(QRectF(r.center().x() - s.width() / 2.0, r.center().y() - s.height() / 2.0, s.width(), s.height()),
                     m_cover, QRectF(m_cover.rect()));
    } else {
        p.setPen(Vexo::faint);
        p.setFont(iconFont(20));
        p.drawText(r, Qt::AlignCenter, glyphText(QStringLiteral("videogame_asset_rounded")));
    }
    QLinearGradient grad(r.bottomLeft(), QPointF(r.left(), r.center().y()));
    grad.setColorAt(0, QColor(0, 0, 0, 0xCC));
    grad.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(r, grad);
    if (m_hover)
        p.fillRect(r, QColor(0, 0, 0, int(0.42 * 255)));
    p.setFont(vFont(11.5, QFont::Bold));
    const QRectF nameRect(r.left() + 8, r.top(), r.width() - 16, r.height() - 6);
    p.setPen(QColor(0, 0, 0, 160));
    p.drawText(nameRect.translated(0, 1), Qt::AlignBottom | Qt::AlignLeft | Qt::TextWordWrap, m_name);
    p.setPen(withAlphaF(Qt::white, m_hover ? 0.75 : 1.0));
    p.drawText(nameRect, Qt::AlignBottom | Qt::AlignLeft | Qt::TextWordWrap, m_name);
    p.restore();
    p.setPen(QPen(m_hover ? Vexo::purpleHi : Vexo::line, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r, 8, 8);
    if (m_hover) {
        const int s = playSize(size());
        const QRectF c(r.center().x() - s / 2.0, r.center().y() - s / 2.0, s, s);
        p.setBrush(Vexo::purple);
        p.setPen(QPen(withAlphaF(Qt::white, 0.85), 2));
        p.drawEllipse(c);
        p.setPen(Qt::white);
        p.setFont(iconFont(int(s * 0.62)));
        p.drawText(c, Qt::AlignCenter, glyphText(QStringLiteral("play_arrow_rounded")));
    } else {
        const QRectF badge(r.right() - 4 - 19, r.bottom() - 4 - 19, 19, 19);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, int(0.55 * 255)));
        p.drawEllipse(badge);
        p.setPen(Qt::white);
        p.setFont(iconFont(13));
        p.drawText(badge, Qt::AlignCenter, glyphText(QStringLiteral("play_arrow_rounded")));
    }
}

void QuickLaunchTile::enterEvent(QEnterEvent *)
{
    m_hover = true;
    update();
}

void QuickLaunchTile::leaveEvent(QEvent *)
{
    m_hover = false;
    update();
}

void QuickLaunchTile::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton || !m_onTap)
        return;
    // With a pointer only the play button launches; a tap without hover launches from anywhere.
    if (m_hover) {
        const int s = playSize(size());
        const QRectF c(width() / 2.0 - s / 2.0, height() / 2.0 - s / 2.0, s, s);
        if (!c.contains(e->position()))
            return;
    }
    m_onTap();
}

} // namespace vexo

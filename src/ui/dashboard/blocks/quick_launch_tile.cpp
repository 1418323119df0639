/*
 * Paints a launcher tile with a cover, a name and a play button that grows in under the pointer.
 * enterEvent() and leaveEvent() call animateTo(), whose two animations drive m_hoverT and m_playT;
 * each step requests a repaint, and paintEvent() derives every size, colour and opacity from these
 * two values. A left release runs the tap callback, under the pointer only on the play button.
 * Painting and hit testing share playSize().
 */
#include "ui/dashboard/blocks/quick_launch_tile.h"
#include "ui/widgets/clamped_text.h"

#include "core/app_db.h"
#include "core/money.h"
#include "services/focus_service.h"
#include "ui/kit/icons.h"
#include "ui/reminders/reminder_tile.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/money_text.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVariantAnimation>
#include <cmath>

namespace vexo {

QuickLaunchTile::QuickLaunchTile(const QString &name, const QString &imagePath, std::function<void()> onTap,
                                 QWidget *parent)
    : QWidget(parent), m_name(name), m_imagePath(imagePath), m_onTap(std::move(onTap))
{
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(true);
    // A missing or unreadable picture leaves m_cover null, and paintEvent() draws a game glyph
    // instead.
    if (!imagePath.isEmpty() && QFileInfo::exists(imagePath)) {
        QImageReader r(imagePath);
        const QSize sz = r.size();
        // Wide covers are reduced while decoding to limit memory: 1800×1200 is read as 900×600.
        if (sz.isValid() && sz.width() > 900)
            r.setScaledSize(QSize(900, sz.height() * 900 / sz.width()));
        m_cover = QPixmap::fromImage(r.read());
    }
    m_hoverAnim = new QVariantAnimation(this);
    m_hoverAnim->setDuration(160);
    m_hoverAnim->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_hoverAnim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_hoverT = v.toDouble();
        update();
    });
    m_playAnim = new QVariantAnimation(this);
    m_playAnim->setDuration(180);
    connect(m_playAnim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_playT = v.toDouble();
        update();
    });
}

// The button's diameter is 44% of the shorter side, cut to a whole number and kept within 26 to
// 46. A 100×80 tile gives 35, one of 50×50 gives 26 instead of 22.
int QuickLaunchTile::playSize(const QSize &tile)
{
    return std::clamp(int(qMin(tile.width(), tile.height()) * 0.44), 26, 46);
}

QStringList QuickLaunchTile::nameLines(const QString &name, int width)
{
    return clampLines(name, vFont(11.5, QFont::Bold), width, 2);
}

// Both animations start from the value currently shown, so a pointer that leaves halfway through
// reverses the motion without a jump. m_hover changes at once, because mouseReleaseEvent() needs
// the state and not the animation's progress.
void QuickLaunchTile::animateTo(bool hover)
{
    m_hover = hover;
    m_hoverAnim->stop();
    m_hoverAnim->setStartValue(m_hoverT);
    m_hoverAnim->setEndValue(hover ? 1.0 : 0.0);
    m_hoverAnim->start();
    m_playAnim->stop();
    // Growing overshoots a little; shrinking eases out.
    m_playAnim->setEasingCurve(hover ? QEasingCurve::OutBack : QEasingCurve::OutCubic);
    m_playAnim->setStartValue(m_playT);
    m_playAnim->setEndValue(hover ? 1.0 : 0.0);
    m_playAnim->start();
}

void QuickLaunchTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const double t = m_hoverT;
    QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
    // Grows to 1.035 under the pointer.
    const double grow = 0.0175 * t;
    // The share is added on each side, so it counts twice: at full hover a width of 200 gains 3.5
    // left and right and becomes 207.
    r.adjust(-r.width() * grow, -r.height() * grow, r.width() * grow, r.height() * grow);
    if (t > 0) {
        // A glow made of outlines 8, 6, 4 and 2 pixels wide, one over the other; they overlap most
        // near the edge, so the colour fades outwards.
        for (int i = 4; i >= 1; --i) {
            p.setPen(QPen(withAlphaF(Vexo::purple, 0.10 * t), i * 2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(r, 8, 8);
        }
    }
    QPainterPath clip;
    clip.addRoundedRect(r, 8, 8);
    p.save();
    // Keeps the cover, the shading and the name inside the rounded corners; the restore() after
    // the name lifts it for the border and the buttons.
    p.setClipPath(clip);
    p.fillRect(r, Vexo::bg2);
    if (!m_cover.isNull()) {
        // The cover fills the tile and is centred, with the overflow clipped: a 200×100 cover on a
        // 100×100 area loses 50 on each side.
        const QSize s = m_cover.size().scaled(r.size().toSize(), Qt::KeepAspectRatioByExpanding);
        p.drawPixmap(QRectF(r.center().x() - s.width() / 2.0, r.center().y() - s.height() / 2.0, s.width(), s.height()),
                     m_cover, QRectF(m_cover.rect()));
    } else {
        p.setPen(Vexo::faint);
        p.setFont(iconFont(20));
        p.drawText(r, Qt::AlignCenter, glyphText(QStringLiteral("videogame_asset_rounded")));
    }
    // Darkens the lower half towards the bottom edge so that the name stays readable on a bright
    // cover.
    QLinearGradient grad(r.bottomLeft(), QPointF(r.left(), r.center().y()));
    grad.setColorAt(0, QColor(0, 0, 0, 0xCC));
    grad.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(r, grad);
    if (t > 0)
        p.fillRect(r, QColor(0, 0, 0, int(0.42 * 255 * t)));
    // The name: two lines at most, from the bottom up, with a soft shadow.
    const QFont nameFont = vFont(11.5, QFont::Bold);
    p.setFont(nameFont);
    // Leaves 8 pixels on either side, and never goes below zero on a tiny tile.
    const int nameW = std::max(0, int(r.width()) - 16);
    const QStringList lines = nameLines(m_name, nameW);
    const double step = std::ceil(QFontMetricsF(nameFont).height() * 1.2);
    // The height follows the number of lines, so a one-line name sits at the bottom just as the
    // last of two lines does.
    const QRectF nameRect(r.left() + 8, r.bottom() - 6 - step * lines.size(), nameW, step * lines.size());
    // The shadow is the same text one pixel lower and must be drawn before the name.
    p.setPen(QColor(0, 0, 0, 160));
    drawClampedLines(p, nameRect.translated(0, 1), lines, 1.2, Qt::AlignLeft);
    p.setPen(withAlphaF(Qt::white, 1.0 - 0.25 * t));
    drawClampedLines(p, nameRect, lines, 1.2, Qt::AlignLeft);
    p.restore();
    const QColor from = Vexo::line, to = Vexo::purpleHi;
    // Blends each channel by the hover value; at 0.5 the border is halfway between the two
    // colours.
    const QColor border =
        QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * t, from.greenF() + (to.greenF() - from.greenF()) * t,
                         from.blueF() + (to.blueF() - from.blueF()) * t);
    p.setPen(QPen(border, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r, 8, 8);
    // The small badge fades out as the play button grows in.
    if (t < 1) {
        p.setOpacity(1.0 - t);
        const QRectF badge(r.right() - 4 - 19, r.bottom() - 4 - 19, 19, 19);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, int(0.55 * 255)));
        p.drawEllipse(badge);
        p.setPen(Qt::white);
        p.setFont(iconFont(13));
        p.drawText(badge, Qt::AlignCenter, glyphText(QStringLiteral("play_arrow_rounded")));
        p.setOpacity(1.0);
    }
    if (t > 0) {
        p.setOpacity(std::clamp(t, 0.0, 1.0));
        // The button grows from 60% to its full size, 24 to 40 for a size of 40. m_playT may pass
        // 1 briefly because of the overshooting curve, while the opacity goes by the hover value
        // and is clamped.
        const double s = playSize(size()) * (0.6 + 0.4 * m_playT);
        const QRectF c(r.center().x() - s / 2.0, r.center().y() - s / 2.0, s, s);
        p.setBrush(Vexo::purple);
        p.setPen(QPen(withAlphaF(Qt::white, 0.85), 2));
        p.drawEllipse(c);
        p.setPen(Qt::white);
        p.setFont(iconFont(std::max(1, int(s * 0.62))));
        p.drawText(c, Qt::AlignCenter, glyphText(QStringLiteral("play_arrow_rounded")));
        p.setOpacity(1.0);
    }
}

void QuickLaunchTile::enterEvent(QEnterEvent *) { animateTo(true); }

void QuickLaunchTile::leaveEvent(QEvent *) { animateTo(false); }

void QuickLaunchTile::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton || !m_onTap)
        return;
    // With a pointer only the play button launches; a tap without hover launches from anywhere.
    if (m_hover) {
        const int s = playSize(size());
        // The target is the square around the button at its resting size, whatever the animation
        // shows. On a 100×80 tile it spans 32.5 to 67.5 across and 22.5 to 57.5 down.
        const QRectF c(width() / 2.0 - s / 2.0, height() / 2.0 - s / 2.0, s, s);
        if (!c.contains(e->position()))
            return;
    }
    m_onTap();
}

} // namespace vexo

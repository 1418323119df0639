/*
 * Shows an exercise's two positions as pictures that alternate with a cross-fade. The timer calls
 * flip, which switches m_frame and restarts m_fade; each step of the fade asks for a repaint, and
 * paintEvent lays the new picture over the old one. framePixmap caches the scaled picture and
 * roundedFrame the clipped one, both in QPixmapCache, and the widget keeps its current pair in
 * m_shown. A cache key has to name everything that changes the pixels, or one widget would get
 * another's picture.
 */
#include "ui/workout/exercise_frames.h"

#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>

// Outside the namespace: the resource initialiser is a global function.
static void initExerciseResources() { Q_INIT_RESOURCE(exercises); }

namespace vexo {

namespace {
constexpr int kFadeMs = 260;
// The pictures are drawn square; a box without a width or height of its own takes this side.
constexpr int kNaturalSide = 320;
} // namespace

ExerciseFrames::ExerciseFrames(const QString &asset, const Options &options, QWidget *parent)
    : QWidget(parent), m_asset(asset), m_o(options)
{
    setAttribute(Qt::WA_TranslucentBackground);
    const QSize s = sizeHint();
    setFixedSize(s);
    m_fade.setStartValue(0.0);
    m_fade.setEndValue(1.0);
    m_fade.setDuration(kFadeMs);
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(&m_timer, &QTimer::timeout, this, &ExerciseFrames::flip);
    start();
}

// Frames are numbered from 0: asset "squat" with frame 1 gives ":/vexo/exercises/squat_1.svg".
QString ExerciseFrames::path(const QString &asset, int frame)
{
    return QStringLiteral(":/vexo/exercises/%1_%2.svg").arg(asset).arg(frame);
}

QPixmap ExerciseFrames::framePixmap(const QString &asset, int frame, const QSize &size, Fit fit, qreal dpr)
{
    const QString key = QStringLiteral("exf:%1:%2:%3x%4:%5:%6")
                            .arg(asset)
                            .arg(frame)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(int(fit))
                            .arg(dpr);
    // The static local registers the resources once, before the first read below; the comma
    // expression only gives it a value to hold.
    static const bool resources = (initExerciseResources(), true);
    Q_UNUSED(resources);
    QPixmap pm;
    if (QPixmapCache::find(key, &pm))
        return pm;
    QImageReader reader(path(asset, frame));
    const QSize natural = reader.size().isValid() ? reader.size() : QSize(kNaturalSide, kNaturalSide);
    // Cover fills the box and may stick out of it, contain stays inside: a 320 by 320 picture for
    // a 100 by 60 box becomes 100 by 100 or 60 by 60. Multiplying by dpr makes the reader render
    // at device resolution, so the SVG stays sharp instead of being enlarged afterwards.
    QSize scaled = natural.scaled(size, fit == Fit::cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    reader.setScaledSize(scaled * dpr);
    const QImage img = reader.read();
    // A failed read is not cached; the null pixmap is passed up and paintEvent draws nothing for
    // it.
    if (img.isNull())
        return {};
    pm = QPixmap::fromImage(img);
    pm.setDevicePixelRatio(dpr);
    QPixmapCache::insert(key, pm);
    return pm;
}

QSize ExerciseFrames::sizeHint() const
{
    // `size` is the height, and each side falls back to the other before the natural one. Size 56
    // alone gives 56 by 56, width 200 alone 200 by 200, and size 480 with width 520 gives 520 by
    // 480.
    const int h = m_o.size.value_or(m_o.width ? *m_o.width : kNaturalSide);
    const int w = m_o.width.value_or(m_o.size.value_or(kNaturalSide));
    return {w, h};
}

void ExerciseFrames::start()
{
    m_timer.stop();
    // The lower bound keeps an interval of 0 from firing the timer on every pass of the event
    // loop.
    if (m_o.animate)
        m_timer.start(std::max(16, m_o.interval));
}

void ExerciseFrames::flip()
{
    // The timer goes on running while the widget is hidden, but the picture stays where it was.
    if (!isVisible())
        return;
    m_frame = !m_frame;
    // start() does nothing on a running animation, so it is stopped first. This matters when the
    // interval is shorter than the 260 ms fade.
    m_fade.stop();
    m_fade.start();
}

void ExerciseFrames::setAsset(const QString &asset)
{
    if (asset == m_asset)
        return;
    m_asset = asset;
    // A new asset begins with its first frame, and with the fade stopped paintEvent draws it at
    // full opacity at once.
    m_frame = false;
    m_fade.stop();
    update();
}

void ExerciseFrames::setAnimate(bool animate)
{
    if (animate == m_o.animate)
        return;
    m_o.animate = animate;
    start();
}

void ExerciseFrames::setInterval(int ms)
{
    if (ms == m_o.interval)
        return;
    m_o.interval = ms;
    start();
}

namespace {

// A frame as the widget shows it: centred in `size` and cut to its rounded corners. Kept, so a
// repaint (every row's thumbnail after each reload) copies it instead of clipping the picture
// to an antialiased path again.
QPixmap roundedFrame(const QString &asset, int frame, const QSize &size, ExerciseFrames::Fit fit, qreal dpr, int radius)
{
    const QString key = QStringLiteral("exfr:%1:%2:%3x%4:%5:%6:%7")
                            .arg(asset)
                            .arg(frame)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(int(fit))
                            .arg(dpr)
                            .arg(radius);
    QPixmap out;
    if (QPixmapCache::find(key, &out))
        return out;
    const QPixmap pm = ExerciseFrames::framePixmap(asset, frame, size, fit, dpr);
    if (pm.isNull())
        return {};
    // The canvas is sized in device pixels and then given the ratio, so the clip and the positions
    // below are in logical units.
    out = QPixmap(size * dpr);
    out.setDevicePixelRatio(dpr);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), radius, radius);
    p.setClipPath(clip);
    const QSizeF s = QSizeF(pm.size()) / dpr;
    // A cover picture of 100 by 100 in a 100 by 60 box lands at y = -20, and the clip cuts 20 off
    // the top and the bottom.
    p.drawPixmap(QPointF((size.width() - s.width()) / 2, (size.height() - s.height()) / 2), pm);
    p.end();
    QPixmapCache::insert(key, out);
    return out;
}

} // namespace

void ExerciseFrames::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const qreal dpr = devicePixelRatioF();
    // A fade repaints many times, so both frames are fetched together and kept until the asset,
    // the size or the screen's ratio changes. Null results are kept as well, so a missing picture
    // is not read again on each repaint.
    if (m_shownAsset != m_asset || m_shownSize != size() || m_shownDpr != dpr) {
        for (int f : {0, 1})
            m_shown[f] = roundedFrame(m_asset, f, size(), m_o.fit, dpr, m_o.radius);
        m_shownAsset = m_asset;
        m_shownSize = size();
        m_shownDpr = dpr;
    }
    auto draw = [&](int frame, qreal opacity) {
        const QPixmap &pm = m_shown[frame];
        if (pm.isNull() || opacity <= 0)
            return;
        p.setOpacity(opacity);
        p.drawPixmap(QPointF(0, 0), pm);
    };
    const int now = m_frame ? 1 : 0;
    // Without a running fade t is 1 and only the current frame is drawn. At t = 0.3 the old frame
    // is drawn opaque and the new one over it at 30 percent.
    const qreal t = m_fade.state() == QAbstractAnimation::Running ? m_fade.currentValue().toReal() : 1.0;
    if (t < 1.0)
        draw(1 - now, 1.0); // the old picture stays under the new one until it has faded in
    draw(now, t);
}

} // namespace vexo

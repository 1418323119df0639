#include "ui/shell/floating_buttons.h"

#include "services/boot_trace.h"
#include "services/focus_service.h"
#include "ui/kit/icons.h"
#include "ui/kit/theme.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QTimer>
#include <cmath>
#include <functional>

namespace vexo {

namespace {

// A button's drop shadow, kept. The toolkit's effect renders its button anew for every paint it
// takes part in, and each such render first walks every widget of the window, sending the move
// and resize events that hidden ones hold back; a window resize moves the button, so each resize
// paid that walk. This one keeps what the shadow and the button drew, and draws it again while
// the button's own picture, the scale and the painter's placement (a whole-pixel shift) allow.
class KeptShadow : public QGraphicsDropShadowEffect {
public:
    KeptShadow(QWidget *button, std::function<void(QPainter &)> paintFace)
        : QGraphicsDropShadowEffect(button), m_button(button), m_paintFace(std::move(paintFace))
    {
        setBlurRadius(18);
        setOffset(0, 4);
        setColor(QColor(0, 0, 0, 110));
    }

protected:
    void draw(QPainter *painter) override
    {
        const QTransform world = painter->worldTransform();
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        if (world.type() > QTransform::TxTranslate || world.dx() != std::floor(world.dx()) ||
            world.dy() != std::floor(world.dy())) {
            QGraphicsDropShadowEffect::draw(painter);
            return;
        }
        // Where the toolkit's effect draws: the button's rectangle grown by the shadow.
        const QRect at = boundingRectFor(world.mapRect(QRectF(m_button->rect()))).toAlignedRect();
        QImage face(m_button->size() * dpr, QImage::Format_ARGB32_Premultiplied);
        face.setDevicePixelRatio(dpr);
        face.fill(Qt::transparent);
        {
            QPainter p(&face);
            m_paintFace(p);
        }
        if (m_kept.isNull() || face != m_face || dpr != m_dpr || at.size() != m_keptSize) {
            QPixmap kept(at.size() * dpr);
            kept.setDevicePixelRatio(dpr);
            kept.fill(Qt::transparent);
            QPainter p(&kept);
            // The effect draws where the real painter would, with no world transform: the
            // window takes that rectangle to the kept picture's corner.
            p.setWindow(at);
            p.setViewport(QRect(QPoint(0, 0), at.size()));
            QGraphicsDropShadowEffect::draw(&p);
            p.end();
            m_kept = kept;
            m_face = face;
            m_dpr = dpr;
            m_keptSize = at.size();
        }
        painter->save();
        painter->setWorldTransform(QTransform());
        painter->drawPixmap(at.topLeft(), m_kept);
        painter->restore();
    }

private:
    QWidget *m_button;
    std::function<void(QPainter &)> m_paintFace;
    QPixmap m_kept;
    QImage m_face;
    qreal m_dpr = 0;
    QSize m_keptSize;
};

void raiseWithShadow(QWidget *w, std::function<void(QPainter &)> paintFace)
{
    w->setGraphicsEffect(new KeptShadow(w, std::move(paintFace)));
}

// Every digit takes the width of the widest one, so the pill keeps its size as the time runs.
int digitCell(const QFontMetrics &fm)
{
    int cell = 0;
    for (char c = '0'; c <= '9'; ++c)
        cell = std::max(cell, fm.horizontalAdvance(QChar::fromLatin1(c)));
    return cell;
}

int figuresWidth(const QFontMetrics &fm, const QString &s)
{
    const int cell = digitCell(fm);
    int w = 0;
    for (const QChar c : s)
        w += c.isDigit() ? cell : fm.horizontalAdvance(c);
    return w;
}

} // namespace

// ---- the assistant's button ----

AssistantFab::AssistantFab(QWidget *parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("assistantButton"));
    setFixedSize(56, 56);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setToolTip(QStringLiteral("Assistant  \u00b7  Ctrl+Shift+A"));
    setAttribute(Qt::WA_Hover);
}

void AssistantFab::paintEvent(QPaintEvent *)
{
    // The shadow comes after the button's first paint, and in the start's first frame only
    // once the start is over: drawing a shadow renders the button on its own, and that first
    // lays out every widget of the window not yet shown, hidden ones too, measuring their texts
    // in fonts the first frame does not use (tens of milliseconds and megabytes of the heap).
    if (!m_shadowed) {
        m_shadowed = true;
        QTimer::singleShot(0, this, [this] {
            BootTrace::afterStart(this, [this] { raiseWithShadow(this, [this](QPainter &p) { paintFace(p); }); });
        });
    }
    QPainter p(this);
    paintFace(p);
}

void AssistantFab::paintFace(QPainter &p) const
{
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = Vexo::purple;
    if (isDown())
        fill = fill.darker(112);
    else if (underMouse())
        fill = fill.lighter(110);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(rect().adjusted(1, 1, -1, -1));
    p.setFont(iconFont(24));
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignCenter, glyphText(QStringLiteral("auto_awesome")));
}

// ---- the focus pill ----

FocusPill::FocusPill(QWidget *parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("focusPill"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    raiseWithShadow(this, [this](QPainter &p) { paintFace(p); });
}

void FocusPill::sync()
{
    auto &f = FocusService::instance();
    m_running = f.running();
    m_locked = bool(f.profile);
    m_label = f.remainingLabel();
    setFixedSize(sizeHint());
    update();
}

QSize FocusPill::sizeHint() const
{
    const int text = figuresWidth(QFontMetrics(vFont(14, 800)), m_label);
    return {14 + 16 + 7 + text + (m_locked ? 6 + 12 : 0) + 14, 9 + 20 + 9};
}

void FocusPill::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintFace(p);
}

void FocusPill::paintFace(QPainter &p) const
{
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.6, 0.6, -0.6, -0.6);
    p.setPen(QPen(withAlphaF(Vexo::purpleHi, 0.70), 1.2));
    p.setBrush(m_running ? Vexo::purpleDeep : Vexo::panel2);
    p.drawRoundedRect(r, 24 > r.height() / 2 ? r.height() / 2 : 24, r.height() / 2);
    int x = 14;
    const int cy = height() / 2;
    p.setFont(iconFont(16));
    p.setPen(m_running ? QColor(Qt::white) : Vexo::purpleHi);
    p.drawText(QRect(x, cy - 8, 16, 16), Qt::AlignCenter,
               glyphText(m_running ? QStringLiteral("timer_rounded") : QStringLiteral("pause_rounded")));
    x += 16 + 7;
    QFont f = vFont(14, 800);
    p.setFont(f);
    p.setPen(m_running ? QColor(Qt::white) : Vexo::text);
    const QFontMetrics fm = p.fontMetrics();
    const int cell = digitCell(fm);
    for (const QChar c : m_label) {
        const int cw = c.isDigit() ? cell : fm.horizontalAdvance(c);
        p.drawText(QRect(x, 0, cw, height()), Qt::AlignCenter, QString(c));
        x += cw;
    }
    x += 6;
    if (m_locked) {
        p.setFont(iconFont(12));
        p.setPen(m_running ? QColor(255, 255, 255, 217) : Vexo::muted);
        p.drawText(QRect(x, cy - 6, 12, 12), Qt::AlignCenter, glyphText(QStringLiteral("lock_rounded")));
    }
}

void placeFloatingButtons(const QSize &area, int corner, AssistantFab *fab, FocusPill *pill)
{
    fab->move(area.width() - 16 - fab->width(), area.height() - corner - fab->height());
    pill->move(area.width() - 16 - pill->width(), area.height() - (corner + 64) - pill->height());
    pill->raise();
    fab->raise();
}

} // namespace vexo

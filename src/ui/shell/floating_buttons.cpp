#include "ui/shell/floating_buttons.h"

#include "services/focus_service.h"
#include "ui/kit/icons.h"
#include "ui/kit/theme.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QTimer>

namespace vexo {

namespace {

void raiseWithShadow(QWidget *w)
{
    auto *shadow = new QGraphicsDropShadowEffect(w);
    shadow->setBlurRadius(18);
    shadow->setOffset(0, 4);
    shadow->setColor(QColor(0, 0, 0, 110));
    w->setGraphicsEffect(shadow);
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
    // The shadow comes a turn after the button's first paint: drawing a shadow renders the
    // button on its own, and that first lays out every widget of the window not yet shown,
    // hidden ones too, measuring their texts in fonts the first frame does not use.
    if (!m_shadowed) {
        m_shadowed = true;
        QTimer::singleShot(0, this, [this] { raiseWithShadow(this); });
    }
    QPainter p(this);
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
    raiseWithShadow(this);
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

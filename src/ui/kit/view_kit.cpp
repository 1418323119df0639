/*
 * Builds the small widgets that screens are put together from, and handles taps and the emptying
 * of layouts. Colours travel as a Tint and are resolved late: labels do so in a theme callback,
 * the painted widgets at each paint. The row and the tap filter act when the left button is
 * released inside the widget, and an empty callback is skipped.
 */
#include "ui/kit/view_kit.h"

#include "services/error_log.h"
#include "ui/kit/icons.h"

#include <QBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace vexo::kit {

void recolor(QLabel *label, Tint color)
{
    // Captures the tint and not its present colour, so a palette role is looked up again on each
    // run.
    onTheme(label, [label, color] {
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, color.get());
        pal.setColor(QPalette::Text, color.get());
        label->setPalette(pal);
        // A style sheet colour wins over the palette when the label draws, so both are given the
        // same one.
        label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(cssColor(color.get())));
    });
}

QLabel *text(const QString &s, double px, Tint color, int weight, QWidget *parent)
{
    auto *l = new QLabel(s, parent);
    l->setFont(vFont(px, weight));
    recolor(l, color);
    return l;
}

namespace {

// Parented to the widget it watches, so it lives exactly as long as that widget needs it.
class TapFilter : public QObject {
public:
    TapFilter(QWidget *w, std::function<void()> fn) : QObject(w), m_fn(std::move(fn)) {}

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // A widget keeps receiving the mouse while a button is held, so the release may lie
        // outside: on a 100 px wide widget, one at x = 120 runs nothing.
        if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton &&
            static_cast<QWidget *>(o)->rect().contains(static_cast<QMouseEvent *>(e)->position().toPoint())) {
            if (m_fn)
                m_fn();
            return true;
        }
        return false;
    }

private:
    std::function<void()> m_fn;
};

} // namespace

void onTap(QWidget *w, std::function<void()> fn)
{
    w->setCursor(Qt::PointingHandCursor);
    // Filters run newest first and this one consumes the release, so a second call on the same
    // widget takes over from the first.
    w->installEventFilter(new TapFilter(w, std::move(fn)));
}

QPushButton *button(const QString &label, const QString &glyph, ButtonKind kind, std::function<void()> onClick,
                    QWidget *parent, bool compact)
{
    auto *b = new QPushButton(label, parent);
    setButtonKind(b, kind);
    if (!glyph.isEmpty()) {
        const VColor c = kind == ButtonKind::filled ? VColor::text : VColor::purpleHi;
        b->setIcon(glyphIcon(glyph, kind == ButtonKind::filled ? QColor(Qt::white) : Vexo::color(c)));
        b->setIconSize(QSize(15, 15));
    }
    if (compact)
        b->setStyleSheet(QStringLiteral("padding: 6px 12px; font-size: 12px;"));
    b->setCursor(Qt::PointingHandCursor);
    QObject::connect(b, &QPushButton::clicked, b, [onClick] {
        // Calling an empty std::function would throw.
        if (onClick)
            onClick();
    });
    return b;
}

MiniRow::MiniRow(const QString &icon, Tint color, const QString &text, const QString &trailing,
                 std::function<void()> onTap, QWidget *parent)
    : QWidget(parent), m_icon(icon), m_color(std::move(color)), m_text(text), m_trailing(trailing),
      m_onTap(std::move(onTap))
{
    setFixedHeight(26);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void MiniRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_hover) {
        // Faded on a copy, so the shared palette colour keeps its alpha.
        QColor h = Vexo::purple;
        h.setAlphaF(0.10);
        p.setPen(Qt::NoPen);
        p.setBrush(h);
        p.drawRoundedRect(QRectF(rect()), 6, 6);
    }
    const QColor c = m_color.get();
    p.setPen(c);
    p.setFont(iconFont(15));
    p.drawText(QRect(4, 0, 18, height()), Qt::AlignCenter, glyphText(m_icon));
    const QFont tf = vFont(11.5, QFont::DemiBold);
    const int tw = m_trailing.isEmpty() ? 0 : QFontMetrics(tf).horizontalAdvance(m_trailing) + 4;
    p.setFont(tf);
    p.drawText(QRect(width() - tw - 4, 0, tw, height()), Qt::AlignVCenter | Qt::AlignRight, m_trailing);
    const QFont bf = vFont(12.5);
    p.setFont(bf);
    p.setPen(Vexo::text);
    // In a 200 px row with a 30 px trailing text, tw is 34: the trailing box spans 162 to 196 and
    // this one 30 to 154, leaving 8 px between them. A very narrow row gets width 0 instead of a
    // negative one.
    const QRect textRect(30, 0, qMax(0, width() - 30 - tw - 12), height());
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(bf).elidedText(m_text, Qt::ElideRight, textRect.width()));
}

void MiniRow::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_onTap)
        m_onTap();
}

void MiniRow::enterEvent(QEnterEvent *)
{
    m_hover = true;
    update();
}

void MiniRow::leaveEvent(QEvent *)
{
    m_hover = false;
    update();
}

ThinBar::ThinBar(double value, Tint color, int height, QWidget *parent)
    : QWidget(parent), m_value(value), m_color(std::move(color))
{
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ThinBar::setValue(double v)
{
    // Stored as given, so value() returns it unclamped; only painting limits it to 0..1.
    m_value = v;
    update();
}

void ThinBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const double r = height() / 2.0;
    p.setBrush(Vexo::bg2);
    p.drawRoundedRect(QRectF(rect()), r, r);
    const double v = std::clamp(m_value, 0.0, 1.0);
    if (v > 0) {
        p.setBrush(m_color.get());
        // The fill is never narrower than the bar is high, which keeps its ends round: 0.01 of a
        // 200 px bar 5 px high is drawn 5 px wide, not 2.
        p.drawRoundedRect(QRectF(0, 0, std::max(double(height()), width() * v), height()), r, r);
    }
}

void clearLayout(QBoxLayout *layout)
{
    // Taking an item moves the rest down, so index 0 serves until the layout is empty.
    while (QLayoutItem *item = layout->takeAt(0)) {
        // Deleted at once and not through deleteLater, so no widget in the layout may still be
        // handling an event.
        if (QWidget *w = item->widget())
            delete w;
        else if (auto *sub = qobject_cast<QBoxLayout *>(item->layout()))
            clearLayout(sub);
        // A widget's item does not own the widget, hence the separate delete above; a nested
        // layout is its own item and is freed here.
        delete item;
    }
}

// The cast keeps the low 32 bits, alpha included, so a value stored as negative works too: -1
// becomes 0xFFFFFFFF, opaque white.
QColor argb(qint64 value) { return QColor::fromRgba(QRgb(quint32(value))); }

} // namespace vexo::kit

/*
 * Builds the shared widgets and paddings that sections are put together from, mostly through
 * factory functions that pass the given parent on to the new widget. The window's width picks the
 * padding, the header sorts its children into wrapping rows, and the filter chip paints itself
 * from its accent and selected state. Click callbacks are connected with the button itself as
 * context, so they end with it.
 */
#include "ui/widgets/vexo_widgets.h"

#include "ui/kit/icons.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/snack_queue.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

namespace vexo {

// The limit itself counts as wide: 639 is narrow, 640 is not.
bool vMobileWidth(double width) { return width < 640.0; }

// Measures the whole window rather than `w`, so a narrow panel in a wide window keeps the wide
// layout. Null counts as wide.
bool vMobile(const QWidget *w)
{
    if (!w)
        return false;
    return vMobileWidth(w->window()->width());
}

QMargins vPadFor(bool mobile, int bottom)
{
    if (mobile)
        return {12, 10, 12, 10};
    return {26, 22, 26, bottom};
}

QMargins vPad(const QWidget *w, int bottom) { return vPadFor(vMobile(w), bottom); }

QWidget *vHeader(const QList<QWidget *> &children, QWidget *parent)
{
    // Starts with one open group, and each null entry opens the next. {a, b, null, c} gives {a, b}
    // and {c}; leading, trailing or doubled nulls leave empty groups, which are dropped before the
    // layout is chosen.
    QList<QList<QWidget *>> groups{{}};
    for (QWidget *c : children) {
        if (!c)
            groups.append(QList<QWidget *>{});
        else
            groups.last().append(c);
    }
    groups.removeIf([](const QList<QWidget *> &g) { return g.isEmpty(); });

    auto *box = new QWidget(parent);
    // The caller gets a widget even when there is nothing to show, fixed at zero size so that it
    // takes no room of its own.
    if (groups.isEmpty()) {
        box->setFixedSize(0, 0);
        return box;
    }
    auto rowOf = [](const QList<QWidget *> &items, QWidget *host) {
        auto *flow = new FlowLayout(8, 8, false, host);
        for (QWidget *w : items)
            flow->addWidget(w);
    };
    if (groups.size() == 1) {
        rowOf(groups.first(), box);
        return box;
    }
    // Each group gets a host widget of its own, so the outer layout moves it as one item while its
    // members wrap inside it.
    auto *outer = new FlowLayout(12, 8, true, box);
    for (const auto &g : groups) {
        auto *inner = new QWidget(box);
        rowOf(g, inner);
        outer->addWidget(inner);
    }
    return box;
}

QLabel *vLabel(const QString &text, TextRole role, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    setTextRole(l, role);
    return l;
}

QFrame *vCard(QWidget *parent)
{
    auto *f = new QFrame(parent);
    f->setProperty("vcard", true);
    return f;
}

QFrame *vDivider(QWidget *parent)
{
    auto *f = new QFrame(parent);
    f->setProperty("vdivider", true);
    f->setFixedHeight(1);
    return f;
}

// ---- filter chip ----

VFilterChip::VFilterChip(const QColor &accent, const QString &label, bool selected, QWidget *parent)
    : QAbstractButton(parent), m_accent(accent), m_selected(selected)
{
    setText(label);
    // This must come after setText, which sets the shortcut from an ampersand in the label.
    setShortcut({}); // the label is painted as written: a category "Food & drink" binds no Alt+D
    setFont(vFont(12));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void VFilterChip::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

void VFilterChip::setAccent(const QColor &accent)
{
    m_accent = accent;
    update();
}

QSize VFilterChip::sizeHint() const
{
    // A label 50 px wide in a font 16 px high gives 76 by 30: 50 + 24 + 2 and 16 + 12 + 2. The
    // last 2 leaves one pixel for the outline on each side.
    const QFontMetrics fm(font());
    // 8 px chip padding and 4 px label padding on each side; 6 px above and below.
    return {fm.horizontalAdvance(text()) + 2 * (8 + 4) + 2, fm.height() + 2 * 6 + 2};
}

void VFilterChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Moved in by half a pixel, the 1 px outline, which is centred on its path, covers whole
    // pixels and is not cut off at the widget's edge.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(r, 8, 8);
    // The opaque-looking base goes down first, because the accent and the hover wash are
    // translucent and blend with it. Selection is tested before hover, so a selected chip shows no
    // wash.
    p.fillPath(path, Vexo::bg2);
    if (m_selected) {
        QColor fill = m_accent;
        fill.setAlphaF(0.5);
        p.fillPath(path, fill);
    } else if (underMouse()) {
        QColor wash = Vexo::purpleHi;
        wash.setAlphaF(0.08);
        p.fillPath(path, wash);
    }
    p.setPen(QPen(m_selected ? m_accent : Vexo::line, 1));
    p.drawPath(path);
    p.setPen(m_selected ? QColor(Qt::white) : Vexo::muted);
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, text());
}

VFilterChip *vFilterChip(const QColor &accent, const QString &label, std::function<void()> onTap, bool selected,
                         QWidget *parent)
{
    auto *chip = new VFilterChip(accent, label, selected, parent);
    // Calling an empty std::function throws, so a chip without an action gets no connection.
    if (onTap)
        QObject::connect(chip, &QAbstractButton::clicked, chip, [onTap = std::move(onTap)] { onTap(); });
    return chip;
}

// ---- small buttons ----

QPushButton *vMiniAdd(std::function<void()> onPressed, const QString &tooltip, QWidget *parent)
{
    auto *b = new QPushButton(parent);
    b->setIcon(glyphIcon(QStringLiteral("add_rounded"), QColor(Qt::white)));
    b->setIconSize(QSize(19, 19));
    b->setToolTip(tooltip);
    // The button has no text, so the tooltip also serves as the name a screen reader announces.
    b->setAccessibleName(tooltip);
    b->setMinimumSize(38, 34);
    b->setStyleSheet(QStringLiteral("QPushButton { padding: 0px 8px; }"));
    b->setCursor(Qt::PointingHandCursor);
    if (onPressed)
        QObject::connect(b, &QPushButton::clicked, b, [onPressed = std::move(onPressed)] { onPressed(); });
    return b;
}

QToolButton *vIconButton(const QString &glyph, int size, const QString &tooltip, VColor color, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setIcon(glyphIcon(glyph, color));
    b->setIconSize(QSize(size, size));
    b->setToolTip(tooltip);
    b->setAccessibleName(tooltip);
    b->setCursor(Qt::PointingHandCursor);
    b->setAutoRaise(true);
    return b;
}

// ---- snack ----

// Shown for `ms` after the messages raised before it (ui/widgets/snack_queue.h).
void showSnack(QWidget *anchor, const QString &text, int ms)
{
    // Without a queue for the anchor the message is dropped.
    if (SnackQueue *queue = SnackQueue::of(anchor))
        queue->push({text, ms});
}

} // namespace vexo

/*
 * Lays out, paints and hit-tests a list of chips inside one widget. setTags measures the labels
 * into m_natural, layoutFor wraps those widths into rows, and the resulting m_rects serve
 * painting, the button positions and the mouse alike. m_tags, m_natural and m_rects are matched by
 * index, so a new list must be measured before it is laid out. Moving the mouse only changes the
 * hover; releasing the left button on a pencil or cross emits the chip's index and leaves the
 * action to the receiver.
 */
#include "ui/settings/tag_chips_view.h"

#include "ui/kit/icons.h"
#include "ui/kit/theme.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>

namespace vexo {

namespace {
constexpr int kPadLeft = 12;
constexpr int kPadRight = 6;
constexpr int kButton = 20; // each icon button's square
constexpr int kLabelGap = 4;
constexpr int kSlack = 4; // text advances are fractional; a whole label must never elide

QFont chipFont() { return vFont(12.5, QFont::DemiBold); }
} // namespace

TagChipsView::TagChipsView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tagChips"));
    // Without tracking, move events come only while a button is held, and hovering would show
    // nothing.
    setMouseTracking(true);
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

void TagChipsView::setTags(const QList<Tag> &tags)
{
    // The same list read again (a reload that touched no tag) keeps its measured chips.
    if (!tags.isEmpty() && tags == m_tags)
        return;
    m_tags = tags;
    // The hover names a chip by index, which may mean another chip, or none, in the new list.
    m_hover = {-1, none};
    measure();
    m_rects = layoutFor(width());
    updateGeometry();
    update();
}

// Labels are measured once per list: layouts ask for the height at many widths.
void TagChipsView::measure()
{
    const QFontMetrics fm(chipFont());
    m_natural.clear();
    m_natural.reserve(m_tags.size());
    // Everything but the label takes 12 + 4 + 40 + 6 = 62 pixels, plus 4 of slack. A label of 100
    // pixels gives a chip of 166, while one under 20 is held at the minimum of 86.
    for (const Tag &t : std::as_const(m_tags))
        m_natural.append(qMax(kPadLeft + kLabelGap + 2 * kButton + kPadRight + 24,
                              kPadLeft + fm.horizontalAdvance(t.label) + kSlack + kLabelGap + 2 * kButton + kPadRight));
    // The cached height belongs to the old widths; -1 marks the cache as empty.
    m_hfw = {-1, 0};
}

void TagChipsView::changeEvent(QEvent *e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) {
        measure();
        m_rects = layoutFor(width());
        updateGeometry();
    }
}

QList<QRect> TagChipsView::layoutFor(int width) const
{
    QList<QRect> out;
    out.reserve(m_tags.size());
    // Narrower widths are laid out as 80, which keeps room for both buttons and a little of the
    // label.
    const int w = qMax(width, 80);
    int x = 0, y = 0;
    for (int natural : m_natural) {
        const int cw = qMin(natural, w);
        // The first chip of a row never wraps, so one that is too wide is cut to the row instead
        // of leaving an empty row above it. With three chips of 100 in a width of 220, the second
        // ends at 208 and the third would end at 316, so it starts a new row at y = 38.
        if (x > 0 && x + cw > w) {
            x = 0;
            y += kChipHeight + kGap;
        }
        out.append(QRect(x, y, cw, kChipHeight));
        x += cw + kGap;
    }
    return out;
}

int TagChipsView::heightForWidth(int width) const
{
    if (m_hfw.first != width) {
        const QList<QRect> rects = layoutFor(width);
        // The last chip is in the lowest row, and QRect::bottom() is one less than top plus
        // height. Two rows give 67 + 1 = 68.
        m_hfw = {width, rects.isEmpty() ? 0 : rects.last().bottom() + 1};
    }
    return m_hfw.second;
}

QSize TagChipsView::sizeHint() const { return {400, heightForWidth(width() > 0 ? width() : 400)}; }

// An index out of range gives an empty rectangle instead of failing.
QRect TagChipsView::chipRect(int i) const { return m_rects.value(i); }

QRect TagChipsView::pencilRect(int i) const
{
    const QRect c = chipRect(i);
    // Both buttons are placed from the right edge: in a chip 100 wide at x = 0 the pencil starts
    // at 54 and the cross at 74.
    return QRect(c.right() + 1 - kPadRight - 2 * kButton, c.top() + (kChipHeight - kButton) / 2, kButton, kButton);
}

QRect TagChipsView::crossRect(int i) const { return pencilRect(i).translated(kButton, 0); }

// The index is -1 in the gaps between chips; on a chip but off its buttons the index is valid and
// the part is none.
std::pair<int, TagChipsView::Part> TagChipsView::hit(const QPoint &p) const
{
    for (int i = 0; i < m_rects.size(); ++i) {
        if (!m_rects[i].contains(p))
            continue;
        if (pencilRect(i).contains(p))
            return {i, pencil};
        if (crossRect(i).contains(p))
            return {i, cross};
        return {i, none};
    }
    return {-1, none};
}

void TagChipsView::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    m_rects = layoutFor(width());
}

void TagChipsView::paintEvent(QPaintEvent *e)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont font = chipFont();
    const QFontMetrics fm(font);
    for (int i = 0; i < m_rects.size(); ++i) {
        const QRect r = m_rects[i];
        // Chips outside the area to repaint are skipped, which keeps scrolling a long list cheap.
        if (!r.intersects(e->rect()))
            continue;
        const QColor c = QColor::fromRgba(static_cast<QRgb>(m_tags[i].colorValue));
        const QRectF box = QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(withAlphaF(c, 0.5), 1));
        p.setBrush(withAlphaF(c, 0.14));
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        p.setFont(font);
        p.setPen(c);
        // Worked back from the pencil, so a chip cut to the row's width elides its label and keeps
        // its buttons whole.
        const int labelW = pencilRect(i).left() - kLabelGap - (r.left() + kPadLeft);
        p.drawText(QRect(r.left() + kPadLeft, r.top(), labelW, r.height()), Qt::AlignVCenter | Qt::AlignLeft,
                   fm.elidedText(m_tags[i].label, Qt::ElideRight, labelW));
        for (Part part : {pencil, cross}) {
            const QRect b = part == pencil ? pencilRect(i) : crossRect(i);
            const bool hovered = m_hover.first == i && m_hover.second == part;
            if (hovered) {
                p.setPen(Qt::NoPen);
                p.setBrush(withAlphaF(c, 0.22));
                p.drawEllipse(QRectF(b).adjusted(1, 1, -1, -1));
            }
            p.setFont(iconFont(14));
            p.setPen(hovered ? c : Vexo::muted);
            p.drawText(b, Qt::AlignCenter,
                       glyphText(part == pencil ? QStringLiteral("edit") : QStringLiteral("close")));
        }
    }
}

void TagChipsView::mouseMoveEvent(QMouseEvent *e)
{
    const auto h = hit(e->position().toPoint());
    setCursor(h.second != none ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Moves within the same part change nothing on screen, so they cause no repaint.
    if (h != m_hover) {
        m_hover = h;
        update();
    }
}

void TagChipsView::leaveEvent(QEvent *e)
{
    QWidget::leaveEvent(e);
    m_hover = {-1, none};
    update();
}

void TagChipsView::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const auto h = hit(e->position().toPoint());
    if (h.second == pencil)
        Q_EMIT renameRequested(h.first);
    else if (h.second == cross)
        Q_EMIT deleteRequested(h.first);
}

// The chips are not widgets and have no tooltips of their own, so the text is chosen by position.
// Over the label it is the full text, which may be elided on the chip.
bool TagChipsView::event(QEvent *e)
{
    if (e->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(e);
        const auto h = hit(help->pos());
        if (h.second == pencil)
            QToolTip::showText(help->globalPos(), QStringLiteral("Rename"), this);
        else if (h.second == cross)
            QToolTip::showText(help->globalPos(), QStringLiteral("Delete"), this);
        else if (h.first >= 0)
            QToolTip::showText(help->globalPos(), m_tags[h.first].label, this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(e);
}

} // namespace vexo

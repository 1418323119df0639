/*
 * Places items left to right and moves on to a further line when the next one would pass the right
 * edge. One routine, doLayout, both measures and places: heightForWidth runs it without touching
 * the items, setGeometry runs it again on the real rectangle, so the height promised and the lines
 * placed follow the same breaks. The layout owns the items given to addItem until takeAt hands
 * them out. Items that report themselves empty, such as hidden widgets, get neither room nor a
 * gap.
 */
#include "ui/widgets/flow_layout.h"

#include <QWidget>

namespace vexo {

FlowLayout::FlowLayout(int hSpacing, int vSpacing, bool spreadBetween, QWidget *parent)
    : QLayout(parent), m_h(hSpacing), m_v(vSpacing), m_spread(spreadBetween)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // takeAt returns null once the list is empty, which ends the loop.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item) { m_items.append(item); }

QLayoutItem *FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

int FlowLayout::heightForWidth(int width) const { return doLayout(QRect(0, 0, width, 0), false); }

QSize FlowLayout::minimumSize() const
{
    // Since an item can have a line to itself, the largest single minimum is enough.
    QSize size;
    for (QLayoutItem *item : m_items)
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const
{
    // One line when there is room for it.
    int w = 0, h = 0, n = 0;
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize s = item->sizeHint();
        // The gap goes before each item but the first: widths 40, 30 and 50 with a gap of 8 give
        // 136.
        w += s.width() + (n++ ? m_h : 0);
        h = qMax(h, s.height());
    }
    const QMargins m = contentsMargins();
    return QSize(w + m.left() + m.right(), h + m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    doLayout(rect, true);
}

int FlowLayout::doLayout(const QRect &rect, bool apply) const
{
    // When only measuring, the height is 0, so just the origin and the width may be used here.
    const QRect area = rect.marginsRemoved(contentsMargins());
    struct Line {
        QList<QLayoutItem *> items;
        int width = 0;
        int height = 0;
    };
    QList<Line> lines;
    Line current;
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        // An item wider than the area is cut to it, and its height is then asked at the cut width.
        QSize s = item->sizeHint().boundedTo(QSize(area.width(), QWIDGETSIZE_MAX));
        if (item->hasHeightForWidth())
            s.setHeight(item->heightForWidth(s.width()));
        const int needed = current.items.isEmpty() ? s.width() : current.width + m_h + s.width();
        // A line takes its first item whatever its width, so no line is empty. With width 100 and
        // gap 8, items of 40, 40 and 30 need 40, 88, then 126: the third wraps.
        if (!current.items.isEmpty() && needed > area.width()) {
            lines.append(current);
            current = Line{};
        }
        current.width = current.items.isEmpty() ? s.width() : current.width + m_h + s.width();
        current.height = qMax(current.height, s.height());
        current.items.append(item);
    }
    if (!current.items.isEmpty())
        lines.append(current);

    int y = area.y();
    for (int li = 0; li < lines.size(); ++li) {
        const Line &line = lines.at(li);
        if (li > 0)
            y += m_v;
        if (apply) {
            const int n = int(line.items.size());
            const int free = qMax(0, area.width() - line.width);
            // The division drops a remainder: 10 free pixels among four items widen each gap by 3,
            // and the pixel left over falls before the last item.
            const int gap = (m_spread && n > 1) ? m_h + free / (n - 1) : m_h;
            int x = area.x();
            for (int i = 0; i < n; ++i) {
                QLayoutItem *item = line.items.at(i);
                QSize s = item->sizeHint().boundedTo(QSize(area.width(), QWIDGETSIZE_MAX));
                if (item->hasHeightForWidth())
                    s.setHeight(item->heightForWidth(s.width()));
                // The last item of a spread line ends exactly at the right edge.
                if (m_spread && n > 1 && i == n - 1)
                    x = area.right() + 1 - s.width();
                item->setGeometry(QRect(QPoint(x, y + (line.height - s.height()) / 2), s));
                x += s.width() + gap;
            }
        }
        y += line.height;
    }
    const QMargins m = contentsMargins();
    return y - area.y() + m.top() + m.bottom();
}

} // namespace vexo

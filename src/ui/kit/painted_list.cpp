#include "ui/kit/painted_list.h"

#include <QMouseEvent>

namespace vexo {

PaintedList::PaintedList(QWidget *parent, Pointer pointer) : QListView(parent), m_pointer(pointer)
{
    setFrameShape(QFrame::NoFrame);
    setUniformItemSizes(true);
    setMouseTracking(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
}

bool PaintedList::event(QEvent *e)
{
    // A restyle lays every row out at once, and a palette switch restyles a view twice with the
    // scroll bar briefly at another width: thousands of rows wrapped for nothing. One layout after
    // the switch, at the settled width, does it.
    if (e->type() == QEvent::StyleChange) {
        scheduleDelayedItemsLayout();
        return QAbstractScrollArea::event(e);
    }
    return QListView::event(e);
}

void PaintedList::mouseReleaseEvent(QMouseEvent *e)
{
    // The row is taken before the view handles the release; the owner hears of it last, as what
    // it does may rebuild the rows.
    const QPoint at = e->position().toPoint();
    const QModelIndex row = indexAt(at);
    const QPoint inRow = row.isValid() ? at - visualRect(row).topLeft() : QPoint();
    QListView::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton && row.isValid() && onClick)
        onClick(row, inRow);
}

void PaintedList::mouseMoveEvent(QMouseEvent *e)
{
    QListView::mouseMoveEvent(e);
    if (m_pointer == Pointer::handOverRows)
        viewport()->setCursor(indexAt(e->position().toPoint()).isValid() ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

} // namespace vexo

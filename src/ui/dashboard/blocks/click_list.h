// A list view of painted rows for the blocks: a tap reports its row and the point in it. Rows
// that move by dragging are the shared to-do list's (TodoListView), not these.
#pragma once

#include <QListView>
#include <QMouseEvent>
#include <functional>

namespace vexo {

class ClickList : public QListView {
public:
    std::function<void(const QModelIndex &, const QPoint &)> onClick;
    explicit ClickList(QWidget *parent) : QListView(parent)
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

protected:
    bool event(QEvent *e) override
    {
        // A restyle lays every row out at once, and a palette switch restyles a view twice with
        // the scroll bar briefly at another width: thousands of rows wrapped for nothing. One
        // layout after the switch, at the settled width, does it.
        if (e->type() == QEvent::StyleChange) {
            scheduleDelayedItemsLayout();
            return QAbstractScrollArea::event(e);
        }
        return QListView::event(e);
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        const QModelIndex idx = indexAt(e->position().toPoint());
        if (e->button() == Qt::LeftButton && idx.isValid() && onClick)
            onClick(idx, e->position().toPoint() - visualRect(idx).topLeft());
        QListView::mouseReleaseEvent(e);
    }
};

} // namespace vexo

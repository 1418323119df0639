// A list view of painted rows for the blocks: a tap reports its row and point, and rows that
// may move can be dragged to a new place, shown by a line where they will land.
#pragma once

#include "ui/theme.h"

#include <QApplication>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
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

    // Dragging a row: `canDrag(row)` says which rows may move, `onMove(from, to)` gets the drop.
    std::function<bool(int)> canDrag;
    std::function<void(int, int)> onMove;

protected:
    void mousePressEvent(QMouseEvent *e) override
    {
        m_pressRow = e->button() == Qt::LeftButton ? indexAt(e->position().toPoint()).row() : -1;
        m_pressPos = e->position().toPoint();
        m_dropRow = -1;
        QListView::mousePressEvent(e);
    }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        const QPoint at = e->position().toPoint();
        if (m_dropRow < 0 && m_pressRow >= 0 && (e->buttons() & Qt::LeftButton) &&
            (at - m_pressPos).manhattanLength() >= QApplication::startDragDistance() && canDrag &&
            canDrag(m_pressRow)) {
            m_dropRow = m_pressRow;
            viewport()->setCursor(Qt::ClosedHandCursor);
        }
        if (m_dropRow >= 0) {
            m_dropRow = dropRowAt(at);
            viewport()->update();
            return;
        }
        QListView::mouseMoveEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (m_dropRow >= 0) {
            const int from = m_pressRow, to = dropRowAt(e->position().toPoint());
            m_pressRow = m_dropRow = -1;
            viewport()->unsetCursor();
            viewport()->update();
            if (from != to && onMove)
                onMove(from, to);
            return; // a drop is not a click
        }
        const QModelIndex idx = indexAt(e->position().toPoint());
        if (e->button() == Qt::LeftButton && idx.isValid() && onClick)
            onClick(idx, e->position().toPoint() - visualRect(idx).topLeft());
        QListView::mouseReleaseEvent(e);
    }
    void paintEvent(QPaintEvent *e) override
    {
        QListView::paintEvent(e);
        if (m_dropRow < 0)
            return;
        // Where the row will land: a line over the row it replaces.
        const QRect r = visualRect(model()->index(m_dropRow, 0));
        QPainter p(viewport());
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Vexo::color(VColor::purpleHi), 2));
        const int y = m_dropRow > m_pressRow ? r.bottom() : r.top() + 1;
        p.drawLine(r.left() + 4, y, r.right() - 4, y);
    }

private:
    // The movable row nearest to `at`.
    int dropRowAt(const QPoint &at) const
    {
        int row = indexAt(at).row();
        if (row < 0)
            row = at.y() < 0 ? 0 : model()->rowCount() - 1;
        while (row > 0 && canDrag && !canDrag(row))
            --row;
        return row;
    }
    int m_pressRow = -1;
    QPoint m_pressPos;
    int m_dropRow = -1; // >= 0 while a row is dragged
};

} // namespace vexo

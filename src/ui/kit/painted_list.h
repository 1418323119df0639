// The base of every list of painted rows (a model, a delegate that paints, no widget per row).
#pragma once

#include <QListView>
#include <functional>

namespace vexo {

// A list view of painted rows: no frame, selection or editing, no sideways bar, rows of one height
// (a list of varied rows says otherwise), scrolled by the pixel, following the pointer and
// see-through. A left click on a row reports the row and the point in it, from the row's top
// left; the pointer is a hand over rows unless the list sets a pointer of its own.
class PaintedList : public QListView {
public:
    enum class Pointer { handOverRows, own };
    explicit PaintedList(QWidget *parent = nullptr, Pointer pointer = Pointer::handOverRows);
    std::function<void(const QModelIndex &row, const QPoint &inRow)> onClick;

protected:
    bool event(QEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;

private:
    Pointer m_pointer;
};

} // namespace vexo

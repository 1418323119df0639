/*
 * Hands the shared grid's painting to a callback and turns a left press and release on the same
 * tile into one click signal. The press stores its row and the release compares it; mouse events
 * are accepted here, so parent widgets don't get them.
 */
#include "ui/backlog/poster_grid.h"

#include "ui/kit/theme.h"

#include <QMouseEvent>

namespace vexo {

PosterGridView::PosterGridView(QAbstractItemModel *model, double ratio, int gap, Painter paint, QWidget *parent)
    : TileGridView(model, gap, 40, 150.0, parent), m_paint(std::move(paint))
{
    // Turns width over height into height over width: 0.5 becomes 2.0.
    setTileRatio(1.0 / ratio);
}

void PosterGridView::paintTile(QPainter &p, int row, const QRectF &rect, double hover) const
{
    m_paint(p, rect, row, hover);
}

QColor PosterGridView::tileBackdrop() const { return m_key ? Vexo::bg : QColor(); }

void PosterGridView::mousePressEvent(QMouseEvent *e)
{
    e->accept();
    m_pressRow = e->button() == Qt::LeftButton ? rowAt(e->position()) : -1;
}

void PosterGridView::mouseReleaseEvent(QMouseEvent *e)
{
    e->accept();
    const int pressed = m_pressRow;
    // Cleared before the signal, so a slot that opens a dialog leaves no stale press.
    m_pressRow = -1;
    if (pressed >= 0 && e->button() == Qt::LeftButton && rowAt(e->position()) == pressed)
        Q_EMIT tileClicked(pressed);
}

void PosterGridView::mouseDoubleClickEvent(QMouseEvent *e) { e->accept(); }

} // namespace vexo

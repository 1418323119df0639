/*
 * Holds the shown items in a list model and draws them as tiles that react to clicks. The view
 * makes the model, setItems() fills it, and painting, tips and clicks look items up by row through
 * itemAt(). A click needs a press and a release on the same tile: m_pressRow carries the row from
 * one to the other, and the release emits cartClicked() with the item's URL or itemClicked() with
 * the row.
 */
#include "ui/inventory/inventory_grid.h"

#include "core/money.h"
#include "ui/inventory/inventory_tile.h"
#include "ui/kit/section_loader.h"
#include "ui/kit/theme.h"

#include <QMouseEvent>

namespace vexo {

void InventoryGridModel::setItems(QList<InventoryItem> items)
{
    // The callback captures items by reference, so both sizes are read before anything is moved.
    replaceRows(m_items.size(), items.size(), [&] { releaseOffUiThread(std::exchange(m_items, std::move(items))); });
}

int InventoryGridModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_items.size()); }

QVariant InventoryGridModel::data(const QModelIndex &index, int role) const
{
    const InventoryItem *i = itemAt(index.row());
    if (!i)
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return i->name;
    return {};
}

// The pointer leads into m_items and is valid only until the next setItems(). A row out of range
// gives null.
const InventoryItem *InventoryGridModel::itemAt(int row) const
{
    return row >= 0 && row < m_items.size() ? &m_items[row] : nullptr;
}

InventoryGridView::InventoryGridView(QWidget *parent)
    : TileGridView(new InventoryGridModel, kInvTileGap, 60, 150, parent),
      m_model(static_cast<InventoryGridModel *>(model()))
{
    // The model was made without a parent; this makes the view delete it.
    m_model->setParent(this);
    setObjectName(QStringLiteral("inventoryGrid"));
    setMaxTileWidth(kInvTileMaxWidth);
    setTileAspect(kInvTileRatio);
}

void InventoryGridView::paintTile(QPainter &p, int row, const QRectF &rect, double hover) const
{
    if (const InventoryItem *item = m_model->itemAt(row))
        paintInventoryTile(p, rect, *item, hover);
}

QColor InventoryGridView::tileBackdrop() const { return Vexo::bg; }

// With the code EUR and amounts shown, the key starts with "EUR 0 "; hiding them makes it "EUR 1
// ", so the key changes along with the picture.
QString InventoryGridView::tileKey(int row) const
{
    const InventoryItem *item = m_model->itemAt(row);
    if (!item)
        return {};
    // Amounts are written in the chosen currency, or hidden.
    return QStringLiteral("%1 %2 ").arg(Money::active().code).arg(int(Money::isHidden())) +
           rowPictureKey(item->toRow());
}

bool InventoryGridView::onCart(int row, const QPointF &pos) const
{
    const InventoryItem *item = m_model->itemAt(row);
    return item && invCartRect(tileRect(row), *item).contains(pos);
}

std::optional<TileGridView::Tip> InventoryGridView::tipAt(const QPoint &pos) const
{
    const QModelIndex idx = indexAt(pos);
    if (idx.isValid() && onCart(idx.row(), pos))
        return Tip{QStringLiteral("Open store page"), {}};
    return std::nullopt;
}

void InventoryGridView::mousePressEvent(QMouseEvent *e)
{
    const QModelIndex idx = indexAt(e->position().toPoint());
    m_pressRow = e->button() == Qt::LeftButton && idx.isValid() ? idx.row() : -1;
    e->accept();
}

// Qt sends press, release, double click, release. As m_pressRow is not set here, the second
// release is no click and the item opens once.
void InventoryGridView::mouseDoubleClickEvent(QMouseEvent *e) { e->accept(); }

void InventoryGridView::mouseReleaseEvent(QMouseEvent *e)
{
    const QModelIndex idx = indexAt(e->position().toPoint());
    const int row = idx.isValid() ? idx.row() : -1;
    // Pressing one tile and releasing over another, or in the gap, is no click. The row is checked
    // first, so tileRect() gets a valid one.
    const bool click =
        e->button() == Qt::LeftButton && row >= 0 && row == m_pressRow && tileRect(row).contains(e->position());
    m_pressRow = -1;
    e->accept();
    if (!click)
        return;
    if (onCart(row, e->position())) {
        // onCart() was true, so itemAt() is not null here.
        Q_EMIT cartClicked(m_model->itemAt(row)->buyUrl);
        return;
    }
    Q_EMIT itemClicked(row);
}

} // namespace vexo

// The shopping block: the shopping list, ticked off in place.
#pragma once

#include "ui/dashboard/blocks/column_block.h"

#include <QJsonArray>
#include <QWidget>

namespace vexo {

class ShoppingBlock : public ColumnBlock {
    Q_OBJECT
public:
    explicit ShoppingBlock(QWidget *parent = nullptr);
    void apply(const SnapshotPtr &s) override;
    void show(QJsonArray items);
    void toggle(int index);
    const QJsonArray &items() const { return m_items; }

protected:
    void rebuild() override;

private:
    QJsonArray m_items;
};

} // namespace vexo

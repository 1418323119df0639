// The store-rating block: the apps' ratings in the stores.
#pragma once

#include "ui/dashboard/blocks/column_block.h"

#include <QWidget>

namespace vexo {

class StoreRatingBlock : public ColumnBlock {
    Q_OBJECT
public:
    explicit StoreRatingBlock(QWidget *parent = nullptr);
    void apply(const SnapshotPtr &s) override;
    void show(QList<QPair<QString, StoreStatsData>> rows);

protected:
    void rebuild() override;

private:
    QList<QPair<QString, StoreStatsData>> m_rows;
};

} // namespace vexo

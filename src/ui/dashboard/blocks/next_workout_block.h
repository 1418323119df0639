// The next-workout block: the routine due next and whether today's is done.
#pragma once

#include "ui/dashboard/blocks/column_block.h"

#include <QWidget>

namespace vexo {

class NextWorkoutBlock : public ColumnBlock {
    Q_OBJECT
public:
    using Row = DashWorkoutRow;
    explicit NextWorkoutBlock(QWidget *parent = nullptr);
    void apply(const SnapshotPtr &s) override;
    void show(QList<Row> rows, bool doneToday);

protected:
    void rebuild() override;

private:
    QList<Row> m_rows;
    bool m_done = false;
};

} // namespace vexo

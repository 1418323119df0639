// The habit-strip block: each habit's last days, today's ticked in one tap.
#pragma once

#include "ui/dashboard/blocks/column_block.h"

#include <QWidget>

namespace vexo {

class HabitStripBlock : public ColumnBlock {
    Q_OBJECT
public:
    using Row = DashHabitDays;
    explicit HabitStripBlock(QWidget *parent = nullptr);
    void apply(const SnapshotPtr &s) override;
    void show(QList<Row> rows);
    static int cellsFor(int width) { return width >= 260 ? 14 : 7; }

protected:
    void rebuild() override;
    int sizeBand() const override;

private:
    QList<Row> m_rows;
};

} // namespace vexo

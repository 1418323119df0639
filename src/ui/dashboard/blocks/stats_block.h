// The progress block: completions this week, month and year, and the last seven days.
#pragma once

#include "ui/dashboard/blocks/snapshot_block.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

namespace vexo {

class FlowLayout;

class StatsBlock : public SnapshotBlock {
    Q_OBJECT
public:
    explicit StatsBlock(QWidget *parent = nullptr);
    void apply(const SnapshotPtr &s) override;

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    void showCompleted(const QString &title, QDateTime from);
    SnapshotPtr m_s;
    FlowLayout *m_row;
    QWidget *m_chart = nullptr;
};

} // namespace vexo

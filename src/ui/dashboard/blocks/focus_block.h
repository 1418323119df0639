// The focus block: today's and this week's focus minutes and the timer.
#pragma once

#include "ui/dashboard/blocks/snapshot_block.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

class QLabel;
class QHBoxLayout;

namespace vexo {

class FocusBlock : public SnapshotBlock {
    Q_OBJECT
public:
    explicit FocusBlock(QWidget *parent = nullptr);
    void apply(const SnapshotPtr &s) override;
    void refresh();

private:
    SnapshotPtr m_s;
    QLabel *m_today;
    QLabel *m_week;
    QHBoxLayout *m_right;
};

} // namespace vexo

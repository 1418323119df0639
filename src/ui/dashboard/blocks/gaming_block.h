// The quick-launch block: up to three picked games that start with one click.
#pragma once

#include "ui/dashboard/blocks/snapshot_block.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace vexo {

class GamingBlock : public SnapshotBlock {
    Q_OBJECT
public:
    explicit GamingBlock(QWidget *parent = nullptr);
    void apply(const SnapshotPtr &s) override;
    // The picks dialog; ends when it closed.
    QCoro::Task<> pickGames();

private:
    SnapshotPtr m_s;
    QVBoxLayout *m_body;
};

} // namespace vexo

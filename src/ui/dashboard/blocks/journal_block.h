// The journal block: today's mood in one tap and the writing streak.
#pragma once

#include "ui/dashboard/blocks/snapshot_block.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

class QLabel;
class QToolButton;

namespace vexo {

class JournalBlock : public SnapshotBlock {
    Q_OBJECT
public:
    explicit JournalBlock(QWidget *parent = nullptr);
    void apply(const SnapshotPtr &s) override;

private:
    SnapshotPtr m_s;
    QList<QToolButton *> m_faces;
    QLabel *m_line;
};

} // namespace vexo

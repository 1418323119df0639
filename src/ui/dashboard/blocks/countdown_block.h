// The countdown block: the days left until a chosen date.
#pragma once

#include "ui/dashboard/blocks/column_block.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

namespace vexo {

class CountdownBlock : public ColumnBlock {
    Q_OBJECT
public:
    explicit CountdownBlock(QWidget *parent = nullptr);
    void apply(const SnapshotPtr &s) override;
    void show(const QString &stored);
    // The date picker, then what is counted down to; ends when they closed.
    QCoro::Task<> edit();

protected:
    void rebuild() override;

private:
    QDate m_date;
    QString m_label;
};

} // namespace vexo

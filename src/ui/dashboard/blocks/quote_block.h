// The quote block: one of the user's quotes, a new one each day.
#pragma once

#include "ui/dashboard/blocks/column_block.h"
#include "ui/dashboard/dash_rules.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

namespace vexo {

class QuoteBlock : public ColumnBlock {
    Q_OBJECT
public:
    explicit QuoteBlock(QWidget *parent = nullptr);
    void apply(const SnapshotPtr &s) override;
    void show(const QString &stored);
    // The quotes dialog; ends when it closed.
    QCoro::Task<> edit();
    QStringList lines() const { return m_lines; }

protected:
    void rebuild() override;
    int sizeBand() const override;

private:
    QStringList m_lines = dash::builtInQuotes();
};

} // namespace vexo

// The quick-ask block: a question for the assistant from the dashboard.
#pragma once

#include "ui/dashboard/blocks/column_block.h"

#include <QWidget>

class QLineEdit;

namespace vexo {

class QuickAskBlock : public ColumnBlock {
    Q_OBJECT
public:
    explicit QuickAskBlock(QWidget *parent = nullptr);
    QLineEdit *field() const { return m_field; }
    void ask();

protected:
    void rebuild() override;
    int sizeBand() const override;

private:
    QLineEdit *m_field;
    QWidget *m_chips = nullptr;
};

} // namespace vexo

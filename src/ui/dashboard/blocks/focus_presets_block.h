// The focus-presets block: starts the focus timer at a preset length.
#pragma once

#include "ui/dashboard/blocks/column_block.h"

#include <QLabel>
#include <QWidget>

namespace vexo {

class FocusPresetsBlock : public ColumnBlock {
    Q_OBJECT
public:
    explicit FocusPresetsBlock(QWidget *parent = nullptr);

protected:
    void rebuild() override;

private:
    bool m_wasIdle = true;
    QLabel *m_remaining = nullptr;
};

} // namespace vexo

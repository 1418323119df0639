// Base of the dashboard's blocks whose content comes from the screen's pass over the store.
#pragma once

#include "ui/dashboard/dash_data.h"

#include <QWidget>
#include <memory>

namespace vexo {

using SnapshotPtr = std::shared_ptr<const DashSnapshot>;

class SnapshotBlock : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    virtual void apply(const SnapshotPtr &s) = 0;
};

} // namespace vexo

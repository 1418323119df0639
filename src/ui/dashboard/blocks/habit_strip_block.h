// The habit-strip block: each habit's last days, today's ticked in one tap.
#pragma once

#include "core/records/events.h"
#include "core/records/projects.h"
#include "core/records/tracking.h"
#include "services/store_stats.h"
#include "ui/dashboard/blocks/self_block.h"
#include "ui/dashboard/dash_rules.h"
#include "ui/kit/view_kit.h"

#include <QJsonArray>
#include <QTimer>
#include <QWidget>

namespace vexo {

class HabitStripBlock : public SelfBlock {
    Q_OBJECT
public:
    struct Row {
        Habit habit;
        QSet<QString> days;
    };
    explicit HabitStripBlock(QWidget *parent = nullptr);
    void show(QList<Row> rows);
    static int cellsFor(int width) { return width >= 260 ? 14 : 7; }

protected:
    void load(quint64 g) override;
    void rebuild() override;
    bool layoutDependsOnSize() const override { return true; }

private:
    QList<Row> m_rows;
};

} // namespace vexo

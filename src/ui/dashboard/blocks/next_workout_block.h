// The next-workout block: the routine due next and whether today's is done.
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

class NextWorkoutBlock : public SelfBlock {
    Q_OBJECT
public:
    struct Row {
        std::optional<double> lastKg;
        QString name;
        int reps = 0;
        int sets = 0;
    };
    explicit NextWorkoutBlock(QWidget *parent = nullptr);
    void show(QList<Row> rows, bool doneToday);

protected:
    void load(quint64 g) override;
    void rebuild() override;

private:
    QList<Row> m_rows;
    bool m_done = false;
};

} // namespace vexo

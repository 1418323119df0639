// The top-projects block: the busiest projects by open to-dos and recent activity.
#pragma once

#include "core/records/projects.h"
#include "core/records/tracking.h"
#include "services/store_stats.h"
#include "ui/dashboard/blocks/column_block.h"

#include <QWidget>

namespace vexo {

class TopProjectsBlock : public ColumnBlock {
    Q_OBJECT
public:
    struct Row {
        qint64 open = 0;
        Project project;
        QDateTime touched;
    };
    explicit TopProjectsBlock(QWidget *parent = nullptr);
    void apply(const SnapshotPtr &s) override;
    void show(QList<Row> rows);
    // Ranks projects by last activity (newest first, ties keep list order); keeps three.
    static QList<Row> rank(const QList<Project> &projects, const QHash<qint64, qint64> &open,
                           const QHash<qint64, QString> &lastActivity);

protected:
    void rebuild() override;

private:
    QList<Row> m_rows;
};

} // namespace vexo

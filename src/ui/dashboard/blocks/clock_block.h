// The clock block: the time here and in the chosen places.
#pragma once

#include "ui/dashboard/blocks/column_block.h"
#include "ui/dashboard/dash_rules.h"

#include <QTimer>
#include <QWidget>
#include <qcoro/qcorotask.h>

namespace vexo {

class ClockBlock : public ColumnBlock {
    Q_OBJECT
public:
    explicit ClockBlock(QWidget *parent = nullptr);
    void apply(const SnapshotPtr &s) override;
    void show(const QString &stored);
    // The clocks dialog; ends when it closed.
    QCoro::Task<> edit();

    // The time on show, "HH:mm" (tests).
    QString shownTime() const { return m_shown; }

protected:
    void rebuild() override;
    int sizeBand() const override;
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;

private:
    void scheduleTick();

    QStringList m_lines = dash::defaultClocks();
    QTimer m_timer;
    QString m_shown;
};

} // namespace vexo

// The figures above the entry list: the wrapping row of tiles on wide windows (month figures,
// savings, inventory, house, savings rate, runway, net worth) and the one-box strip of narrow
// windows.
#pragma once

#include "ui/finances/finances_data.h"

#include <QColor>
#include <functional>

class QWidget;

namespace vexo {

class FinStatTile;

struct FinStatActions {
    std::function<void()> editSavings;
    std::function<void()> editHouse;
};

// Net worth: savings + inventory + house equity − debts.
double finNetWorth(const FinSnapshot &s);

QWidget *buildFinStatsRow(const FinSnapshot &s, const FinView &v, const FinStatActions &actions);
// The two tiles of savings rate and runway.
QList<FinStatTile *> buildFinFireTiles(const FireStats &f);
QWidget *buildFinCompactStats(const FinSnapshot &s, const FinView &v, const FinStatActions &actions);

} // namespace vexo

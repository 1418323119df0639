// The figures above the entry list: the wrapping row of tiles on wide windows (month figures,
// savings, inventory, house, savings rate, runway, net worth) and the one-box strip of narrow
// windows.
#pragma once

#include "ui/finances/finances_data.h"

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
// Shows new figures in a row that buildFinStatsRow made, changing only the tiles whose texts
// changed. False, having changed nothing, when the row would hold other tiles (another book,
// a house added, a colour band crossed, the net-worth line changed): the caller builds it anew.
bool updateFinStatsRow(QWidget *row, const FinSnapshot &s, const FinView &v);
QWidget *buildFinCompactStats(const FinSnapshot &s, const FinView &v, const FinStatActions &actions);
// The same for a strip that buildFinCompactStats made.
bool updateFinCompactStats(QWidget *strip, const FinSnapshot &s, const FinView &v);

} // namespace vexo

// A block's money figure.
#pragma once

#include "ui/kit/tint.h"

namespace vexo {
class MoneyText;
}

namespace vexo::dashblocks {

// An amount that blurs itself in place while amounts are hidden.
MoneyText *moneyText(double amount, double px, kit::Tint color, int weight);

} // namespace vexo::dashblocks

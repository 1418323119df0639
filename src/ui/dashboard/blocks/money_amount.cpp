/*
 * Builds a right-aligned figure from a rounded amount. The tint is resolved inside the onTheme()
 * callback, not fixed as one colour at creation.
 */
#include "ui/dashboard/blocks/money_amount.h"

#include "core/money.h"
#include "ui/kit/theme.h"
#include "ui/widgets/money_text.h"

namespace vexo::dashblocks {

using namespace kit;

MoneyText *moneyText(double amount, double px, Tint color, int weight)
{
    auto *t = new MoneyText(Money::round(amount));
    t->setFont(vFont(px, weight));
    t->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    onTheme(t, [t, color] { t->setColor(color.get()); });
    return t;
}

} // namespace vexo::dashblocks

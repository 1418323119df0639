// The finances section's settings and the money settings every amount follows: each key with its
// default, spelled here once.
#pragma once

#include "core/settings/setting.h"

namespace vexo::fin {

using settings::Scope;
using settings::Setting;

// Amounts as decimal text in the C locale; anything that reads as no finite number is 0.
inline constexpr Setting<double> kSavings{"fin_savings", 0, Scope::Synced};
inline constexpr Setting<double> kHouseBought{"fin_house_bought", 0, Scope::Synced};
inline constexpr Setting<double> kHousePaid{"fin_house_paid", 0, Scope::Synced};
inline constexpr Setting<double> kHouseWorth{"fin_house_worth", 0, Scope::Synced};
// JSON [{"d","v"}].
inline constexpr Setting<QString> kSavingsLog{"fin_savings_log", "[]", Scope::Synced};
// JSON {category: number}.
inline constexpr Setting<QString> kBudgets{"fin_budgets", "{}", Scope::Synced};
// The chosen business's id as text; empty (or an id no business has): Personal.
inline constexpr Setting<QString> kProfile{"fin_profile", "", Scope::DeviceLocal};
// "1" while the narrow window's filter panel is open.
inline constexpr Setting<bool> kFiltersOpen{"fin_filters_open", false, Scope::DeviceLocal};

// The active currency's code (none: the first currency), and "1" while amounts are hidden.
inline constexpr Setting<QString> kCurrency{"currency", nullptr, Scope::Synced};
inline constexpr Setting<bool> kMoneyHidden{"money_hidden", false, Scope::DeviceLocal};

inline constexpr settings::KeyRow kTable[] = {
    kSavings, kSavingsLog, kHouseBought, kHousePaid, kHouseWorth,
    kBudgets, kProfile,    kFiltersOpen, kCurrency,  kMoneyHidden,
};

} // namespace vexo::fin

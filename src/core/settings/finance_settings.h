// The finances section's settings and the money settings every amount follows: each key with its
// default, spelled here once.
#pragma once

#include "core/settings/setting.h"

namespace vexo::fin {

inline constexpr char kSavings[] = "fin_savings";          // decimal text, 0
inline constexpr char kSavingsLog[] = "fin_savings_log";   // JSON [{"d","v"}], []
inline constexpr char kHouseBought[] = "fin_house_bought"; // decimal text, 0
inline constexpr char kHousePaid[] = "fin_house_paid";     // decimal text, 0
inline constexpr char kHouseWorth[] = "fin_house_worth";   // decimal text, 0
inline constexpr char kBudgets[] = "fin_budgets";          // JSON {category: number}, {}
inline constexpr char kProfile[] = "fin_profile";          // id as text; empty: Personal
inline constexpr char kFiltersOpen[] = "fin_filters_open"; // "1" open; closed by default
// The section's loader reads every key above at once.
inline constexpr char kPrefix[] = "fin_";

inline constexpr double kNumberDefault = 0;
inline constexpr char kProfileDefault[] = ""; // Personal
inline constexpr bool kFiltersOpenDefault = false;

// The active currency's code, and "1" while amounts are hidden.
inline constexpr char kCurrency[] = "currency";
inline constexpr char kMoneyHidden[] = "money_hidden";

using settings::Scope;
inline constexpr settings::Setting kTable[] = {
    {kSavings, nullptr, Scope::Synced},
    {kSavingsLog, nullptr, Scope::Synced},
    {kHouseBought, nullptr, Scope::Synced},
    {kHousePaid, nullptr, Scope::Synced},
    {kHouseWorth, nullptr, Scope::Synced},
    {kBudgets, nullptr, Scope::Synced},
    {kProfile, kProfileDefault, Scope::DeviceLocal},
    {kFiltersOpen, nullptr, Scope::DeviceLocal},
    {kCurrency, nullptr, Scope::Synced},
    {kMoneyHidden, nullptr, Scope::DeviceLocal},
};

} // namespace vexo::fin

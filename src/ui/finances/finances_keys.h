// Setting keys of the finances section, each with its default, spelled once.
#pragma once

#include <QString>

namespace vexo::fin {

inline const QString kSavings = QStringLiteral("fin_savings");          // decimal text, 0
inline const QString kSavingsLog = QStringLiteral("fin_savings_log");   // JSON [{"d","v"}], []
inline const QString kHouseBought = QStringLiteral("fin_house_bought"); // decimal text, 0
inline const QString kHousePaid = QStringLiteral("fin_house_paid");     // decimal text, 0
inline const QString kHouseWorth = QStringLiteral("fin_house_worth");   // decimal text, 0
inline const QString kBudgets = QStringLiteral("fin_budgets");          // JSON {category: number}, {}
inline const QString kProfile = QStringLiteral("fin_profile");          // id as text; empty: Personal
inline const QString kFiltersOpen = QStringLiteral("fin_filters_open"); // "1" open; closed by default
inline const QString kPrefix = QStringLiteral("fin_");

inline constexpr double kNumberDefault = 0;
inline const QString kProfileDefault; // Personal
inline constexpr bool kFiltersOpenDefault = false;

// Entry kinds, in the order every list shows them; a new entry is the first.
inline const QString kIncome = QStringLiteral("Income");
inline const QString kExpense = QStringLiteral("Expense");
inline const QString kInvestment = QStringLiteral("Investment");

// Colours the profile editor offers; a new profile takes the first.
inline constexpr quint32 kProfileColors[] = {0xFF4EA7E7, 0xFF4EE7A7, 0xFFE7C84E, 0xFFE78B4E, 0xFFB86ADF, 0xFFE74E6A};

} // namespace vexo::fin

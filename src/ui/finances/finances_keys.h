// The finances section's fixed texts and colours; its setting keys are in the settings registry.
#pragma once

#include <QString>

namespace vexo::fin {

// Entry kinds, in the order every list shows them; a new entry is the first.
inline const QString kIncome = QStringLiteral("Income");
inline const QString kExpense = QStringLiteral("Expense");
inline const QString kInvestment = QStringLiteral("Investment");

// Colours the profile editor offers; a new profile takes the first.
inline constexpr quint32 kProfileColors[] = {0xFF4EA7E7, 0xFF4EE7A7, 0xFFE7C84E, 0xFFE78B4E, 0xFFB86ADF, 0xFFE74E6A};

} // namespace vexo::fin

// Sums of amounts are added in whole cents, so that 0.10 + 0.20 − 0.30 is exactly 0 and a sum
// equal to a cap compares equal. Amounts stay doubles everywhere else.
#pragma once

#include <QtGlobal>
#include <algorithm>
#include <cmath>

namespace vexo {

// Halves round away from zero; beyond ±2^53 cents a double holds no cents any more, so such
// amounts are clamped there, and a value that is not finite counts as 0.
inline qint64 toCents(double amount)
{
    constexpr double kLimit = 9007199254740992.0;
    const double c = amount * 100;
    if (!std::isfinite(c))
        return 0;
    return std::llround(std::clamp(c, -kLimit, kLimit));
}

inline double fromCents(qint64 cents) { return double(cents) / 100; }

inline double roundCents(double amount) { return fromCents(toCents(amount)); }

} // namespace vexo

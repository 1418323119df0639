/*
 * Holds the process clock in one function-local static, created on first use.
 */
#include "core/clock.h"

#include <atomic>

namespace vexo {

namespace {
std::shared_ptr<Clock> &slot()
{
    static std::shared_ptr<Clock> c = std::make_shared<SystemClock>();
    return c;
}
} // namespace

// Don't keep the reference across set(), which drops the old clock.
const Clock &Clock::instance() { return *slot(); }

void Clock::set(std::shared_ptr<Clock> clock) { slot() = clock ? std::move(clock) : std::make_shared<SystemClock>(); }

} // namespace vexo

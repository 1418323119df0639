// Shared bits of the tracking sections' screen tests.
#pragma once

#include <QTest>
#include <QWidget>

namespace vexo::test {

// Waits until `screen` has applied more than `before` snapshots.
template <typename Screen>
bool waitApplied(Screen *screen, int before, int ms = 10000)
{
    return QTest::qWaitFor([&] { return screen->applied() > before; }, ms);
}

// Lets queued loads and writes run their course.
inline void settle(int ms = 60) { QTest::qWait(ms); }

} // namespace vexo::test

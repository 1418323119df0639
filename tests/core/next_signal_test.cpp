// Awaiting a signal that fires more often than the event loop turns.
#include "core/next_signal.h"
#include "core/observable.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <optional>
#include <qcoro/qcorotask.h>
#include <thread>
#include <utility>
#include <vector>

using namespace vexo;
using namespace std::chrono_literals;

namespace {

void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Waits for `rounds` changes, one await per round, counting its resumes.
QCoro::Task<> waitRounds(ObservableInt &value, int rounds, std::vector<bool> &seen)
{
    for (int i = 0; i < rounds; ++i)
        seen.push_back(co_await NextSignal(&value, &ObservableInt::valueChanged));
}

QCoro::Task<> heardFromTheStart(ObservableInt &value, bool &got)
{
    NextSignal next(&value, &ObservableInt::valueChanged);
    value.advance(); // inside the call that starts the work
    got = co_await std::move(next);
}

QCoro::Task<> waitOnce(ObservableInt *value, std::chrono::milliseconds timeout, std::optional<bool> &out)
{
    out = co_await NextSignal(value, &ObservableInt::valueChanged, timeout);
}

} // namespace

TEST(NextSignal, TwoEmissionsBeforeTheLoopTurnsResumeOneWaitOnce)
{
    ObservableInt value;
    std::vector<bool> seen;
    auto task = waitRounds(value, 2, seen);
    value.advance();
    value.advance(); // before the first resume has run
    settle();
    EXPECT_EQ(seen, std::vector<bool>{true}); // the second wait listens only from its own start
    value.advance();
    settle();
    EXPECT_EQ(seen, (std::vector<bool>{true, true}));
}

TEST(NextSignal, AnEmissionBeforeTheAwaitIsHeard)
{
    ObservableInt value;
    bool got = false;
    auto task = heardFromTheStart(value, got);
    settle();
    EXPECT_TRUE(got);
}

TEST(NextSignal, TimeoutAndDeletionGiveFalse)
{
    std::optional<bool> timedOut, deleted;
    ObservableInt quiet;
    auto a = waitOnce(&quiet, 10ms, timedOut);
    auto *doomed = new ObservableInt;
    auto b = waitOnce(doomed, -1ms, deleted);
    delete doomed;
    for (int i = 0; i < 200 && !timedOut; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(1ms);
    }
    settle();
    EXPECT_EQ(timedOut, std::optional<bool>(false));
    EXPECT_EQ(deleted, std::optional<bool>(false));
}

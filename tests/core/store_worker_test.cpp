// The store's jobs run on its one worker, in the order they were issued, whoever waits for them.
#include "support/test_env.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <chrono>
#include <thread>

using namespace vexo;
using vexo::test::StoreTest;

class StoreWorkerTest : public StoreTest {};

TEST_F(StoreWorkerTest, WaitingNeverRunsAJobOnTheWaitingThread)
{
    blockOn(store().db());
    std::atomic<bool> firstDone{false};
    auto slow = store().run([&firstDone](Sql &) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        firstDone = true;
    });
    // Waiting on the second job while the first still runs must not run the second here.
    auto second = store().run([&firstDone](Sql &) {
        return std::make_pair(QThread::currentThread() != QCoreApplication::instance()->thread(), firstDone.load());
    });
    const auto [onWorker, afterFirst] = second.result();
    EXPECT_TRUE(onWorker);
    EXPECT_TRUE(afterFirst);
    slow.waitForFinished();
}

TEST_F(StoreWorkerTest, ErrorsReachTheWaiter)
{
    EXPECT_THROW(store().runBlocking([](Sql &s) { s.exec(QStringLiteral("SELECT * FROM no_such_table")); }), SqlError);
    auto failing = []() -> QCoro::Task<int> {
        auto job =
            AppDb::instance().run([](Sql &s) { return s.scalar(QStringLiteral("SELECT nope FROM todos")).toInt(); });
        co_return co_await job;
    };
    EXPECT_THROW(blockOn(failing()), SqlError);
    EXPECT_EQ(store().runBlocking([](Sql &s) { return s.userVersion(); }), 44); // still usable
}

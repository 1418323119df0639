#include "support/test_env.h"

#include <QThread>

using namespace vexo;

class StoreBlocking : public vexo::test::StoreTest {};

// A blocking wait must not pull the job onto the waiting thread while the worker is still busy
// with an earlier one: both would use the one connection at the same time.
TEST_F(StoreBlocking, JobsRunOnTheWorkerInIssueOrder)
{
    sql([](Sql &) {}); // open first
    QList<int> order;
    auto busy = store().run([&order](Sql &) {
        QThread::msleep(150);
        order << 1;
    });
    QThread *ran = sql([&order](Sql &) {
        order << 2;
        return QThread::currentThread();
    });
    busy.waitForFinished();
    EXPECT_NE(ran, QThread::currentThread());
    EXPECT_EQ(order, (QList<int>{1, 2}));
    EXPECT_TRUE(store().isOpen());
}

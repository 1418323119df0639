/*
 * Checks how reads are shared between the store's worker and the separate `StoreReader`. Guarded
 * jobs may read just the tables in their limits, while `beside` splits a store job into a side
 * half and a main half. The side half uses another connection when the reader is free and the
 * worker's own when it is busy. Rows are written through the store first and then read through the
 * reader, which has to follow the store when its file is replaced.
 */
#include "core/store_reader.h"
#include "support/test_env.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QSemaphore>

using namespace vexo;

namespace {

class StoreReaderTest : public vexo::test::StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        // The reader is one shared instance, so it is closed before each test to keep an earlier
        // test's connection out of this one.
        StoreReader::instance().close();
    }
    void addTodo(const QString &title)
    {
        sql([title](Sql &s) { s.exec(QStringLiteral("INSERT INTO todos (title) VALUES (?)"), {title}); });
    }
    static StoreReader::Limits todosOnly() { return {{QStringLiteral("todos")}}; }
    // The to-do titles as a guarded job reads them.
    QStringList guardedTitles()
    {
        return blockOn(StoreReader::instance().guarded(todosOnly(), [](Sql &s, const StoreReader::Guard &) {
            QStringList out;
            for (const Row &r : s.query(QStringLiteral("SELECT title FROM todos ORDER BY id")))
                out << r.text(u"title");
            return out;
        }));
    }
    // Splits a store job: which connection the side half ran on, and what both halves read.
    struct Split {
        bool sideOnWorkersConnection = false;
        QString sideSetting;
        qint64 mainTodos = 0;
    };
    Split split()
    {
        return sql([](Sql &s) {
            Split out;
            // Both halves write into `out` by reference and it is returned straight after, so
            // `beside` must not return before both have ended.
            StoreReader::instance().beside(
                s,
                [&out, &s](Sql &conn) {
                    // Comparing addresses tells whether the side half was given the worker's
                    // connection or another.
                    out.sideOnWorkersConnection = &conn == &s;
                    // Not a table guarded jobs may read: the side half is the store's own read.
                    out.sideSetting =
                        conn.scalar(QStringLiteral("SELECT value FROM settings WHERE key = 'probe'")).toString();
                },
                [&out](Sql &main) {
                    out.mainTodos = main.scalar(QStringLiteral("SELECT COUNT(*) FROM todos")).toLongLong();
                });
            return out;
        });
    }
};

TEST_F(StoreReaderTest, AGuardedJobReadsOnlyItsTablesAndTheStoresOwnReadsAfterItAreNotHeldBack)
{
    addTodo(QStringLiteral("Call the bank"));
    blockOn(store().setSetting(QStringLiteral("probe"), QStringLiteral("seen")));
    const QString denied =
        blockOn(StoreReader::instance().guarded(todosOnly(), [](Sql &s, const StoreReader::Guard &g) {
            try {
                s.query(QStringLiteral("SELECT value FROM settings"));
            } catch (const SqlError &) {
                // The guard keeps the name of the refused table, which tells this refusal from any
                // other SQL error.
                return g.deniedTable;
            }
            return QString();
        }));
    EXPECT_EQ(denied, QStringLiteral("settings"));
    // A refusal must not stick: the next guarded job can still read its own table.
    EXPECT_EQ(guardedTitles(), QStringList{QStringLiteral("Call the bank")});

    const Split s = split();
    EXPECT_FALSE(s.sideOnWorkersConnection);
    EXPECT_EQ(s.sideSetting, QStringLiteral("seen"));
    EXPECT_EQ(s.mainTodos, 1);
}

TEST_F(StoreReaderTest, WhileAGuardedJobHoldsTheReaderTheSplitReadsOnTheWorkersConnection)
{
    addTodo(QStringLiteral("Pay rent"));
    blockOn(store().setSetting(QStringLiteral("probe"), QStringLiteral("seen")));
    QSemaphore entered, release;
    // The job signals `entered` once it runs, then blocks, which keeps the reader occupied until
    // the test lets go.
    auto holding = StoreReader::instance().guarded(todosOnly(), [&](Sql &, const StoreReader::Guard &) {
        entered.release();
        release.acquire();
        return true;
    });
    const QDeadlineTimer limit(30000);
    // Events are processed between tries, so work that needs this thread's event loop can go on; a
    // plain blocking acquire would stop it.
    while (!entered.tryAcquire() && !limit.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_FALSE(limit.hasExpired());

    // The split has to finish before `release` is given. If it waited for the reader instead of
    // falling back, this line would never return.
    const Split s = split();
    release.release();
    EXPECT_TRUE(blockOn(std::move(holding)));
    EXPECT_TRUE(s.sideOnWorkersConnection);
    EXPECT_EQ(s.sideSetting, QStringLiteral("seen"));
    EXPECT_EQ(s.mainTodos, 1);
}

// The store's file closes and a new one takes its path: the reader reads the new one, not the
// file it had open.
TEST_F(StoreReaderTest, ReadsTheFileOpenNowAfterTheStoreWasClosed)
{
    addTodo(QStringLiteral("Old"));
    // This read makes the reader open the old file; without it there would be no stale connection
    // to test.
    EXPECT_EQ(guardedTitles(), QStringList{QStringLiteral("Old")});
    blockOn(store().close());
    // Were the old file still there, the last read would list "Old" as well as "New".
    ASSERT_TRUE(QFile::remove(store().dbPath()));
    addTodo(QStringLiteral("New")); // opens a new file
    EXPECT_EQ(guardedTitles(), QStringList{QStringLiteral("New")});
}

} // namespace

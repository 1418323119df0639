// An Undo is a change made now: the rows a delete took come back on both sides of a sync even
// when the other side received the delete before the Undo, and stay back whichever way the next
// exchanges run. An Undo that meets rows a merge brought back meanwhile keeps the later of each
// and says what it kept, never the store's text.
#include "core/ops/project_ops.h"
#include "core/ops/tracking_ops.h"
#include "core/ops/workout_ops.h"
#include "sync_converge_fixture.h"

#include <QThread>

using namespace vexo;
using namespace vexo::test;

namespace {

// The identities of every row a delete took, by table.
QMap<QString, QStringList> uidsOf(const RemovedRows &removed)
{
    QMap<QString, QStringList> out;
    for (const RemovedRows::Table &t : removed.tables) {
        const qsizetype c = t.columns.indexOf(QStringLiteral("uid"));
        for (const QVariantList &row : t.rows)
            out[t.name] << row.at(c).toString();
    }
    return out;
}

} // namespace

class SyncUndoTest : public ConvergeTest {
protected:
    qint64 insert(const QString &statement, const QVariantList &params = {})
    {
        return sql([&](Sql &s) {
            s.exec(statement, params);
            return s.scalar(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
        });
    }
    qint64 countOf(const QString &table, const QStringList &uids)
    {
        return sql([&](Sql &s) {
            qint64 n = 0;
            for (const QString &u : uids)
                n += s.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE uid = ?").arg(table), {u}).toLongLong();
            return n;
        });
    }
    qint64 stonesOf(const QStringList &uids)
    {
        return sql([&](Sql &s) {
            qint64 n = 0;
            for (const QString &u : uids)
                n += s.scalar(QStringLiteral("SELECT COUNT(*) FROM tombstones WHERE uid = ?"), {u}).toLongLong();
            return n;
        });
    }
    // Both sides hold every row of `uids` and no tombstone of them.
    void expectBackOnBoth(const QMap<QString, QStringList> &uids, const std::string &when)
    {
        for (const QString &side : {kA, kB}) {
            useRun(side);
            for (auto it = uids.cbegin(); it != uids.cend(); ++it) {
                EXPECT_EQ(countOf(it.key(), it.value()), it.value().size())
                    << when << ": " << side.toStdString() << " " << it.key().toStdString();
                EXPECT_EQ(stonesOf(it.value()), 0)
                    << when << ": " << side.toStdString() << " " << it.key().toStdString();
            }
        }
    }
    // Both sides start from the same data.
    void share()
    {
        useRun(kA);
        const QByteArray start = blockOn(BackupService::exportString());
        useRun(kB);
        blockOn(BackupService::importString(start));
        useRun(kA);
    }
};

// Every delete that takes records with it, taken back after the other side received it.
TEST_F(SyncUndoTest, AnUndoAfterTheOtherSideReceivedTheDeleteBringsTheRowsBackOnBoth)
{
    struct Case {
        const char *name;
        std::function<qint64()> make;
        std::function<QCoro::Task<RemovedRows>(qint64)> remove;
        qsizetype rows;
    };
    const QList<Case> cases = {
        {"project",
         [&] {
             Project p;
             p.name = QStringLiteral("Pixel Forge");
             const qint64 id = blockOn(ops::saveProject(store(), p));
             insert(QStringLiteral("INSERT INTO todos (title, projectId) VALUES ('Ship', ?)"), {id});
             insert(QStringLiteral("INSERT INTO notes (text, projectId) VALUES ('Plan', ?)"), {id});
             insert(QStringLiteral("INSERT INTO builds (projectId, version) VALUES (?, '1.0')"), {id});
             insert(QStringLiteral("INSERT INTO project_files (projectId, name, path) VALUES (?, 'a.txt', 'a.txt')"),
                    {id});
             insert(QStringLiteral("INSERT INTO reminders (title, projectId, remindAt) VALUES ('Call', ?, "
                                   "'2027-01-01T09:00:00')"),
                    {id});
             return id;
         },
         [&](qint64 id) { return ops::deleteProject(store(), id); }, 6},
        {"goal",
         [&] {
             Goal g;
             g.title = QStringLiteral("Run");
             const qint64 id = blockOn(ops::saveGoal(store(), g));
             for (const char *title : {"5 km", "10 km"}) {
                 GoalMilestone m;
                 m.goalId = id;
                 m.title = QString::fromLatin1(title);
                 blockOn(ops::saveMilestone(store(), m));
             }
             return id;
         },
         [&](qint64 id) { return ops::deleteGoal(store(), id); }, 3},
        {"exercise",
         [&] {
             Exercise e;
             e.name = QStringLiteral("Squat");
             const qint64 id = blockOn(ops::saveExercise(store(), e));
             for (int day : {1, 3}) {
                 RoutineItem item;
                 item.day = day;
                 item.exerciseId = id;
                 blockOn(ops::saveRoutineItem(store(), item));
             }
             return id;
         },
         [&](qint64 id) { return ops::deleteExercise(store(), id); }, 3},
    };
    for (const Case &c : cases) {
        for (const QString &last : {kA, kB}) {
            SCOPED_TRACE(std::string(c.name) + ", last exchange from " + last.toStdString());
            useRun(kA);
            clearAll();
            const qint64 id = c.make();
            share();

            useRun(kA);
            const RemovedRows removed = blockOn(c.remove(id));
            ASSERT_EQ(removed.rowCount(), c.rows);
            const auto uids = uidsOf(removed);
            syncFrom(kA); // the other side receives the delete
            useRun(kB);
            for (auto it = uids.cbegin(); it != uids.cend(); ++it)
                ASSERT_EQ(countOf(it.key(), it.value()), 0) << it.key().toStdString();
            QThread::msleep(2);

            useRun(kA);
            const RestoreResult result = blockOn(ops::restoreRemoved(store(), removed));
            EXPECT_EQ(result.restored, c.rows);
            syncFrom(last);
            expectBackOnBoth(uids, "after one exchange");
            syncFrom(last == kA ? kB : kA);
            syncFrom(last);
            expectBackOnBoth(uids, "after more exchanges");
            const Side a = read(kA), b = read(kB);
            EXPECT_TRUE(a.problems.isEmpty()) << a.problems.join(u',').toStdString();
            EXPECT_TRUE(b.problems.isEmpty()) << b.problems.join(u',').toStdString();
            EXPECT_EQ(a.rows, b.rows);
            EXPECT_EQ(a.dead, b.dead);
        }
    }
}

// The other side changed one of the project's to-dos after the delete; the merge brought it back
// here without its project, and the Undo then meets it: the later change is kept, it finds its
// project again, the rest comes back, and nothing fails.
TEST_F(SyncUndoTest, AnUndoThatMeetsARowAMergeBroughtBackKeepsTheLaterOne)
{
    useRun(kA);
    clearAll();
    Project p;
    p.name = QStringLiteral("Pixel Forge");
    const qint64 id = blockOn(ops::saveProject(store(), p));
    const QString edited =
        uidOf(QStringLiteral("todos"),
              insert(QStringLiteral("INSERT INTO todos (title, projectId) VALUES ('Ship', ?)"), {id}));
    const QString other =
        uidOf(QStringLiteral("todos"),
              insert(QStringLiteral("INSERT INTO todos (title, projectId) VALUES ('Test', ?)"), {id}));
    share();

    useRun(kA);
    const RemovedRows removed = blockOn(ops::deleteProject(store(), id));
    QThread::msleep(2);
    useRun(kB);
    sql([&](Sql &s) { s.exec(QStringLiteral("UPDATE todos SET title = 'Ship on Friday' WHERE uid = ?"), {edited}); });
    syncFrom(kB);
    useRun(kA);
    ASSERT_EQ(countOf(QStringLiteral("todos"), {edited}), 1); // back, without its project

    const RestoreResult result = blockOn(ops::restoreRemoved(store(), removed));
    EXPECT_EQ(result.keptNewer, 1);
    EXPECT_EQ(result.notBack, 0);
    EXPECT_EQ(result.restored, 2);
    syncFrom(kA);
    syncFrom(kB);
    const Side a = read(kA), b = read(kB);
    for (const Side *s : {&a, &b}) {
        const std::string side = s == &a ? "A" : "B";
        EXPECT_TRUE(s->problems.isEmpty()) << side << ": " << s->problems.join(u',').toStdString();
        ASSERT_TRUE(s->rows.contains(edited)) << side;
        EXPECT_EQ(s->rows.value(edited).value, QStringLiteral("Ship on Friday")) << side;
        EXPECT_FALSE(s->rows.value(edited).parentUid.isEmpty()) << side;
        EXPECT_TRUE(s->rows.contains(other)) << side;
    }
    EXPECT_EQ(a.rows, b.rows);
    EXPECT_EQ(a.dead, b.dead);
}

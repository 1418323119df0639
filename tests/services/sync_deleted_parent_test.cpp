// A record added on one side under a parent deleted on the other: after the exchanges both sides
// hold the same rows, whichever way the last ones ran.
#include "core/ops/project_ops.h"
#include "core/ops/todo_ops.h"
#include "core/ops/workout_ops.h"
#include "sync_converge_fixture.h"

#include <QThread>

using namespace vexo;
using namespace vexo::test;

class SyncDeletedParentTest : public ConvergeTest {};

TEST_F(SyncDeletedParentTest, AToDoAddedUnderAProjectDeletedElsewhereIsKeptWithoutItOnBothSides)
{
    useRun(kA);
    Project p;
    p.name = QStringLiteral("Gone");
    p.id = blockOn(ops::saveProject(store(), p));
    const QString projectUid = uidOf(QStringLiteral("projects"), *p.id);
    const QByteArray start = blockOn(BackupService::exportString());
    useRun(kB);
    blockOn(BackupService::importString(start));

    useRun(kA);
    blockOn(ops::deleteProject(store(), *p.id));
    QThread::msleep(2);
    useRun(kB);
    Todo late;
    late.title = QStringLiteral("added later");
    late.projectId = rowByUid(QStringLiteral("projects"), projectUid)->value(QStringLiteral("id")).toLongLong();
    late.id = blockOn(ops::saveTodo(store(), late));
    const QString todoUid = uidOf(QStringLiteral("todos"), *late.id);

    syncFrom(kA);
    for (const QString &side : {kA, kB}) {
        const Side s = read(side);
        EXPECT_FALSE(s.rows.contains(projectUid)) << side.toStdString();
        ASSERT_TRUE(s.rows.contains(todoUid)) << side.toStdString();
        EXPECT_EQ(s.rows[todoUid].value, QStringLiteral("added later"));
        EXPECT_TRUE(s.rows[todoUid].parentUid.isEmpty()) << side.toStdString();
        EXPECT_TRUE(s.problems.isEmpty()) << side.toStdString();
    }
}

// A record added under a parent deleted on the other side: a reminder or a meeting stands
// alone and is kept without its project; a build or a logged set cannot, so its parent comes
// back on both sides, while the parent's records from before the deletion stay deleted. Both
// orders of the last two exchanges end alike.
TEST_F(SyncDeletedParentTest, RecordsAddedUnderAParentDeletedElsewhereEndAlikeOnBothSides)
{
    for (const QString &first : {kA, kB}) {
        SCOPED_TRACE(first.toStdString());
        useRun(kA);
        clearAll();
        const auto insert = [&](const QString &statement, const QVariantList &params) {
            return sql([&](Sql &s) {
                s.exec(statement, params);
                return s.scalar(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
            });
        };
        const auto idOf = [&](const QString &table, const QString &uid) {
            return rowByUid(table, uid)->value(QStringLiteral("id"));
        };
        Project kept, gone;
        kept.name = QStringLiteral("Kept");
        gone.name = QStringLiteral("Gone");
        kept.id = blockOn(ops::saveProject(store(), kept));
        gone.id = blockOn(ops::saveProject(store(), gone));
        const QString keptUid = uidOf(QStringLiteral("projects"), *kept.id);
        const QString goneUid = uidOf(QStringLiteral("projects"), *gone.id);
        const QString oldBuild =
            uidOf(QStringLiteral("builds"),
                  insert(QStringLiteral("INSERT INTO builds (projectId, version) VALUES (?, '1.0')"), {*kept.id}));
        const QString oldReminder = uidOf(
            QStringLiteral("reminders"),
            insert(QStringLiteral("INSERT INTO reminders (title, projectId, remindAt) VALUES ('old', ?, '2027-01-01')"),
                   {*gone.id}));
        const qint64 exercise = insert(QStringLiteral("INSERT INTO exercises (name) VALUES ('Squat')"), {});
        const QString exerciseUid = uidOf(QStringLiteral("exercises"), exercise);
        const QString oldSet =
            uidOf(QStringLiteral("set_log"),
                  insert(QStringLiteral("INSERT INTO set_log (exerciseId, day, idx) VALUES (?, 'd1', 0)"), {exercise}));
        const QByteArray start = blockOn(BackupService::exportString());
        useRun(kB);
        blockOn(BackupService::importString(start));

        useRun(kA);
        blockOn(ops::deleteProject(store(), *kept.id));
        blockOn(ops::deleteProject(store(), *gone.id));
        blockOn(ops::deleteExercise(store(), exercise));
        QThread::msleep(2);
        useRun(kB);
        const QVariant keptOnB = idOf(QStringLiteral("projects"), keptUid);
        const QVariant goneOnB = idOf(QStringLiteral("projects"), goneUid);
        const QString newBuild =
            uidOf(QStringLiteral("builds"),
                  insert(QStringLiteral("INSERT INTO builds (projectId, version) VALUES (?, '2.0')"), {keptOnB}));
        const QString newSet =
            uidOf(QStringLiteral("set_log"),
                  insert(QStringLiteral("INSERT INTO set_log (exerciseId, day, idx) VALUES (?, 'd2', 0)"),
                         {idOf(QStringLiteral("exercises"), exerciseUid)}));
        const QString reminder = uidOf(
            QStringLiteral("reminders"),
            insert(QStringLiteral("INSERT INTO reminders (title, projectId, remindAt) VALUES ('new', ?, '2027-01-01')"),
                   {goneOnB}));
        const QString meeting =
            uidOf(QStringLiteral("meetings"),
                  insert(QStringLiteral("INSERT INTO meetings (title, projectId) VALUES ('call', ?)"), {goneOnB}));

        syncFrom(first);
        syncFrom(first == kA ? kB : kA);
        const Side a = read(kA), b = read(kB);
        for (const Side *s : {&a, &b}) {
            const std::string side = s == &a ? "A" : "B";
            EXPECT_TRUE(s->problems.isEmpty()) << side << ": " << s->problems.join(u',').toStdString();
            EXPECT_TRUE(s->rows.contains(keptUid)) << side;
            EXPECT_TRUE(s->rows.contains(exerciseUid)) << side;
            EXPECT_FALSE(s->rows.contains(goneUid)) << side;
            EXPECT_EQ(s->rows.value(newBuild).parentUid, keptUid) << side;
            EXPECT_EQ(s->rows.value(newSet).parentUid, exerciseUid) << side;
            EXPECT_FALSE(s->rows.contains(oldBuild)) << side;
            EXPECT_FALSE(s->rows.contains(oldSet)) << side;
            // A reminder from before the delete went with its project.
            EXPECT_FALSE(s->rows.contains(oldReminder)) << side;
            for (const QString &loose : {reminder, meeting}) {
                ASSERT_TRUE(s->rows.contains(loose)) << side;
                EXPECT_TRUE(s->rows.value(loose).parentUid.isEmpty()) << side;
            }
        }
        EXPECT_EQ(a.rows, b.rows);
        EXPECT_EQ(a.dead, b.dead);
    }
}

// A project made and deleted on one side leaves its build behind there until a merge settles
// it. A push copies that build, pointing at an id the receiving side never handed out; a project
// made there afterwards must not take that id and adopt the build, which stays deleted on both
// sides after the next exchange, whichever side starts it.
TEST_F(SyncDeletedParentTest, ANewProjectDoesNotAdoptABuildLeftByOneDeletedBeforeAPush)
{
    // `unnumbered`: neither side has made a project yet, so the table has no id sequence at all.
    for (const auto &[first, unnumbered] : {std::pair{kA, false}, std::pair{kB, false}, std::pair{kA, true}}) {
        SCOPED_TRACE(first.toStdString() + (unnumbered ? " without a sequence" : ""));
        useRun(kA);
        clearAll();
        const QByteArray start = blockOn(BackupService::exportString());
        useRun(kB);
        blockOn(BackupService::importString(start));
        if (unnumbered)
            for (const QString &side : {kA, kB}) {
                useRun(side);
                sql([](Sql &s) { s.exec(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = 'projects'")); });
            }

        useRun(kA);
        Project gone;
        gone.name = QStringLiteral("Gone");
        gone.id = blockOn(ops::saveProject(store(), gone));
        const QString build =
            uidOf(QStringLiteral("builds"), sql([&](Sql &s) {
                      s.exec(QStringLiteral("INSERT INTO builds (projectId, version) VALUES (?, '1.0')"), {*gone.id});
                      return s.scalar(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
                  }));
        blockOn(ops::deleteProject(store(), *gone.id));
        const QByteArray copy = blockOn(BackupService::exportString());
        useRun(kB);
        blockOn(BackupService::importSynced(copy));
        Project fresh;
        fresh.name = QStringLiteral("New");
        fresh.id = blockOn(ops::saveProject(store(), fresh));
        const QString freshUid = uidOf(QStringLiteral("projects"), *fresh.id);

        syncFrom(first);
        const Side a = read(kA), b = read(kB);
        for (const Side *s : {&a, &b}) {
            const std::string side = s == &a ? "A" : "B";
            EXPECT_TRUE(s->problems.isEmpty()) << side << ": " << s->problems.join(u',').toStdString();
            EXPECT_TRUE(s->rows.contains(freshUid)) << side;
            EXPECT_FALSE(s->rows.contains(build))
                << side << ": the build came back under " << s->rows.value(build).parentUid.toStdString();
        }
        EXPECT_EQ(a.rows, b.rows);
        EXPECT_EQ(a.dead, b.dead);
    }
}

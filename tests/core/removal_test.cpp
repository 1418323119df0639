// A delete that takes other records with it can be taken back: the rows it removed come back as
// they were (ids, sync identities), stamped as a change made at the Undo, in one transaction, and
// the records that point at them find them again.
#include "core/ops/note_ops.h"
#include "core/ops/project_ops.h"
#include "core/ops/reminder_ops.h"
#include "core/ops/todo_ops.h"
#include "core/ops/tracking_ops.h"
#include "core/ops/workout_ops.h"
#include "core/store_changes.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>

using namespace vexo;

namespace {

class RemovalStore : public test::StoreTest {
protected:
    // Every row of every table named, in id order, its change time left out: what "as it was"
    // is compared on.
    QMap<QString, QList<QVariantList>> dump(const QStringList &tables)
    {
        return sql([tables](Sql &s) {
            QMap<QString, QList<QVariantList>> out;
            for (const QString &t : tables) {
                Stmt st = s.prepare(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(t));
                QList<QVariantList> rows;
                while (st.step()) {
                    QVariantList row;
                    for (int i = 0; i < st.columnCount(); ++i)
                        if (st.columnName(i) != QLatin1String("updatedAt"))
                            row << st.column(i);
                    rows << row;
                }
                out.insert(t, rows);
            }
            return out;
        });
    }
    // The earliest change time of project `id` and of the rows of `tables` that belong to it.
    QString oldestStamp(qint64 id, const QStringList &tables)
    {
        QStringList parts{QStringLiteral("SELECT updatedAt AS m FROM projects WHERE id = %1").arg(id)};
        for (const QString &t : tables)
            parts << QStringLiteral("SELECT MIN(updatedAt) AS m FROM %1 WHERE projectId = %2").arg(t).arg(id);
        return sql([parts](Sql &s) {
            return s.scalar(QStringLiteral("SELECT MIN(m) FROM (%1)").arg(parts.join(QStringLiteral(" UNION ALL "))))
                .toString();
        });
    }
    qint64 count(const QString &query)
    {
        return sql([query](Sql &s) { return s.scalar(query).toLongLong(); });
    }
};

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST_F(RemovalStore, AProjectWithAThousandTodosAndNotesDeletedAndUndoneComesBackWhole)
{
    Project other, p;
    other.name = QStringLiteral("Other");
    p.name = QStringLiteral("Pixel Forge");
    p.tagline = QStringLiteral("A game");
    other.id = blockOn(ops::saveProject(store(), other));
    const qint64 id = *(p.id = blockOn(ops::saveProject(store(), p)));
    // Files on disk: a project file and a note's picture.
    const QString file = QDir(AppDb::subDir(QStringLiteral("files"))).filePath(QStringLiteral("1_plan.docx"));
    const QString picture = QDir(AppDb::subDir(QStringLiteral("notes"))).filePath(QStringLiteral("2_shot.png"));
    for (const QString &path : {file, picture}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("bytes of " + path.toUtf8());
    }
    sql([id, picture](Sql &s) {
        Transaction tx(s);
        for (int i = 0; i < 1000; ++i) {
            s.exec(QStringLiteral("INSERT INTO todos (title, projectId, priority, sortOrder, dueAt, completedAt, "
                                  "createdAt, recur) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                   {QStringLiteral("Task %1").arg(i), id, i % 3, i,
                    i % 2 ? QVariant() : QStringLiteral("2026-05-01T09:00"),
                    i % 5 ? QVariant() : QStringLiteral("2026-04-01T10:00"), QStringLiteral("2026-03-01T08:00"),
                    QString()});
            s.exec(QStringLiteral("INSERT INTO notes (text, projectId, pinned, images, folder, updatedAt) "
                                  "VALUES (?, ?, ?, ?, ?, ?)"),
                   {QStringLiteral("Note %1\nbody").arg(i), id, i % 7 == 0 ? 1 : 0,
                    i == 0 ? QStringLiteral("[\"%1\"]").arg(picture) : QStringLiteral("[]"), QStringLiteral("Ideas"),
                    QStringLiteral("2026-02-0%1T12:00:00.000").arg(1 + i % 9)});
        }
        tx.commit();
    });
    Todo loose;
    loose.title = QStringLiteral("not in the project");
    blockOn(ops::saveTodo(store(), loose));
    AppBuild b;
    b.projectId = id;
    b.version = QStringLiteral("1.0");
    blockOn(ops::saveBuild(store(), b));
    blockOn(ops::addProjectFile(store(), id, QStringLiteral("plan.docx"), file));
    Reminder r;
    r.title = QStringLiteral("Ship it");
    r.projectId = id;
    r.remindAt = Clock::current().addDays(1);
    blockOn(ops::saveReminder(store(), r));

    const QStringList tables = {QStringLiteral("projects"),      QStringLiteral("todos"),
                                QStringLiteral("notes"),         QStringLiteral("builds"),
                                QStringLiteral("project_files"), QStringLiteral("reminders"),
                                QStringLiteral("tombstones")};
    const auto before = dump(tables);
    ASSERT_EQ(before.value(QStringLiteral("todos")).size(), 1001);

    // The project goes with its to-dos, notes, reminders, builds and files; the documents stay on
    // disk for the Undo, named in what the delete answers.
    const RemovedRows removed = blockOn(ops::deleteProject(store(), id));
    EXPECT_EQ(removed.rowCount(), 1 + 1000 + 1000 + 3);
    EXPECT_EQ(removed.tableNames(),
              (QStringList{"projects", "todos", "notes", "reminders", "builds", "project_files"}));
    EXPECT_EQ(removed.files, QStringList{file});
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM todos WHERE projectId = %1").arg(id)), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM reminders")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tombstones")), 2004);
    const QString deletedAt =
        sql([](Sql &s) { return s.scalar(QStringLiteral("SELECT MAX(deletedAt) FROM tombstones")).toString(); });

    QList<QStringList> heard;
    QObject::connect(&store().changed, &ObservableInt::valueChanged, [&] { heard << lastTouchedTables(); });
    const RestoreResult result = blockOn(ops::restoreRemoved(store(), removed));
    EXPECT_EQ(result.restored, removed.rowCount());
    EXPECT_EQ(result.keptNewer + result.notBack, 0);
    // The tombstones the delete left are taken back with the rows.
    ASSERT_EQ(heard.size(), 1);
    QStringList named = heard.first();
    named.sort();
    EXPECT_EQ(named, (QStringList{"builds", "notes", "project_files", "projects", "reminders", "todos", "tombstones"}));
    EXPECT_EQ(dump(tables), before); // ids, identities; no tombstone left to delete them again
    // A change made now: never before the deletion it takes back.
    EXPECT_GE(oldestStamp(id, {QStringLiteral("todos"), QStringLiteral("notes"), QStringLiteral("builds"),
                               QStringLiteral("project_files"), QStringLiteral("reminders")}),
              deletedAt);
    for (const QString &path : {file, picture})
        EXPECT_EQ(bytesOf(path), "bytes of " + path.toUtf8());
    EXPECT_EQ(blockOn(ops::buildsFor(store(), id)).size(), 1);
    EXPECT_EQ(blockOn(ops::projectFiles(store(), id)).size(), 1);
}

// A row whose id went to another record meanwhile comes back under a new id, and the rows that
// point at it follow; the other record is left alone.
TEST_F(RemovalStore, ARowWhoseIdWasTakenMeanwhileComesBackUnderANewOne)
{
    Project p;
    p.name = QStringLiteral("P");
    const qint64 id = blockOn(ops::saveProject(store(), p));
    for (int i = 0; i < 3; ++i) {
        Note n;
        n.text = QStringLiteral("n%1").arg(i);
        n.projectId = id;
        blockOn(ops::saveNote(store(), n));
    }
    const RemovedRows removed = blockOn(ops::deleteProject(store(), id));
    sql([id](Sql &s) { s.exec(QStringLiteral("INSERT INTO projects (id, name) VALUES (?, 'someone else')"), {id}); });
    const RestoreResult result = blockOn(ops::restoreRemoved(store(), removed));
    EXPECT_EQ(result.restored, 4);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM projects")), 2);
    const qint64 back = count(QStringLiteral("SELECT id FROM projects WHERE name = 'P'"));
    EXPECT_NE(back, id);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM notes WHERE projectId = %1").arg(back)), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tombstones")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM sync_guard")), 0);
}

// The other deletes that take records with them: a goal's milestones, an exercise's routine days.
TEST_F(RemovalStore, GoalsAndExercisesComeBackWithWhatTheyTook)
{
    Goal g;
    g.title = QStringLiteral("Run");
    const qint64 goal = blockOn(ops::saveGoal(store(), g));
    for (const char *title : {"5 km", "10 km"}) {
        GoalMilestone m;
        m.goalId = goal;
        m.title = QString::fromLatin1(title);
        blockOn(ops::saveMilestone(store(), m));
    }
    Exercise e;
    e.name = QStringLiteral("Squat");
    const qint64 exercise = blockOn(ops::saveExercise(store(), e));
    for (int day : {1, 3}) {
        RoutineItem item;
        item.day = day;
        item.exerciseId = exercise;
        blockOn(ops::saveRoutineItem(store(), item));
    }
    const QStringList tables = {QStringLiteral("goals"), QStringLiteral("goal_milestones"), QStringLiteral("exercises"),
                                QStringLiteral("routine_items"), QStringLiteral("tombstones")};
    const auto before = dump(tables);
    const RemovedRows goalRows = blockOn(ops::deleteGoal(store(), goal));
    const RemovedRows exerciseRows = blockOn(ops::deleteExercise(store(), exercise));
    EXPECT_EQ(goalRows.rowCount(), 3);
    EXPECT_EQ(exerciseRows.rowCount(), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM routine_items")), 0);
    blockOn(ops::restoreRemoved(store(), goalRows));
    blockOn(ops::restoreRemoved(store(), exerciseRows));
    EXPECT_EQ(dump(tables), before);
}

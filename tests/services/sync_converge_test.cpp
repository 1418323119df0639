// Two installations edited apart and merged now and then, as LAN sync merges them: random
// inserts, edits, renames and deletes of projects, to-dos and notes on either side, with merges
// in both directions between them. After a last merge both hold the same rows, identities,
// values and tombstones; no deleted row is alive again unless it was changed after its
// deletion; and every change reported before the last merge holds unless a later one replaced it.
//
// VEXO_SOAK_RUNS and VEXO_SOAK_SEED (scripts/sync-soak) run the long form; a failure prints the
// seed and run that repeat it.
#include "core/ops/note_ops.h"
#include "core/ops/project_ops.h"
#include "core/ops/todo_ops.h"
#include "services/backup.h"
#include "services/sync_merge.h"
#include "sync_fixture.h"

#include <QRandomGenerator>
#include <QThread>

using namespace vexo;
using namespace vexo::test;

namespace {

// A synced record as compared across the two sides: its parent by identity, never by local id.
struct Kept {
    QString table;
    QString value;
    QString parentUid;
    QString updatedAt;
    bool operator==(const Kept &) const = default;
};

struct Side {
    QMap<QString, Kept> rows;    // uid → record
    QMap<QString, QString> dead; // tombstones: uid → "table deletedAt"
    QStringList problems;
};

// What was last reported for one identity: its value, or deleted.
struct LastChange {
    bool deleted = false;
    QString value;
    QString device;
};

const QString kA = QStringLiteral("A");
const QString kB = QStringLiteral("B");

} // namespace

class SyncConvergeTest : public TwoDeviceTest {
protected:
    // The two data folders serve every run; switching is what costs, so it happens only when
    // the side changes.
    void useRun(const QString &device)
    {
        if (device != m_current)
            useDevice(device);
        m_current = device;
    }

    // The LAN merge: this side's document is merged on the other, whose document after that
    // merge comes back and is merged here.
    void syncFrom(const QString &client)
    {
        const QString server = client == kA ? kB : kA;
        useRun(client);
        const QByteArray mine = blockOn(BackupService::exportString());
        useRun(server);
        blockOn(SyncMerge::mergeText(mine));
        const QByteArray answer = blockOn(BackupService::exportString());
        useRun(client);
        blockOn(SyncMerge::mergeText(answer));
    }

    Side read(const QString &device)
    {
        useRun(device);
        return sql([](Sql &s) {
            Side side;
            QHash<qint64, QString> projectUid;
            for (const Row &r : s.query(QStringLiteral("SELECT id, uid, name, updatedAt FROM projects"))) {
                projectUid[r.integer(u"id")] = r.text(u"uid");
                side.rows[r.text(u"uid")] = {QStringLiteral("projects"), r.text(u"name"), {}, r.text(u"updatedAt")};
            }
            for (const Row &r : s.query(QStringLiteral("SELECT uid, title, projectId, updatedAt FROM todos")))
                side.rows[r.text(u"uid")] = {QStringLiteral("todos"), r.text(u"title"),
                                             projectUid.value(r.integer(u"projectId")), r.text(u"updatedAt")};
            for (const Row &r : s.query(QStringLiteral("SELECT uid, text, projectId, updatedAt FROM notes")))
                side.rows[r.text(u"uid")] = {QStringLiteral("notes"), r.text(u"text"),
                                             projectUid.value(r.integer(u"projectId")), r.text(u"updatedAt")};
            for (const Row &r : s.query(QStringLiteral("SELECT uid, tbl, deletedAt FROM tombstones")))
                side.dead[r.text(u"uid")] = r.text(u"tbl") + QLatin1Char(' ') + r.text(u"deletedAt");
            for (const QString &t : {QStringLiteral("projects"), QStringLiteral("todos"), QStringLiteral("notes")}) {
                if (s.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 JOIN tombstones USING (uid)").arg(t)).toLongLong())
                    side.problems << t + QStringLiteral(": a live row with a tombstone");
                if (s.scalar(QStringLiteral("SELECT COUNT(uid) - COUNT(DISTINCT uid) FROM %1").arg(t)).toLongLong())
                    side.problems << t + QStringLiteral(": duplicate uids");
            }
            if (s.scalar(QStringLiteral("SELECT COUNT(*) FROM sync_guard")).toLongLong())
                side.problems << QStringLiteral("sync_guard left behind");
            return side;
        });
    }

    QString uidOf(const QString &table, qint64 id)
    {
        return sql([table, id](Sql &s) {
            return s.scalar(QStringLiteral("SELECT uid FROM %1 WHERE id = ?").arg(Sql::checkedIdentifier(table)), {id})
                .toString();
        });
    }
    // A random live row of `table` on the current side: its id and uid.
    std::optional<std::pair<qint64, QString>> pick(const QString &table)
    {
        const auto rows = sql([table](Sql &s) {
            QList<std::pair<qint64, QString>> out;
            for (const Row &r :
                 s.query(QStringLiteral("SELECT id, uid FROM %1 ORDER BY id").arg(Sql::checkedIdentifier(table))))
                out.append({r.integer(u"id"), r.text(u"uid")});
            return out;
        });
        if (rows.isEmpty())
            return std::nullopt;
        return rows[qsizetype(m_rng.bounded(quint32(rows.size())))];
    }
    std::optional<qint64> someProject()
    {
        if (m_rng.bounded(3) == 0)
            return std::nullopt;
        const auto p = pick(QStringLiteral("projects"));
        return p ? std::optional<qint64>(p->first) : std::nullopt;
    }
    QString text() { return QStringLiteral("v%1").arg(++m_counter); }
    void changed(const QString &uid, const QString &value, const QString &device)
    {
        m_last[uid] = {false, value, device};
    }
    void deleted(const QString &uid, const QString &device) { m_last[uid] = {true, {}, device}; }

    // One random change on `device`.
    void step(const QString &device)
    {
        // Stamps have millisecond resolution: changes on the two sides never share one.
        if (device != m_current)
            QThread::msleep(2);
        useRun(device);
        switch (m_rng.bounded(10)) {
        case 0: {
            Project p;
            p.name = text();
            p.id = blockOn(store().saveProject(p));
            changed(uidOf(QStringLiteral("projects"), *p.id), p.name, device);
            break;
        }
        case 1:
        case 2: {
            Todo t;
            t.title = text();
            t.projectId = someProject();
            t.id = blockOn(store().saveTodo(t));
            changed(uidOf(QStringLiteral("todos"), *t.id), t.title, device);
            break;
        }
        case 3: {
            Note n;
            n.text = text();
            n.projectId = someProject();
            n.id = blockOn(store().saveNote(n));
            changed(uidOf(QStringLiteral("notes"), *n.id), n.text, device);
            break;
        }
        case 4:
        case 5: {
            const auto row = pick(QStringLiteral("todos"));
            if (!row)
                break;
            const QString title = text();
            sql([&](Sql &s) {
                s.exec(QStringLiteral("UPDATE todos SET title = ? WHERE id = ?"), {title, row->first});
            });
            changed(row->second, title, device);
            break;
        }
        case 6: { // a rename
            const auto row = pick(QStringLiteral("projects"));
            if (!row)
                break;
            const QString name = text();
            sql([&](Sql &s) {
                s.exec(QStringLiteral("UPDATE projects SET name = ? WHERE id = ?"), {name, row->first});
            });
            changed(row->second, name, device);
            break;
        }
        case 7: {
            const auto row = pick(QStringLiteral("todos"));
            if (!row)
                break;
            blockOn(store().deleteTodo(row->first));
            deleted(row->second, device);
            break;
        }
        case 8: {
            const auto row = pick(QStringLiteral("notes"));
            if (!row)
                break;
            blockOn(store().deleteNote(row->first));
            deleted(row->second, device);
            break;
        }
        default: {
            const auto row = pick(QStringLiteral("projects"));
            if (!row)
                break;
            // Its to-dos and notes go with it.
            const QStringList children = sql([id = row->first](Sql &s) {
                QStringList out;
                for (const QString &t : {QStringLiteral("todos"), QStringLiteral("notes")})
                    for (const Row &r : s.query(QStringLiteral("SELECT uid FROM %1 WHERE projectId = ?").arg(t), {id}))
                        out << r.text(u"uid");
                return out;
            });
            blockOn(store().deleteProject(row->first));
            deleted(row->second, device);
            for (const QString &uid : children)
                deleted(uid, device);
            break;
        }
        }
    }

    // One run from a shared start; the text of every broken rule.
    QStringList runOnce(quint32 seed, int run)
    {
        m_run = run;
        m_rng.seed(seed);
        m_last.clear();
        // A shared start without the rows of the run before.
        useRun(kA);
        guarded(QStringLiteral("DELETE FROM todos"));
        guarded(QStringLiteral("DELETE FROM notes"));
        guarded(QStringLiteral("DELETE FROM projects"));
        guarded(QStringLiteral("DELETE FROM tombstones"));
        const QByteArray start = blockOn(BackupService::exportString());
        useRun(kB);
        blockOn(BackupService::importString(start));

        // Bursts of changes on one side, with merges between them.
        const int steps = 20 + int(m_rng.bounded(30));
        for (int i = 0; i < steps; ++i) {
            if (m_rng.bounded(4) == 0) {
                syncFrom(m_rng.bounded(2) ? kA : kB);
                continue;
            }
            const QString side = m_rng.bounded(2) ? kA : kB;
            for (int n = 1 + int(m_rng.bounded(4)); n > 0; --n)
                step(side);
        }
        // The last sync, started from either side: a change the first exchange makes on its own
        // (a to-do left without its deleted project) travels back in the second.
        const QString last = m_rng.bounded(2) ? kA : kB;
        syncFrom(last);
        syncFrom(last == kA ? kB : kA);

        QStringList broken;
        const Side a = read(kA), b = read(kB);
        for (const QString &p : a.problems)
            broken << QStringLiteral("A: ") + p;
        for (const QString &p : b.problems)
            broken << QStringLiteral("B: ") + p;
        for (auto it = a.rows.cbegin(); it != a.rows.cend(); ++it)
            if (!b.rows.contains(it.key()))
                broken << QStringLiteral("%1 %2 (%3) only on A").arg(it->table, it.key(), it->value);
            else if (!(b.rows[it.key()] == *it))
                broken << QStringLiteral("%1 %2 differs: A %3 under %4 at %5, B %6 under %7 at %8")
                              .arg(it->table, it.key(), it->value, it->parentUid, it->updatedAt, b.rows[it.key()].value,
                                   b.rows[it.key()].parentUid, b.rows[it.key()].updatedAt);
        for (auto it = b.rows.cbegin(); it != b.rows.cend(); ++it)
            if (!a.rows.contains(it.key()))
                broken << QStringLiteral("%1 %2 (%3) only on B").arg(it->table, it.key(), it->value);
        for (auto it = a.dead.cbegin(); it != a.dead.cend(); ++it)
            if (!b.dead.contains(it.key()))
                broken << QStringLiteral("tombstone %1 only on A").arg(it.key());
            else if (b.dead[it.key()] != it.value())
                broken
                    << QStringLiteral("tombstone %1 differs: A %2, B %3").arg(it.key(), it.value(), b.dead[it.key()]);
        for (auto it = b.dead.cbegin(); it != b.dead.cend(); ++it)
            if (!a.dead.contains(it.key()))
                broken << QStringLiteral("tombstone %1 only on B").arg(it.key());
        // The last reported change of every identity holds on both sides.
        for (auto it = m_last.cbegin(); it != m_last.cend(); ++it)
            for (const Side *side : {&a, &b}) {
                const QString name = side == &a ? kA : kB;
                if (it->deleted && side->rows.contains(it.key()))
                    broken << QStringLiteral("%1: %2 deleted on %3 came back as %4")
                                  .arg(name, it.key(), it->device, side->rows[it.key()].value);
                else if (!it->deleted && side->rows.value(it.key()).value != it->value)
                    broken << QStringLiteral("%1: %2 lost its change to %3 made on %4 (holds %5)")
                                  .arg(name, it.key(), it->value, it->device,
                                       side->rows.contains(it.key()) ? side->rows[it.key()].value
                                                                     : QStringLiteral("nothing"));
            }
        return broken;
    }

    QRandomGenerator m_rng;
    QString m_current;
    int m_run = 0;
    int m_counter = 0;
    QHash<QString, LastChange> m_last;
};

TEST_F(SyncConvergeTest, TwoReplicasEditedApartConvergeAfterMerging)
{
    const int runs = qEnvironmentVariableIsSet("VEXO_SOAK_RUNS") ? qEnvironmentVariableIntValue("VEXO_SOAK_RUNS") : 15;
    const quint32 seed = qEnvironmentVariableIsSet("VEXO_SOAK_SEED")
                             ? quint32(qEnvironmentVariable("VEXO_SOAK_SEED").toUInt())
                             : QRandomGenerator::global()->generate();
    int divergent = 0, resurrected = 0, lost = 0, failedRuns = 0;
    for (int run = 0; run < runs; ++run) {
        const quint32 runSeed = seed + quint32(run);
        const QStringList broken = runOnce(runSeed, run);
        for (const QString &b : broken) {
            if (b.contains(QLatin1String("came back")))
                ++resurrected;
            else if (b.contains(QLatin1String("lost its change")))
                ++lost;
            else
                ++divergent;
        }
        if (!broken.isEmpty()) {
            ++failedRuns;
            ADD_FAILURE() << "seed " << seed << " run " << run << " (VEXO_SOAK_SEED=" << runSeed
                          << " VEXO_SOAK_RUNS=1 repeats it):\n  "
                          << broken.mid(0, 12).join(QStringLiteral("\n  ")).toStdString();
        }
        if (failedRuns >= 3)
            break;
    }
    std::printf("sync soak: %d runs, seed %u: %d divergent rows, %d resurrected rows, %d lost changes\n", runs, seed,
                divergent, resurrected, lost);
}

TEST_F(SyncConvergeTest, AToDoAddedUnderAProjectDeletedElsewhereIsKeptWithoutItOnBothSides)
{
    useRun(kA);
    Project p;
    p.name = QStringLiteral("Gone");
    p.id = blockOn(store().saveProject(p));
    const QString projectUid = uidOf(QStringLiteral("projects"), *p.id);
    const QByteArray start = blockOn(BackupService::exportString());
    useRun(kB);
    blockOn(BackupService::importString(start));

    useRun(kA);
    blockOn(store().deleteProject(*p.id));
    QThread::msleep(2);
    useRun(kB);
    Todo late;
    late.title = QStringLiteral("added later");
    late.projectId = rowByUid(QStringLiteral("projects"), projectUid)->value(QStringLiteral("id")).toLongLong();
    late.id = blockOn(store().saveTodo(late));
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

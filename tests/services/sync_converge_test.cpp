// Two installations edited apart and merged now and then, as LAN sync merges them: random
// inserts, edits, renames and deletes of projects, to-dos, notes, reminders, meetings and builds,
// of exercises with their logged sets and of habits with their ticked days, on either side,
// with merges in both directions between them. Asset files (some in sub-folders) are written on
// either side with rising modification times and exchanged with each merge as LAN sync moves
// them. Now and then one side is backed up and later restored (by itself or by the other side,
// whose identity stays its own): sync then stays paused on that side until it pushes a full copy
// to the other. Now and then one side deletes everything and a burst of five merges follows: a
// snapshot of the other side must still hold every record it had. Now and then a download stops
// half-way: the file it would have replaced stays as it was until the next sync fetches it. Now and then a
// backup is followed by edits of its files on both sides, a restore and a push: both sides must
// then hold the backup's files. After a last merge both hold the same rows, identities, links,
// values and tombstones, no link points at a missing row, no deleted row is alive again unless
// it was changed after its deletion, every change reported before the last merge holds unless a
// later one replaced it (a restore counts as a change to the backup's rows and files), and both
// hold the newest version of every asset file. Now and then a delete of a project or an exercise
// is received by the other side and then taken back by its Undo: both sides must hold its rows
// again.
//
// VEXO_SOAK_RUNS and VEXO_SOAK_SEED (scripts/sync-soak) run the long form; a failure prints the
// seed and the number of runs that repeat it.
#include "core/ops/note_ops.h"
#include "core/ops/project_ops.h"
#include "core/ops/removal_ops.h"
#include "core/ops/search_ops.h"
#include "core/ops/todo_ops.h"
#include "core/ops/tracking_ops.h"
#include "core/ops/workout_ops.h"
#include "core/record_io.h"
#include "core/settings/sync_settings.h"
#include "services/sync_keys.h"
#include "support/backup_service_probe.h"
#include "sync_converge_fixture.h"

#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>
#include <QThread>

using namespace vexo;
using namespace vexo::test;

namespace {

// What was last reported for one identity: its value, or deleted. A parent deleted on one side
// while a dependent of it changed later on the other comes back or stays deleted depending on
// which merges happen between; `either` accepts both, the rows must still agree.
struct LastChange {
    bool deleted = false;
    QString value;
    QString device;
    QString parentUid; // dependents: their parent
    bool dependent = false;
    bool either = false;
};

// The asset files the soak writes: two of one name in different folders of "art".
const QString kFiles[] = {QStringLiteral("art/cover.png"), QStringLiteral("art/sub/cover.png"),
                          QStringLiteral("notes/photo.jpg"), QStringLiteral("files/doc.pdf")};

} // namespace

class SyncConvergeTest : public ConvergeTest {
protected:
    // A new version of a file on `device` (a random one when none is named), modified later than
    // any file before it and than any restore: at the clock's time, which a restore also gives.
    void writeFile(const QString &device, QString path = {})
    {
        if (path.isEmpty())
            path = kFiles[m_rng.bounded(quint32(std::size(kFiles)))];
        const QByteArray content = text().toUtf8();
        while (QDateTime::currentMSecsSinceEpoch() <= m_fileClock)
            QThread::msleep(1);
        m_fileClock = QDateTime::currentMSecsSinceEpoch();
        if (!sync_assets::writeReceived(sync_assets::assetFile(dataOf(device), path), content, m_fileClock))
            m_problems << QStringLiteral("%1: a newer file %2 was not written").arg(device, path);
        m_files[path] = content;
        ++m_fileVersions;
    }
    // The settings that make a side itself: each side's own, which no restore may change.
    QHash<QString, QString> identityOf(const QString &device)
    {
        useRun(device);
        QHash<QString, QString> out;
        for (const auto &key :
             {sync_keys::kFolderSyncDevice, sync_keys::kBackupDir, sync_keys::kFolderSyncDir, sync_settings::kHost})
            out.insert(key.name(), test::readSetting(key));
        return out;
    }

    // ---- backup, restore and the push that ends the pause ----
    void takeBackup(const QString &device)
    {
        if (tracing())
            std::printf("backup of %s\n", qPrintable(device));
        useRun(device);
        const std::optional<QString> made = blockOn(BackupService::runIfDue(true));
        BackupServiceProbe::waitForPruning();
        if (!made) {
            m_problems << QStringLiteral("%1: no backup was made").arg(device);
            return;
        }
        m_backup = *made;
        m_backupSide = device;
    }
    // Whether `uid` is live on `side` and will stay so: a record that cannot stand without its
    // parent (a build, a set, a ticked day) whose parent is gone there goes at the next merge.
    static bool staysOn(const Side &side, const QString &uid)
    {
        const auto it = side.rows.constFind(uid);
        if (it == side.rows.cend())
            return false;
        const Kind *k = kindOf(it->table);
        return !k || !k->dependent || side.rows.contains(it->parentUid);
    }

    // The backup's rows and files are the newest change of every identity and file they hold;
    // what the backup lacks is gone there. `onto` is the side that restores it (by default the
    // side it was made of); its identity stays its own.
    void restore(QString onto = {})
    {
        const QString device = onto.isEmpty() ? m_backupSide : onto;
        const QString backup = m_backup;
        if (tracing())
            std::printf("restore of %s onto %s\n", qPrintable(m_backupSide), qPrintable(device));
        const QHash<QString, QString> identity = identityOf(device);
        // The restore's time stamps the backup's files: later than every file written so far.
        while (QDateTime::currentMSecsSinceEpoch() <= m_fileClock + 1)
            QThread::msleep(1);
        useRun(device);
        blockOn(BackupService::restoreFrom(backup));
        m_fileClock = QDateTime::currentMSecsSinceEpoch();
        for (const QString &name : QDir(dataOf(device)).entryList({QStringLiteral("pre-restore-*")}, QDir::Files))
            QFile::remove(QDir(dataOf(device)).filePath(name));
        m_backup.clear();
        m_paused = device;
        m_changedWhilePaused.clear();
        ++m_restores;
        const Side side = read(device);
        for (auto it = m_last.begin(); it != m_last.end(); ++it) {
            it->either = false;
            it->device = device;
            it->deleted = !staysOn(side, it.key());
            if (!it->deleted)
                it->value = side.rows[it.key()].value;
        }
        for (auto it = side.rows.cbegin(); it != side.rows.cend(); ++it)
            if (!m_last.contains(it.key()) && staysOn(side, it.key()))
                changed(it.key(), it->value, device);
        // The backup's files count as changed now; a file the backup lacks stays as it was.
        m_backupFiles.clear();
        for (const QString &path : kFiles) {
            QFile f(sync_assets::assetFile(backup, path));
            if (f.open(QIODevice::ReadOnly))
                m_files[path] = m_backupFiles[path] = f.readAll();
        }
        if (identityOf(device) != identity)
            m_problems << QStringLiteral("%1: the restore changed this device's identity").arg(device);
    }
    // "Push (full copy)" from the paused side: its files that are newer or missing there, then
    // its document replacing the other side's data; the pause ends. What the other side changed
    // meanwhile is replaced.
    void push()
    {
        const QString device = m_paused;
        const QString other = device == kA ? kB : kA;
        if (tracing())
            std::printf("push from %s\n", qPrintable(device));
        sendFiles(device, other);
        useRun(device);
        const QByteArray doc = blockOn(BackupService::exportString());
        useRun(other);
        blockOn(BackupService::importSynced(doc));
        useRun(device);
        blockOn(sync_pause::resume());
        m_paused.clear();
        const Side side = read(device);
        for (const QString &uid : std::as_const(m_changedWhilePaused)) {
            LastChange &c = m_last[uid];
            c.either = false;
            c.device = device;
            c.deleted = !staysOn(side, uid);
            if (!c.deleted)
                c.value = side.rows[uid].value;
        }
        m_changedWhilePaused.clear();
    }

    // ---- the three ways back ----
    // One side deletes everything; a burst of five merges between the two follows: among the
    // other's snapshots one must hold every record it had before.
    void wipeAndMergeInABurst()
    {
        const QString wiped = m_rng.bounded(2) ? kA : kB;
        const QString other = wiped == kA ? kB : kA;
        if (tracing())
            std::printf("wipe of %s, a burst of merges\n", qPrintable(wiped));
        syncFrom(other);
        syncFrom(wiped);
        const Side held = read(other);
        const Side there = read(wiped);
        QThread::msleep(2);
        useRun(wiped);
        for (const Kind &k : kKinds)
            sql([&k](Sql &s) { s.exec(QStringLiteral("DELETE FROM %1").arg(k.table)); });
        for (auto it = there.rows.cbegin(); it != there.rows.cend(); ++it)
            deleted(it.key(), wiped);
        // A burst of five merges (live sync makes them within the minute), all within one
        // second of the clock that names the snapshots, however long they take on a busy machine.
        fixClock(QDateTime::currentDateTime());
        for (int i = 0; i < 5; ++i)
            syncFrom(i % 2 == 0 ? other : wiped);
        Clock::set(nullptr);
        const QDir snapshots(QDir(dataOf(other)).filePath(QStringLiteral("presync")));
        bool kept = false;
        for (const QString &name : snapshots.entryList({QStringLiteral("pre-sync-*.json")}, QDir::Files)) {
            QFile f(snapshots.filePath(name));
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QJsonObject tables = tablesOf(f.readAll());
            QSet<QString> uids;
            for (const Kind &k : kKinds)
                for (const QJsonValue &v : tables.value(k.table).toArray())
                    uids.insert(v.toObject().value(QStringLiteral("uid")).toString());
            kept = kept || std::all_of(held.rows.keyBegin(), held.rows.keyEnd(),
                                       [&](const QString &uid) { return uids.contains(uid); });
        }
        if (!kept)
            m_problems << QStringLiteral("%1: no snapshot holds the %2 records deleted by the merges")
                              .arg(other)
                              .arg(held.rows.size());
        ++m_wipes;
    }

    // A backup, then its files edited on both sides (the other side last), a restore and a push:
    // both sides must hold the backup's files.
    void restoreAfterFilesChangedOnBoth()
    {
        const QString device = m_rng.bounded(2) ? kA : kB;
        const QString other = device == kA ? kB : kA;
        const QString path = kFiles[m_rng.bounded(quint32(std::size(kFiles)))];
        writeFile(device, path);
        takeBackup(device);
        if (m_backup.isEmpty())
            return;
        writeFile(device, path);
        writeFile(other, path);
        restore();
        push();
        for (const QString &side : {device, other})
            for (auto it = m_backupFiles.cbegin(); it != m_backupFiles.cend(); ++it)
                if (fileOn(side, it.key()) != it.value())
                    m_problems << QStringLiteral("%1: after the restore and the push, file %2 holds %3, not the "
                                                 "backup's %4")
                                      .arg(side, it.key(), QString::fromUtf8(fileOn(side, it.key())),
                                           QString::fromUtf8(it.value()));
    }

    QString valueOf(const Kind &k, const QString &uid)
    {
        return sql([&k, uid](Sql &s) {
            return s.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE uid = ?").arg(k.value, k.table), {uid}).toString();
        });
    }
    // A random live row of `table` on the current side: its rowid and uid.
    // A dependent is picked only while its parent is there, as the screens show it.
    std::optional<std::pair<qint64, QString>> pick(const QString &table)
    {
        const Kind *k = kindOf(table);
        const QString where = k && k->dependent
                                  ? QStringLiteral(" WHERE EXISTS (SELECT 1 FROM %1 p WHERE p.id = %2.%3)")
                                        .arg(k->parent, k->table, k->link)
                                  : QString();
        const auto rows = sql([table, where](Sql &s) {
            QList<std::pair<qint64, QString>> out;
            for (const Row &r : s.query(QStringLiteral("SELECT rowid AS r, uid FROM %1%2 ORDER BY rowid")
                                            .arg(Sql::checkedIdentifier(table), where)))
                out.append({r.integer(u"r"), r.text(u"uid")});
            return out;
        });
        if (rows.isEmpty())
            return std::nullopt;
        return rows[qsizetype(m_rng.bounded(quint32(rows.size())))];
    }
    QVariant someParent(const QString &table, bool required)
    {
        if (!required && m_rng.bounded(3) == 0)
            return {};
        const auto p = pick(table);
        return p ? QVariant(p->first) : QVariant();
    }
    QString text() { return QStringLiteral("v%1").arg(++m_counter); }
    void changed(const QString &uid, const QString &value, const QString &device)
    {
        if (tracing())
            std::printf("changed %s %s on %s\n", qPrintable(uid), qPrintable(value), qPrintable(device));
        LastChange &c = m_last[uid];
        c.deleted = false;
        c.either = false;
        c.value = value;
        c.device = device;
        if (!m_paused.isEmpty() && device != m_paused)
            m_changedWhilePaused << uid;
    }
    void deleted(const QString &uid, const QString &device)
    {
        if (tracing())
            std::printf("deleted %s on %s\n", qPrintable(uid), qPrintable(device));
        LastChange &c = m_last[uid];
        c.deleted = true;
        c.either = false;
        c.device = device;
        if (!m_paused.isEmpty() && device != m_paused)
            m_changedWhilePaused << uid;
    }
    // A dependent changed on `device` under `parentUid`: when the parent was deleted on the other
    // side before, this change may bring it back.
    void dependentChanged(const Kind &k, const QString &uid, const QString &value, const QString &parentUid,
                          const QString &device)
    {
        changed(uid, value, device);
        m_last[uid].dependent = true;
        m_last[uid].parentUid = parentUid;
        auto p = m_last.find(parentUid);
        if (p != m_last.end() && p->deleted) {
            p->value = valueOf(*kindOf(k.parent), parentUid);
            p->either = true;
        }
    }
    // A parent deleted on `device`: the rows the store deletes with it there, and every
    // dependent of it anywhere, changed before now.
    void parentDeleted(const QString &uid, const QStringList &alsoGone, const QString &device)
    {
        deleted(uid, device);
        for (const QString &c : alsoGone)
            deleted(c, device);
        for (auto it = m_last.begin(); it != m_last.end(); ++it)
            if (it->dependent && it->parentUid == uid && !it->deleted)
                deleted(it.key(), device);
    }
    QStringList uidsWhere(const QString &table, const QString &column, qint64 id)
    {
        return sql([=](Sql &s) {
            QStringList out;
            for (const Row &r : s.query(QStringLiteral("SELECT uid FROM %1 WHERE %2 = ?").arg(table, column), {id}))
                out << r.text(u"uid");
            return out;
        });
    }

    void insert(const Kind &k, const QString &device)
    {
        const QString value = text();
        const QString table = k.table;
        if (table == QLatin1String("projects")) {
            Project p;
            p.name = value;
            p.id = blockOn(ops::saveProject(store(), p));
            changed(uidOf(table, *p.id), value, device);
            return;
        }
        if (table == QLatin1String("todos")) {
            Todo t;
            t.title = value;
            const QVariant project = someParent(QStringLiteral("projects"), false);
            if (project.isValid())
                t.projectId = project.toLongLong();
            if (m_rng.bounded(3) == 0)
                if (const auto b = pick(QStringLiteral("builds")))
                    t.buildId = b->first;
            t.id = blockOn(ops::saveTodo(store(), t));
            changed(uidOf(table, *t.id), value, device);
            return;
        }
        if (table == QLatin1String("notes")) {
            Note n;
            n.text = value;
            const QVariant project = someParent(QStringLiteral("projects"), false);
            if (project.isValid())
                n.projectId = project.toLongLong();
            n.id = blockOn(ops::saveNote(store(), n));
            changed(uidOf(table, *n.id), value, device);
            return;
        }
        QVariant parent;
        if (!k.link.isEmpty()) {
            parent = someParent(k.parent, k.dependent);
            if (k.dependent && !parent.isValid())
                return;
        }
        QString statement;
        if (table == QLatin1String("reminders"))
            statement =
                QStringLiteral("INSERT INTO reminders (title, projectId, remindAt) VALUES (?, ?, '2027-01-01T09:00')");
        else if (table == QLatin1String("meetings"))
            statement = QStringLiteral("INSERT INTO meetings (title, projectId) VALUES (?, ?)");
        else if (table == QLatin1String("builds"))
            statement = QStringLiteral("INSERT INTO builds (version, projectId) VALUES (?, ?)");
        else if (table == QLatin1String("set_log"))
            statement = QStringLiteral("INSERT INTO set_log (day, exerciseId, idx) VALUES (?, ?, 0)");
        else if (table == QLatin1String("habit_log"))
            statement = QStringLiteral("INSERT INTO habit_log (day, habitId) VALUES (?, ?)");
        else if (table == QLatin1String("exercises"))
            statement = QStringLiteral("INSERT INTO exercises (name) VALUES (?)");
        else
            statement = QStringLiteral("INSERT INTO habits (name) VALUES (?)");
        QVariantList params{value};
        if (!k.link.isEmpty())
            params << (parent.isValid() ? parent : QVariant(QMetaType(QMetaType::LongLong)));
        const qint64 rowid = sql([&](Sql &s) {
            s.exec(statement, params);
            return s.scalar(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
        });
        const QString uid = uidOf(table, rowid);
        if (k.dependent)
            dependentChanged(k, uid, value, uidOf(k.parent, parent.toLongLong()), device);
        else
            changed(uid, value, device);
    }

    void edit(const Kind &k, const QString &device)
    {
        const auto row = pick(k.table);
        if (!row)
            return;
        const QString value = text();
        const QString parentUid = sql([&](Sql &s) {
            s.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?").arg(k.table, k.value), {value, row->first});
            if (!k.dependent)
                return QString();
            return s
                .scalar(QStringLiteral("SELECT p.uid FROM %1 c JOIN %2 p ON p.id = c.%3 WHERE c.rowid = ?")
                            .arg(k.table, k.parent, k.link),
                        {row->first})
                .toString();
        });
        if (k.dependent)
            dependentChanged(k, row->second, value, parentUid, device);
        else
            changed(row->second, value, device);
    }

    void remove(const Kind &k, const QString &device)
    {
        const QString table = k.table;
        const auto row = pick(table);
        if (!row)
            return;
        if (table == QLatin1String("projects")) {
            removeProject(*row, device);
        } else if (table == QLatin1String("exercises")) {
            blockOn(ops::deleteExercise(store(), row->first)); // its logged sets stay behind
            parentDeleted(row->second, {}, device);
        } else if (table == QLatin1String("habits")) {
            const QStringList gone = uidsWhere(QStringLiteral("habit_log"), QStringLiteral("habitId"), row->first);
            blockOn(ops::deleteHabit(store(), row->first));
            parentDeleted(row->second, gone, device);
        } else if (table == QLatin1String("todos")) {
            blockOn(ops::deleteTodo(store(), row->first));
            deleted(row->second, device);
        } else if (table == QLatin1String("notes")) {
            blockOn(ops::deleteNote(store(), row->first));
            deleted(row->second, device);
        } else if (table == QLatin1String("builds")) {
            // Its to-dos stay, unlinked: each is changed here then, and the newer stamp wins the
            // whole row, so an edit of one made on the other side before that is replaced.
            const QStringList unlinked = uidsWhere(QStringLiteral("todos"), QStringLiteral("buildId"), row->first);
            blockOn(ops::deleteBuild(store(), row->first));
            deleted(row->second, device);
            for (const QString &uid : unlinked)
                changed(uid, valueOf(*kindOf(QStringLiteral("todos")), uid), device);
        } else {
            sql([&](Sql &s) { s.exec(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(k.table), {row->first}); });
            deleted(row->second, device);
        }
    }

    // A to-do or a note open in its editor on `device` while the other side deletes it or
    // changes a field the editor leaves alone, and a merge brings that here; then the editor
    // saves what was typed in its title or text. A deleted record is refused as gone (the editor
    // keeps what was typed) and nothing is stored; otherwise what was typed is stored and the
    // other field keeps what the merge brought.
    void saveInOpenEditor(const QString &device)
    {
        const QString other = device == kA ? kB : kA;
        const bool note = m_rng.bounded(2) == 0;
        const QString table = note ? QStringLiteral("notes") : QStringLiteral("todos");
        const QString field = note ? QStringLiteral("folder") : QStringLiteral("recur");
        useRun(device);
        const auto row = pick(table);
        if (!row)
            return;
        const qint64 id = row->first;
        const QString uid = row->second;
        std::optional<Note> openNote;
        std::optional<Todo> openTodo;
        if (note)
            openNote = blockOn(ops::noteById(store(), id));
        else
            openTodo = blockOn(ops::todoById(store(), id));
        if (!openNote && !openTodo)
            return;
        if (tracing())
            std::printf("editor open on %s %s on %s\n", qPrintable(table), qPrintable(uid), qPrintable(device));
        // The other side holds the record, then deletes it or changes the other field.
        syncFrom(device);
        QThread::msleep(2);
        useRun(other);
        const bool there = sql([&](Sql &s) {
            return s.queryOne(QStringLiteral("SELECT 1 FROM %1 WHERE uid = ?").arg(table), {uid}).has_value();
        });
        if (there && m_rng.bounded(2) == 0) {
            const qint64 otherId = sql([&](Sql &s) {
                return s.scalar(QStringLiteral("SELECT id FROM %1 WHERE uid = ?").arg(table), {uid}).toLongLong();
            });
            if (note)
                blockOn(ops::deleteNote(store(), otherId));
            else
                blockOn(ops::deleteTodo(store(), otherId));
            deleted(uid, other);
        } else if (there) {
            const QString value = text();
            sql([&](Sql &s) {
                s.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE uid = ?").arg(table, field), {value, uid});
            });
        }
        syncFrom(other);
        QThread::msleep(2);
        useRun(device);
        const auto fieldHere = [&] {
            return sql([&](Sql &s) -> std::optional<QString> {
                const auto r =
                    s.queryOne(QStringLiteral("SELECT %1 AS f FROM %2 WHERE uid = ?").arg(field, table), {uid});
                return r ? std::optional<QString>(r->text(u"f")) : std::nullopt;
            });
        };
        const std::optional<QString> before = fieldHere();
        const QString typed = text();
        bool saved = true;
        try {
            if (note) {
                Note edited = *openNote;
                edited.text = typed;
                blockOn(ops::saveNote(store(), edited, openNote));
            } else {
                Todo edited = *openTodo;
                edited.title = typed;
                blockOn(ops::saveTodo(store(), edited, openTodo));
            }
        } catch (const RecordGone &) {
            saved = false;
        }
        ++m_editorSaves;
        const std::optional<QString> after = fieldHere();
        if (!saved) {
            ++m_editorGone;
            if (before)
                m_problems << QStringLiteral("%1: the save into %2 %3 was refused as gone, yet it is there")
                                  .arg(device, table, uid);
            return;
        }
        if (!before || !after) {
            m_problems
                << QStringLiteral("%1: the save into the deleted %2 %3 was taken as saved").arg(device, table, uid);
            return;
        }
        if (*after != *before)
            m_problems << QStringLiteral("%1: the editor's save of %2 %3 put back %4 %5 over %6")
                              .arg(device, table, uid, field, *after, *before);
        changed(uid, typed, device);
    }

    // A project goes with its to-dos, notes, reminders and builds; its meetings stay behind. A
    // to-do elsewhere that names one of its builds stays, unlinked (changed here then).
    RemovedRows removeProject(const std::pair<qint64, QString> &row, const QString &device)
    {
        const QStringList unlinked = sql([&](Sql &s) {
            QStringList out;
            for (const Row &r : s.query(QStringLiteral("SELECT t.uid FROM todos t JOIN builds b ON b.id = t.buildId "
                                                       "WHERE b.projectId = ? AND (t.projectId IS NULL OR "
                                                       "t.projectId <> ?)"),
                                        {row.first, row.first}))
                out << r.text(u"uid");
            return out;
        });
        QStringList gone;
        for (const char *t : {"todos", "notes", "reminders", "builds"})
            gone << uidsWhere(QString::fromLatin1(t), QStringLiteral("projectId"), row.first);
        RemovedRows removed = blockOn(ops::deleteProject(store(), row.first));
        parentDeleted(row.second, gone, device);
        for (const QString &uid : unlinked)
            changed(uid, valueOf(*kindOf(QStringLiteral("todos")), uid), device);
        return removed;
    }

    // A project (with what it takes) or an exercise deleted on one side, the delete received by
    // the other, then the Undo: the rows come back on both sides at the next exchange, and rows of
    // the same identity the merge brought back meanwhile keep the later change.
    void undoAfterTheOtherSideReceivedTheDelete()
    {
        const QString device = m_rng.bounded(2) ? kA : kB;
        const bool project = m_rng.bounded(3) != 0;
        const QString table = project ? QStringLiteral("projects") : QStringLiteral("exercises");
        if (device != m_current)
            QThread::msleep(2);
        useRun(device);
        const auto row = pick(table);
        if (!row)
            return;
        if (tracing())
            std::printf("undo of a delete of %s %s on %s\n", qPrintable(table), qPrintable(row->second),
                        qPrintable(device));
        RemovedRows removed;
        if (project) {
            removed = removeProject(*row, device);
        } else {
            removed = blockOn(ops::deleteExercise(store(), row->first));
            parentDeleted(row->second, {}, device);
        }
        if (m_rng.bounded(2) == 0) {
            // The other side changes one of them before it hears of the delete; the merge keeps
            // that change and brings the row back here, where the Undo then meets it.
            const QString other = device == kA ? kB : kA;
            const Kind &k = *kindOf(project ? QStringLiteral("todos") : QStringLiteral("exercises"));
            QStringList candidates;
            for (const RemovedRows::Table &t : removed.tables)
                if (t.name == k.table)
                    for (const QVariantList &r : t.rows)
                        candidates << r.at(t.columns.indexOf(QStringLiteral("uid"))).toString();
            if (!candidates.isEmpty()) {
                const QString uid = candidates[qsizetype(m_rng.bounded(quint32(candidates.size())))];
                const QString value = text();
                QThread::msleep(2);
                useRun(other);
                if (sql([&](Sql &s) {
                        return s.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE uid = ?").arg(k.table, k.value),
                                      {value, uid});
                    }) > 0)
                    changed(uid, value, other);
            }
        }
        syncFrom(device);
        QThread::msleep(2);
        useRun(device);
        const RestoreResult result = blockOn(ops::restoreRemoved(store(), removed));
        if (result.notBack > 0)
            m_problems << QStringLiteral("%1: the undo could not bring back %2 rows").arg(device).arg(result.notBack);
        // What is here now is the newest change of each: the rows back, and those kept newer.
        const Side here = read(device);
        QStringList back;
        for (const RemovedRows::Table &t : removed.tables) {
            const Kind *k = kindOf(t.name);
            const qsizetype c = t.columns.indexOf(QStringLiteral("uid"));
            if (!k || c < 0)
                continue;
            for (const QVariantList &r : t.rows) {
                const QString uid = r.at(c).toString();
                if (!here.rows.contains(uid)) {
                    m_problems << QStringLiteral("%1: %2 %3 not back after its undo").arg(device, t.name, uid);
                    continue;
                }
                changed(uid, here.rows[uid].value, device);
                back << uid;
            }
        }
        for (const RemovedRows::Relink &r : removed.relinks) {
            const QString uid = uidOf(r.table, r.id);
            if (!uid.isEmpty() && here.rows.contains(uid))
                changed(uid, here.rows[uid].value, device);
        }
        syncFrom(device);
        const Side there = read(device == kA ? kB : kA);
        if (m_paused.isEmpty())
            for (const QString &uid : std::as_const(back))
                if (!there.rows.contains(uid))
                    m_problems << QStringLiteral("%1 not back on the other side after the undo").arg(uid);
        ++m_undos;
    }

    // One random change on `device`: an insert, an edit or a delete of a random kind, with the
    // kinds the first soak covered (projects, to-dos, notes) weighted as before.
    void step(const QString &device)
    {
        // Stamps have millisecond resolution: changes on the two sides never share one.
        if (device != m_current)
            QThread::msleep(2);
        useRun(device);
        if (m_rng.bounded(8) == 0) {
            writeFile(device);
            return;
        }
        if (m_rng.bounded(12) == 0 && m_paused.isEmpty()) {
            saveInOpenEditor(device);
            return;
        }
        const Kind &k = kKinds[m_rng.bounded(quint32(std::size(kKinds)))];
        const quint32 what = m_rng.bounded(10);
        if (what < 4)
            insert(k, device);
        else if (what < 7)
            edit(k, device);
        else
            remove(k, device);
    }

    // One run from a shared start; the text of every broken rule.
    QStringList runOnce(quint32 seed, int run)
    {
        m_run = run;
        if (tracing())
            std::printf("run %d (seed %u)\n", run, seed);
        m_rng.seed(seed);
        m_last.clear();
        m_files.clear();
        m_problems.clear();
        m_backup.clear();
        m_paused.clear();
        m_changedWhilePaused.clear();
        // A shared start without the rows and files of the run before; each side backs up into
        // a folder of its own.
        for (const QString &device : {kB, kA}) {
            useRun(device);
            for (const QString &folder : {QStringLiteral("art"), QStringLiteral("notes"), QStringLiteral("files")})
                QDir(QDir(dataOf(device)).filePath(folder)).removeRecursively();
            const QString backups = QDir(m_tmp->path()).filePath(QStringLiteral("backups-") + device);
            QDir().mkpath(backups);
            test::storeText(sync_keys::kBackupDir, backups);
            test::storeText(sync_keys::kFolderSyncDevice, QStringLiteral("soak-") + device);
            test::storeText(sync_settings::kHost, QStringLiteral("host-of-") + device);
            blockOn(sync_pause::resume());
        }
        for (const Kind &k : kKinds)
            guarded(QStringLiteral("DELETE FROM %1").arg(k.table));
        guarded(QStringLiteral("DELETE FROM tombstones"));
        const QByteArray start = blockOn(BackupService::exportString());
        useRun(kB);
        blockOn(BackupService::importString(start));

        // Bursts of changes on one side, with merges between them; a backup of one side, its
        // restore later, and the push that ends the pause after it.
        const int steps = 20 + int(m_rng.bounded(30));
        for (int i = 0; i < steps; ++i) {
            const quint32 roll = m_rng.bounded(16);
            if (roll == 0 && m_backup.isEmpty() && m_paused.isEmpty()) {
                takeBackup(m_rng.bounded(2) ? kA : kB);
                continue;
            }
            if (roll == 1 && !m_backup.isEmpty()) {
                // Now and then the other side restores it: a backup another installation made.
                restore(m_rng.bounded(3) == 0 ? (m_backupSide == kA ? kB : kA) : QString());
                continue;
            }
            if (roll == 2 && !m_paused.isEmpty()) {
                push();
                continue;
            }
            if (roll == 3 && m_paused.isEmpty()) {
                wipeAndMergeInABurst();
                continue;
            }
            if (roll == 4 && m_backup.isEmpty() && m_paused.isEmpty()) {
                restoreAfterFilesChangedOnBoth();
                continue;
            }
            if (roll == 5 && m_paused.isEmpty()) {
                undoAfterTheOtherSideReceivedTheDelete();
                continue;
            }
            if (m_rng.bounded(4) == 0) {
                m_cutNextFetch = m_rng.bounded(4) == 0;
                syncFrom(m_rng.bounded(2) ? kA : kB);
                continue;
            }
            const QString side = m_rng.bounded(2) ? kA : kB;
            for (int n = 1 + int(m_rng.bounded(4)); n > 0; --n)
                step(side);
        }
        // The last sync, started from either side: a change the first exchange makes on its own
        // (a record left without its deleted parent) travels back in the second.
        if (!m_paused.isEmpty())
            push();
        const QString last = m_rng.bounded(2) ? kA : kB;
        syncFrom(last);
        syncFrom(last == kA ? kB : kA);

        QStringList broken = m_problems;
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
        for (auto it = m_last.cbegin(); it != m_last.cend(); ++it) {
            if (it->either)
                continue;
            for (const Side *side : {&a, &b}) {
                const QString name = side == &a ? kA : kB;
                if (it->deleted && side->rows.contains(it.key()))
                    broken << QStringLiteral("%1: %2 %3 deleted on %4 came back as %5")
                                  .arg(name, side->rows[it.key()].table, it.key(), it->device,
                                       side->rows[it.key()].value);
                else if (!it->deleted && side->rows.value(it.key()).value != it->value)
                    broken << QStringLiteral("%1: %2 lost its change to %3 made on %4 (holds %5)")
                                  .arg(name, side->rows.value(it.key()).table + QLatin1Char(' ') + it.key(), it->value,
                                       it->device,
                                       side->rows.contains(it.key()) ? side->rows[it.key()].value
                                                                     : QStringLiteral("nothing"));
            }
        }
        // Every file holds its newest version on both sides.
        for (auto it = m_files.cbegin(); it != m_files.cend(); ++it) {
            const QByteArray a = fileOn(kA, it.key()), b = fileOn(kB, it.key());
            if (a != b)
                broken << QStringLiteral("file %1 differs: A %2, B %3")
                              .arg(it.key(), QString::fromUtf8(a), QString::fromUtf8(b));
            for (const QString &device : {kA, kB})
                if (fileOn(device, it.key()) != it.value())
                    broken << QStringLiteral("%1: file %2 lost its change to %3 (holds %4)")
                                  .arg(device, it.key(), QString::fromUtf8(it.value()),
                                       QString::fromUtf8(fileOn(device, it.key())));
        }
        return broken;
    }

    QRandomGenerator m_rng;
    int m_run = 0;
    int m_counter = 0;
    QHash<QString, LastChange> m_last;
    QString m_backup;                         // this run's backup folder, until restored
    QString m_backupSide;                     // the side it was made of
    QStringList m_changedWhilePaused;         // identities the other side changed meanwhile
    QHash<QString, QByteArray> m_files;       // asset path → newest content written
    QHash<QString, QByteArray> m_backupFiles; // the files the last restore brought back
    qint64 m_fileClock = 0;                   // ms: the soak's files are modified at rising times
    int m_restores = 0;                       // over all runs
    int m_wipes = 0;
    int m_undos = 0;
    int m_fileVersions = 0;
    int m_editorSaves = 0; // saves of an editor open across a merge
    int m_editorGone = 0;  // of them, into a record the merge deleted
};

TEST_F(SyncConvergeTest, TwoReplicasEditedApartConvergeAfterMerging)
{
    const int runs = qEnvironmentVariableIsSet("VEXO_SOAK_RUNS") ? qEnvironmentVariableIntValue("VEXO_SOAK_RUNS") : 50;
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
            // A run starts from what the runs before it left (the stores' id sequences, the clock
            // of the files, the counter of values), so only the same runs from the first repeat it.
            ADD_FAILURE() << "seed " << seed << " run " << run << " (VEXO_SOAK_SEED=" << seed
                          << " VEXO_SOAK_RUNS=" << run + 1 << " repeats it):\n  "
                          << broken.mid(0, 12).join(QStringLiteral("\n  ")).toStdString();
        }
        if (failedRuns >= 3)
            break;
    }
    std::printf("sync soak: %d runs, seed %u: %d divergent rows, %d resurrected rows, %d lost changes (%d restores, "
                "%d file versions, %d wipes, %d cut downloads, %d editor saves across a merge, %d of them into a "
                "deleted record, %d undos after a received delete)\n",
                runs, seed, divergent, resurrected, lost, m_restores, m_fileVersions, m_wipes, m_cutDownloads,
                m_editorSaves, m_editorGone, m_undos);
}

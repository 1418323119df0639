// The sync machinery of the file: identity and stamp columns, the triggers that keep them and
// write tombstones, the version-30 clean-up, and the checks every open runs.
#include "core/schema.h"
#include "core/schema_shared.h"
#include "core/tables.h"

namespace vexo::schema {

using namespace detail;

namespace {

const QString kNowUtc = QStringLiteral("strftime('%Y-%m-%dT%H:%M:%f','now')");

} // namespace

void _syncTable(Sql &db, const QString &tableName)
{
    const QString t = Sql::checkedIdentifier(tableName);
    tryExec(db, QStringLiteral("ALTER TABLE %1 ADD COLUMN uid TEXT").arg(t));
    tryExec(db, QStringLiteral("ALTER TABLE %1 ADD COLUMN updatedAt TEXT").arg(t));
    db.execScript(QStringLiteral("UPDATE %1 SET uid = 'r' || rowid WHERE uid IS NULL").arg(t));
    db.execScript(
        QStringLiteral("UPDATE %1 SET updatedAt = '%2' WHERE updatedAt IS NULL").arg(t, QLatin1String(kPreSyncStamp)));
    db.execScript(QStringLiteral("CREATE TRIGGER IF NOT EXISTS trg_%1_ins AFTER INSERT ON %1 BEGIN "
                                 "UPDATE %1 SET uid = COALESCE(NEW.uid, lower(hex(randomblob(9)))), "
                                 "updatedAt = CASE WHEN EXISTS (SELECT 1 FROM sync_guard) "
                                 "THEN COALESCE(NEW.updatedAt, %2) ELSE %2 END "
                                 "WHERE rowid = NEW.rowid; END")
                      .arg(t, kNowUtc));
    db.execScript(QStringLiteral("CREATE TRIGGER IF NOT EXISTS trg_%1_upd AFTER UPDATE ON %1 "
                                 "WHEN NOT EXISTS (SELECT 1 FROM sync_guard) BEGIN "
                                 "UPDATE %1 SET updatedAt = %2 WHERE rowid = NEW.rowid; END")
                      .arg(t, kNowUtc));
    db.execScript(
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS trg_%1_del AFTER DELETE ON %1 "
                       "WHEN OLD.uid IS NOT NULL AND NOT EXISTS (SELECT 1 FROM sync_guard) BEGIN "
                       "INSERT OR REPLACE INTO tombstones (uid, tbl, deletedAt) VALUES (OLD.uid, '%1', %2); END")
            .arg(t, kNowUtc));
}

void _syncSchema(Sql &db)
{
    db.execScript(
        QStringLiteral("CREATE TABLE IF NOT EXISTS tombstones (uid TEXT PRIMARY KEY, tbl TEXT, deletedAt TEXT)"));
    db.execScript(QStringLiteral("CREATE TABLE IF NOT EXISTS sync_guard (x INTEGER)"));
    db.execScript(QStringLiteral("DELETE FROM sync_guard"));
    for (const QString &t : syncedTables()) {
        try {
            _syncTable(db, t);
        } catch (const SqlError &) {
        }
    }
    tryExec(db, QStringLiteral("ALTER TABLE settings ADD COLUMN updatedAt TEXT"));
    db.execScript(QStringLiteral("UPDATE settings SET updatedAt = '%1' WHERE updatedAt IS NULL")
                      .arg(QLatin1String(kPreSyncStamp)));
    db.execScript(QStringLiteral("CREATE TRIGGER IF NOT EXISTS trg_settings_ins AFTER INSERT ON settings BEGIN "
                                 "UPDATE settings SET updatedAt = CASE WHEN EXISTS (SELECT 1 FROM sync_guard) "
                                 "THEN COALESCE(NEW.updatedAt, %1) ELSE %1 END WHERE rowid = NEW.rowid; END")
                      .arg(kNowUtc));
}

void _v30(Sql &db)
{
    db.execScript(QStringLiteral("INSERT INTO sync_guard (x) VALUES (1)"));
    std::exception_ptr failure;
    try {
        const QList<Row> dupNames =
            db.query(QStringLiteral("SELECT name FROM projects GROUP BY name HAVING COUNT(*) > 1"));
        for (const Row &d : dupNames) {
            const QString name = d.text(u"name");
            const QList<Row> ids =
                db.query(QStringLiteral("SELECT id FROM projects WHERE name = ? ORDER BY id"), {name});
            if (ids.size() < 2)
                continue;
            const qint64 keep = ids.first().integer(u"id");
            QVariantList others;
            for (int i = 1; i < ids.size(); ++i)
                others << ids.at(i).integer(u"id");
            for (const QString &tn :
                 {table::kTodos, table::kNotes, table::kBuilds, table::kReminders, table::kProjectFiles}) {
                if (!db.tableExists(tn))
                    continue;
                for (const QVariant &other : others)
                    db.exec(QStringLiteral("UPDATE %1 SET projectId = ? WHERE projectId = ?").arg(tn), {keep, other});
            }
            for (const QVariant &other : others)
                db.exec(QStringLiteral("DELETE FROM projects WHERE id = ?"), {other});
        }
        if (db.tableExists(table::kSubscriptions))
            db.execScript(QStringLiteral("DELETE FROM subscriptions WHERE rowid NOT IN "
                                         "(SELECT MIN(rowid) FROM subscriptions GROUP BY name, cycle)"));
        for (const QString &t : syncedTables()) {
            try {
                db.execScript(QStringLiteral("DELETE FROM %1 WHERE uid IS NOT NULL AND rowid NOT IN "
                                             "(SELECT MIN(rowid) FROM %1 WHERE uid IS NOT NULL GROUP BY uid)")
                                  .arg(t));
            } catch (const SqlError &) {
            }
        }
        for (const QString &t : syncedTables()) {
            try {
                uniqueIndex(db, t);
            } catch (const SqlError &) {
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    db.execScript(QStringLiteral("DELETE FROM sync_guard"));
    if (failure)
        std::rethrow_exception(failure);
}

void _ensureTags(Sql &db)
{
    try {
        if (db.tableExists(table::kTags))
            return;
        createTable(db, table::kTags);
        db.execScript(kIxTags);
        _syncTable(db, table::kTags);
        _seedTags(db);
    } catch (...) {
    }
}

void _ensureIndexes(Sql &db)
{
    // The projects grid counts open to-dos per project after every write; without this index
    // the count walks the whole table.
    try {
        db.execScript(
            QStringLiteral("CREATE INDEX IF NOT EXISTS ix_todos_project_open ON todos(projectId, completedAt)"));
        // The dashboard reads a page of open to-dos in manual order, their count and the first
        // ones due, after every to-do write: this index holds all it needs, in that order.
        db.execScript(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_todos_open_order ON todos(sortOrder, createdAt, "
                                     "projectId, onDashboard, dueAt, completedAt) WHERE completedAt IS NULL"));
        // Their count, from a narrow index: counting through the wide one above read five times
        // the pages into the page cache. (completedAt, null in every row here, lets the index
        // answer the count alone.)
        db.execScript(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_todos_dashboard_open ON todos(onDashboard, "
                                     "projectId, completedAt) WHERE completedAt IS NULL"));
        // Completion counts since a day and the newest completed ones.
        db.execScript(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_todos_completed ON todos(completedAt) "
                                     "WHERE completedAt IS NOT NULL"));
        // The top-projects block's latest activity per project, read from the indexes alone.
        db.execScript(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_todos_project_activity ON todos(projectId, "
                                     "completedAt, createdAt) WHERE projectId IS NOT NULL"));
        db.execScript(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_notes_project_activity ON notes(projectId, "
                                     "updatedAt) WHERE projectId IS NOT NULL"));
        // The dashboard's notes, a page at a time in their shown order.
        db.execScript(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_notes_loose_order ON notes(pinned DESC, "
                                     "updatedAt DESC) WHERE projectId IS NULL"));
        // Their folders and their count, from a narrow index: walking the notes themselves read
        // every page of the table into the page cache on every reload.
        db.execScript(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_notes_loose_folder ON notes(folder) "
                                     "WHERE projectId IS NULL"));
        // Finances reads a month of entries, twelve months of sums, the repeating templates and
        // the few entries whose moment is stored in another shape after every write; each of
        // those reads has its index instead of walking every entry.
        db.execScript(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_fin_entries_date ON fin_entries(date)"));
        db.execScript(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_fin_entries_recurring ON fin_entries(date) "
                                     "WHERE recurring = 1"));
        db.execScript(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_fin_entries_odd_dates ON fin_entries(date) "
                                     "WHERE length(date) IS NOT 23 AND length(date) IS NOT 26"));
        // The shelves, the inventory and the recipe book read every row in their shown order
        // after each write: walking an index in that order spares sorting the whole table.
        db.execScript(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_backlog_name ON backlog(name COLLATE NOCASE)"));
        db.execScript(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_media_name ON media(name COLLATE NOCASE)"));
        db.execScript(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_inventory_name ON inventory(name COLLATE NOCASE)"));
        db.execScript(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_books_title ON books(title)"));
        db.execScript(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_recipes_order ON recipes(favorite DESC, title)"));
        // The sums by month (the twelve-month figures): in the order they are grouped, holding
        // every column they read, so that the read sorts nothing and never visits the rows.
        db.execScript(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_fin_entries_months ON fin_entries(substr(date, "
                                     "1, 7), profileId, kind, date, amount) WHERE typeof(title) = 'text' AND "
                                     "length(date) IN (23, 26)"));
        // The subscriptions in the order every read of them lists them, so that no read sorts
        // thousands of rows.
        db.execScript(
            QStringLiteral("CREATE INDEX IF NOT EXISTS ix_subscriptions_name ON subscriptions(name COLLATE NOCASE)"));
        // The workout section reads today's sets and logged weights, the last week's and each
        // exercise's latest weight after every write; years of logged days stay unread.
        db.execScript(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_set_log_day ON set_log(day, exerciseId, idx)"));
        db.execScript(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_exercise_log_day ON exercise_log(day)"));
        db.execScript(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_exercise_log_weighed ON exercise_log(exerciseId, "
                                     "day, kg) WHERE kg IS NOT NULL"));
        // One kind's tags in their shown order (every chip row and choice list reads them so),
        // and the templates' names and kinds in theirs: each read walks its index instead of
        // sorting thousands of rows.
        db.execScript(
            QStringLiteral("CREATE INDEX IF NOT EXISTS ix_tags_shown ON tags(kind, sortOrder, label COLLATE NOCASE)"));
        db.execScript(
            QStringLiteral("CREATE INDEX IF NOT EXISTS ix_templates_name ON templates(name COLLATE NOCASE, kind)"));
        // The journal reads its newest entries, today's, a month's and the run of days back from
        // today after every save: each in day order from this index instead of a walk and a sort
        // of every entry.
        db.execScript(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_journal_day ON journal(day)"));
        // The meetings that hold a transcript, so that listing them reads no transcript.
        db.execScript(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_meetings_transcribed ON meetings(id) WHERE ") +
                      kMeetingTranscribed);
    } catch (const SqlError &) {
        // a file opened read-only keeps working without it
    }
}

} // namespace vexo::schema

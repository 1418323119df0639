// The upgrade chain: the steps that bring a file of any earlier version to the current one.
#include "core/iso_time.h"
#include "core/schema.h"
#include "core/schema_shared.h"
#include "core/tables.h"

namespace vexo::schema {

using namespace detail;

namespace {

// Adds a column with its current definition unless the table has it already.
void addColumn(Sql &db, const QString &tableName, const QString &column)
{
    // SQLite has no ADD COLUMN IF NOT EXISTS, and adding a column twice is an error. This check
    // lets steps overlap and lets them run on tables that createTable() has just made with all
    // current columns.
    if (db.columnsOf(tableName).contains(column))
        return;
    for (const ColumnDef &c : table(tableName).columns) {
        if (c.name == column) {
            db.execScript(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                              .arg(Sql::checkedIdentifier(tableName), Sql::checkedIdentifier(c.name), c.decl));
            return;
        }
    }
    // Reached when a step names a column that the current definition lacks, so renaming or
    // removing a column there breaks the steps that still name it.
    throw SqlError(QStringLiteral("unknown column %1.%2").arg(tableName, column));
}

void addColumns(Sql &db, const QString &tableName, std::initializer_list<const char *> columns)
{
    for (const char *c : columns)
        addColumn(db, tableName, QString::fromLatin1(c));
}

void fileInbox(Sql &db)
{
    // The rows are collected into a list first, so the updates below don't disturb a running
    // query.
    const QList<Row> rows = db.query(QStringLiteral("SELECT id, text FROM inbox WHERE filedAt IS NULL"));
    for (const Row &r : rows) {
        const QString text = r.text(u"text").trimmed();
        // Blank entries make no note and keep filedAt NULL, so they remain unfiled.
        if (text.isEmpty())
            continue;
        // The note is written before the entry is marked, so a failed insert leaves the entry
        // unfiled. Once filedAt is set, the query above passes it over, and a repeated run makes
        // no second note.
        db.exec(QStringLiteral("INSERT INTO notes (text, folder, updatedAt) VALUES (?, 'Inbox', ?)"), {text, nowIso()});
        db.exec(QStringLiteral("UPDATE inbox SET filedAt=?, filedTo='note' WHERE id=?"), {nowIso(), r.value(u"id")});
    }
}

} // namespace

void upgrade(Sql &db, int v)
{
    // v stays the file's starting version throughout, so each step above it runs in turn: a file
    // at 30 runs 31 and up, and one at 44 runs none.
    auto step = [&](int n) { return v < n; };
    auto syncT = [&](const QString &t) { _syncTable(db, t); };
    auto createT = [&](const QString &t) { createTable(db, t); };

    if (step(2))
        addColumns(db, table::kLaunchers, {"imagePath", "source", "appId"});
    if (step(3))
        addColumns(db, table::kProjects, {"playUrl", "appStoreUrl", "localPath", "brandPath", "iconPath"});
    if (step(4))
        addColumns(db, table::kTodos, {"onDashboard"});
    if (step(5))
        addColumns(db, table::kProjects, {"category"});
    if (step(6))
        createT(table::kBacklog);
    if (step(7))
        createT(table::kMedia);
    if (step(8)) {
        addColumns(db, table::kTodos, {"boardCol"});
        addColumns(db, table::kNotes, {"images"});
    }
    if (step(9))
        addColumns(db, table::kNotes, {"folder"});
    // createT uses the current definition, so a file older than 10 gets soldFor and soldAt here
    // already, and step 13's neighbour below at 11 finds nothing left to add.
    if (step(10))
        createT(table::kInventory);
    if (step(11))
        addColumns(db, table::kInventory, {"soldFor", "soldAt"});
    if (step(12))
        createT(table::kSubscriptions);
    if (step(13))
        addColumns(db, table::kSubscriptions, {"willNotRenew", "endDate"});
    if (step(14)) {
        addColumns(db, table::kTodos, {"priority", "sortOrder"});
        db.execScript(QStringLiteral("UPDATE todos SET sortOrder = id"));
        createT(table::kReminders);
    }
    if (step(15))
        addColumns(db, table::kReminders, {"repeat", "interval", "repeatUnit"});
    if (step(16))
        addColumns(db, table::kProjects, {"websiteUrl", "discordUrl"});
    if (step(17))
        addColumns(db, table::kProjects, {"runType", "runTarget"});
    if (step(18))
        createT(table::kEvents);
    if (step(19))
        addColumns(db, table::kEvents, {"linkedUid"});
    if (step(20))
        addColumns(db, table::kMedia, {"tmdbId", "currentSeason", "totalSeasons"});
    if (step(21))
        addColumns(db, table::kMedia, {"seasonLog"});
    if (step(22))
        createT(table::kFinEntries);
    if (step(23)) {
        // Neither table is part of the current definitions; whatever they held is discarded here.
        db.execScript(QStringLiteral("DROP TABLE IF EXISTS releases; DROP TABLE IF EXISTS content_items;"));
        createT(table::kBuilds);
        addColumns(db, table::kTodos, {"buildId"});
    }
    if (step(24)) {
        addColumns(db, table::kInventory, {"ownedFlag"});
        // The match ignores case and position, so "Vinyl LPs" counts. Rows with a soldFor other
        // than 0 are left alone, and unmatched rows keep NULL. soldFor is there because step 11
        // has run.
        db.execScript(QStringLiteral("UPDATE inventory SET ownedFlag = 1 WHERE instr(lower(category), 'lp') > 0 "
                                     "AND soldFor = 0"));
    }
    if (step(25)) {
        createT(table::kHabits);
        createT(table::kHabitLog);
        createT(table::kExercises);
        createT(table::kRoutineItems);
        _seedExercises(db);
    }
    if (step(26)) {
        createT(table::kWorkoutLog);
        addColumns(db, table::kHabits, {"schedule"});
        addColumns(db, table::kFinEntries, {"recurring"});
    }
    if (step(27)) {
        addColumns(db, table::kExercises, {"imagePath"});
        createT(table::kRecipes);
        _seedCableExercises(db);
    }
    if (step(28)) {
        createT(table::kExerciseLog);
        createT(table::kSetLog);
        createT(table::kProjectFiles);
    }
    // Tables made by later steps may not exist yet at this point, which is why those steps call
    // syncT themselves for the synced tables they create.
    if (step(29))
        _syncSchema(db);
    if (step(30))
        _v30(db);
    // The order matters: the unique index is on uid, which the table definition does not declare,
    // so syncT goes between creation and index.
    if (step(31)) {
        createT(table::kDebts);
        syncT(table::kDebts);
        uniqueIndex(db, table::kDebts);
    }
    if (step(32)) {
        addColumns(db, table::kTodos, {"recur"});
        const QStringList made = {table::kJournal, table::kGoals, table::kGoalMilestones, table::kFocusSessions,
                                  table::kBooks};
        for (const QString &t : made)
            createT(t);
        for (const QString &t : made) {
            syncT(t);
            uniqueIndex(db, t);
        }
    }
    if (step(33)) {
        addColumns(db, table::kFinEntries, {"profileId", "invoicePath"});
        createT(table::kFinProfiles);
        syncT(table::kFinProfiles);
        uniqueIndex(db, table::kFinProfiles);
    }
    if (step(34))
        addColumns(db, table::kBooks, {"formats"});
    if (step(35)) {
        addColumns(db, table::kExercises, {"asset", "measure", "bodyweight"});
        _seedCatalog(db);
    }
    if (step(36)) {
        // A file older than 35 has just received these columns and skips them here; one at 35 gets
        // them if they are absent. The former also runs _seedCatalog twice, so that function must
        // stand being repeated.
        addColumns(db, table::kExercises, {"measure", "bodyweight"});
        createT(table::kSetLog);
        _seedCatalog(db);
        syncT(table::kSetLog);
    }
    if (step(37)) {
        createT(table::kNetWorthSnapshots);
        syncT(table::kNetWorthSnapshots);
    }
    if (step(38))
        addColumns(db, table::kRoutineItems, {"plan"});
    if (step(39)) {
        // Each column has its own try, so a failure on one does not keep the other from being
        // added.
        for (const char *c : {"measure", "bodyweight"}) {
            try {
                addColumn(db, table::kExercises, QString::fromLatin1(c));
            } catch (const SqlError &) {
            }
        }
    }
    if (step(40)) {
        createT(table::kInbox);
        createT(table::kAttachments);
        syncT(table::kInbox);
        syncT(table::kAttachments);
        // The NOT EXISTS test skips files that are already attached. Both conditions compare the
        // project as well as the path, so one path used by projects 5 and 7 is copied once for
        // each. The rows in project_files stay where they are.
        db.execScript(
            QStringLiteral("INSERT INTO attachments (entityType, entityId, name, path, addedAt) "
                           "SELECT 'project', pf.projectId, pf.name, pf.path, pf.addedAt FROM project_files pf "
                           "WHERE NOT EXISTS (SELECT 1 FROM attachments a WHERE a.entityType='project' "
                           "AND a.entityId = pf.projectId AND a.path = pf.path) "
                           // INSERT…SELECT checks against the table as it was before the statement, so two
                           // project files with the same path would both be copied; keep the first only.
                           "AND pf.id = (SELECT MIN(p2.id) FROM project_files p2 WHERE p2.projectId = pf.projectId "
                           "AND p2.path = pf.path) ORDER BY pf.id"));
    }
    if (step(41)) {
        createT(table::kTemplates);
        syncT(table::kTemplates);
    }
    if (step(42)) {
        // There is no syncT call here because the chat tables are not in syncedTables().
        createT(table::kAiChats);
        createT(table::kAiMessages);
        db.execScript(kIxAiMessages);
    }
    // Step 44 runs before step 43: meetings and the inbox filing come after the vocabularies.
    if (step(44)) {
        createT(table::kTags);
        db.execScript(kIxTags);
        syncT(table::kTags);
        _seedTags(db);
    }
    // A file at version 43 still runs this block: everything in it is idempotent, and it is
    // what guarantees `meetings` and the filed inbox on every upgraded file.
    if (v < 44) {
        // A file older than 42 got the column when step 42 made the table; one at 42 or 43 may
        // still lack it.
        try {
            addColumn(db, table::kAiMessages, QStringLiteral("reasoning"));
        } catch (const SqlError &) {
        }
        createT(table::kMeetings);
        syncT(table::kMeetings);
        // A failure here doesn't stop the upgrade; entries not yet reached simply stay unfiled.
        try {
            fileInbox(db);
        } catch (const SqlError &) {
        }
    }
    // Outside every step, so it runs for any v, including a file that needed no step at all.
    _ensureIndexes(db);
}

} // namespace vexo::schema

// The upgrade chain: the steps that bring a file of any earlier version to the current one.
#include "core/iso_time.h"
#include "core/schema.h"
#include "core/schema_shared.h"

namespace vexo::schema {

using namespace detail;

namespace {

// Adds a column with its current definition unless the table has it already.
void addColumn(Sql &db, const QString &tableName, const QString &column)
{
    if (db.columnsOf(tableName).contains(column))
        return;
    for (const ColumnDef &c : table(tableName).columns) {
        if (c.name == column) {
            db.execScript(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                              .arg(Sql::checkedIdentifier(tableName), Sql::checkedIdentifier(c.name), c.decl));
            return;
        }
    }
    throw SqlError(QStringLiteral("unknown column %1.%2").arg(tableName, column));
}

void addColumns(Sql &db, const QString &tableName, std::initializer_list<const char *> columns)
{
    for (const char *c : columns)
        addColumn(db, tableName, QString::fromLatin1(c));
}

void fileInbox(Sql &db)
{
    const QList<Row> rows = db.query(QStringLiteral("SELECT id, text FROM inbox WHERE filedAt IS NULL"));
    for (const Row &r : rows) {
        const QString text = r.text(u"text").trimmed();
        if (text.isEmpty())
            continue;
        db.exec(QStringLiteral("INSERT INTO notes (text, folder, updatedAt) VALUES (?, 'Inbox', ?)"), {text, nowIso()});
        db.exec(QStringLiteral("UPDATE inbox SET filedAt=?, filedTo='note' WHERE id=?"), {nowIso(), r.value(u"id")});
    }
}

} // namespace

void upgrade(Sql &db, int v)
{
    auto step = [&](int n) { return v < n; };
    auto syncT = [&](const char *t) { _syncTable(db, QString::fromLatin1(t)); };
    auto createT = [&](const char *t) { createTable(db, QString::fromLatin1(t)); };

    if (step(2))
        addColumns(db, QStringLiteral("launchers"), {"imagePath", "source", "appId"});
    if (step(3))
        addColumns(db, QStringLiteral("projects"), {"playUrl", "appStoreUrl", "localPath", "brandPath", "iconPath"});
    if (step(4))
        addColumns(db, QStringLiteral("todos"), {"onDashboard"});
    if (step(5))
        addColumns(db, QStringLiteral("projects"), {"category"});
    if (step(6))
        createT("backlog");
    if (step(7))
        createT("media");
    if (step(8)) {
        addColumns(db, QStringLiteral("todos"), {"boardCol"});
        addColumns(db, QStringLiteral("notes"), {"images"});
    }
    if (step(9))
        addColumns(db, QStringLiteral("notes"), {"folder"});
    if (step(10))
        createT("inventory");
    if (step(11))
        addColumns(db, QStringLiteral("inventory"), {"soldFor", "soldAt"});
    if (step(12))
        createT("subscriptions");
    if (step(13))
        addColumns(db, QStringLiteral("subscriptions"), {"willNotRenew", "endDate"});
    if (step(14)) {
        addColumns(db, QStringLiteral("todos"), {"priority", "sortOrder"});
        db.execScript(QStringLiteral("UPDATE todos SET sortOrder = id"));
        createT("reminders");
    }
    if (step(15))
        addColumns(db, QStringLiteral("reminders"), {"repeat", "interval", "repeatUnit"});
    if (step(16))
        addColumns(db, QStringLiteral("projects"), {"websiteUrl", "discordUrl"});
    if (step(17))
        addColumns(db, QStringLiteral("projects"), {"runType", "runTarget"});
    if (step(18))
        createT("events");
    if (step(19))
        addColumns(db, QStringLiteral("events"), {"linkedUid"});
    if (step(20))
        addColumns(db, QStringLiteral("media"), {"tmdbId", "currentSeason", "totalSeasons"});
    if (step(21))
        addColumns(db, QStringLiteral("media"), {"seasonLog"});
    if (step(22))
        createT("fin_entries");
    if (step(23)) {
        db.execScript(QStringLiteral("DROP TABLE IF EXISTS releases; DROP TABLE IF EXISTS content_items;"));
        createT("builds");
        addColumns(db, QStringLiteral("todos"), {"buildId"});
    }
    if (step(24)) {
        addColumns(db, QStringLiteral("inventory"), {"ownedFlag"});
        db.execScript(QStringLiteral("UPDATE inventory SET ownedFlag = 1 WHERE instr(lower(category), 'lp') > 0 "
                                     "AND soldFor = 0"));
    }
    if (step(25)) {
        createT("habits");
        createT("habit_log");
        createT("exercises");
        createT("routine_items");
        _seedExercises(db);
    }
    if (step(26)) {
        createT("workout_log");
        addColumns(db, QStringLiteral("habits"), {"schedule"});
        addColumns(db, QStringLiteral("fin_entries"), {"recurring"});
    }
    if (step(27)) {
        addColumns(db, QStringLiteral("exercises"), {"imagePath"});
        createT("recipes");
        _seedCableExercises(db);
    }
    if (step(28)) {
        createT("exercise_log");
        createT("set_log");
        createT("project_files");
    }
    if (step(29))
        _syncSchema(db);
    if (step(30))
        _v30(db);
    if (step(31)) {
        createT("debts");
        syncT("debts");
        uniqueIndex(db, QStringLiteral("debts"));
    }
    if (step(32)) {
        addColumns(db, QStringLiteral("todos"), {"recur"});
        const char *made[] = {"journal", "goals", "goal_milestones", "focus_sessions", "books"};
        for (const char *t : made)
            createT(t);
        for (const char *t : made) {
            syncT(t);
            uniqueIndex(db, QString::fromLatin1(t));
        }
    }
    if (step(33)) {
        addColumns(db, QStringLiteral("fin_entries"), {"profileId", "invoicePath"});
        createT("fin_profiles");
        syncT("fin_profiles");
        uniqueIndex(db, QStringLiteral("fin_profiles"));
    }
    if (step(34))
        addColumns(db, QStringLiteral("books"), {"formats"});
    if (step(35)) {
        addColumns(db, QStringLiteral("exercises"), {"asset", "measure", "bodyweight"});
        _seedCatalog(db);
    }
    if (step(36)) {
        addColumns(db, QStringLiteral("exercises"), {"measure", "bodyweight"});
        createT("set_log");
        _seedCatalog(db);
        syncT("set_log");
    }
    if (step(37)) {
        createT("net_worth_snapshots");
        syncT("net_worth_snapshots");
    }
    if (step(38))
        addColumns(db, QStringLiteral("routine_items"), {"plan"});
    if (step(39)) {
        for (const char *c : {"measure", "bodyweight"}) {
            try {
                addColumn(db, QStringLiteral("exercises"), QString::fromLatin1(c));
            } catch (const SqlError &) {
            }
        }
    }
    if (step(40)) {
        createT("inbox");
        createT("attachments");
        syncT("inbox");
        syncT("attachments");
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
        createT("templates");
        syncT("templates");
    }
    if (step(42)) {
        createT("ai_chats");
        createT("ai_messages");
        db.execScript(kIxAiMessages);
    }
    // Step 44 runs before step 43: meetings and the inbox filing come after the vocabularies.
    if (step(44)) {
        createT("tags");
        db.execScript(kIxTags);
        syncT("tags");
        _seedTags(db);
    }
    // A file at version 43 still runs this block: everything in it is idempotent, and it is
    // what guarantees `meetings` and the filed inbox on every upgraded file.
    if (v < 44) {
        try {
            addColumn(db, QStringLiteral("ai_messages"), QStringLiteral("reasoning"));
        } catch (const SqlError &) {
        }
        createT("meetings");
        syncT("meetings");
        try {
            fileInbox(db);
        } catch (const SqlError &) {
        }
    }
    _ensureIndexes(db);
}

} // namespace vexo::schema

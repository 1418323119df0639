/*
 * Describes the current tables as data and uses that one description both to create a new database
 * and to upgrade an older one. create builds the tables, seeds them and installs the sync
 * triggers; upgrade walks the steps newer than the given version, making tables and columns in
 * their present form. Both rely on _syncTable, whose triggers stamp changes and note deletions,
 * and on a row in sync_guard that holds most of that back during bulk work. The sync tables must
 * exist before a table with triggers is written to, so _syncSchema comes before _v30 and before
 * the tags are seeded.
 */
#include "core/schema.h"

#include "core/iso_time.h"

#include <QHash>
#include <QRegularExpression>

namespace vexo::schema {

namespace {

// One column a line: its name, then its declaration.
QList<ColumnDef> cols(const char *text)
{
    QList<ColumnDef> out;
    const QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Trimming removes the indentation of the raw strings in buildTables; a line of nothing but
    // spaces is then empty and is passed over.
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        // The first space ends the name and the rest is the declaration: "name TEXT NOT NULL"
        // gives "name" and "TEXT NOT NULL". A column therefore needs a declaration, and its name
        // cannot contain a space.
        const int sp = line.indexOf(QLatin1Char(' '));
        out.append({line.left(sp), line.mid(sp + 1)});
    }
    return out;
}

// Put in front of the column lines of most tables. With AUTOINCREMENT SQLite does not hand out the
// id of a deleted row again, so a leftover projectId or exerciseId does not come to point at a
// newer row.
const char *kId = "id INTEGER PRIMARY KEY AUTOINCREMENT\n";

// These definitions serve new files and upgrade steps alike. A change to a declaration here does
// not alter a column that a file already has; that needs its own step in upgrade. A column meant
// to be added by addColumn must also be one SQLite accepts in ADD COLUMN: not unique, not a
// primary key, and with a default if it is NOT NULL.
QList<TableDef> buildTables()
{
    QList<TableDef> t;
    // The plain flag makes create issue the statement without IF NOT EXISTS, so creation fails on
    // a file that already has such a table. The constraint is a table-level clause placed after
    // the columns.
    auto add = [&](const char *name, bool plain, QString columnLines, const char *constraint = "") {
        t.append({QString::fromLatin1(name), plain, cols(columnLines.toUtf8().constData()),
                  QString::fromLatin1(constraint)});
    };
    const QString id = QString::fromLatin1(kId);
    add("projects", true, id + R"(
        name TEXT NOT NULL
        tagline TEXT DEFAULT ''
        status TEXT DEFAULT 'dev'
        category TEXT DEFAULT 'app'
        platform TEXT DEFAULT ''
        storeUrl TEXT DEFAULT ''
        repoUrl TEXT DEFAULT ''
        colorValue INTEGER DEFAULT 4288499421
        sortOrder INTEGER DEFAULT 0
        playUrl TEXT DEFAULT ''
        appStoreUrl TEXT DEFAULT ''
        websiteUrl TEXT DEFAULT ''
        discordUrl TEXT DEFAULT ''
        localPath TEXT DEFAULT ''
        brandPath TEXT DEFAULT ''
        iconPath TEXT DEFAULT ''
        runType TEXT DEFAULT 'none'
        runTarget TEXT DEFAULT '')");
    // completedAt is null while a to-do is open. The partial indexes in _ensureIndexes are built
    // on that, so an open to-do must not hold an empty string there.
    add("todos", true, id + R"(
        title TEXT NOT NULL
        projectId INTEGER
        onDashboard INTEGER DEFAULT 0
        boardCol TEXT DEFAULT 'backlog'
        priority INTEGER DEFAULT 0
        sortOrder INTEGER DEFAULT 0
        dueAt TEXT
        completedAt TEXT
        createdAt TEXT
        buildId INTEGER
        recur TEXT DEFAULT '')");
    // This table declares updatedAt itself, so the ALTER for it in _syncTable fails and is passed
    // over. From then on the sync triggers write the same column, and a plain edit of a note moves
    // it.
    add("notes", true, id + R"(
        text TEXT NOT NULL
        projectId INTEGER
        pinned INTEGER DEFAULT 0
        images TEXT DEFAULT '[]'
        folder TEXT DEFAULT ''
        updatedAt TEXT)");
    add("launchers", true, id + R"(
        name TEXT NOT NULL
        target TEXT NOT NULL
        colorValue INTEGER DEFAULT 4288499421
        imagePath TEXT DEFAULT ''
        source TEXT DEFAULT 'manual'
        appId TEXT DEFAULT '')");
    // There is no uid for settings: the key identifies the row. _syncSchema adds an updatedAt
    // column, which is why it does not appear here.
    add("settings", true, R"(
        key TEXT PRIMARY KEY
        value TEXT)");
    add("backlog", false, id + R"(
        name TEXT NOT NULL
        developer TEXT DEFAULT ''
        genre TEXT DEFAULT ''
        hoursPlayed TEXT DEFAULT ''
        lastFinished TEXT DEFAULT ''
        launcher TEXT DEFAULT ''
        platform TEXT DEFAULT ''
        score INTEGER DEFAULT 0
        status TEXT DEFAULT 'Backlog'
        summary TEXT DEFAULT ''
        imagePath TEXT DEFAULT '')");
    add("media", false, id + R"(
        name TEXT NOT NULL
        type TEXT DEFAULT 'Movie'
        genre TEXT DEFAULT ''
        platform TEXT DEFAULT ''
        rating INTEGER DEFAULT 0
        status TEXT DEFAULT 'To Watch'
        yearWatched TEXT DEFAULT ''
        notes TEXT DEFAULT ''
        imagePath TEXT DEFAULT ''
        tmdbId INTEGER DEFAULT 0
        currentSeason INTEGER DEFAULT 0
        totalSeasons INTEGER DEFAULT 0
        seasonLog TEXT DEFAULT '{}')");
    // ownedFlag has no default, so a new row holds null there until a writer sets it, which is
    // distinct from a stored 0.
    add("inventory", false, id + R"(
        name TEXT NOT NULL
        category TEXT DEFAULT ''
        price REAL DEFAULT 0
        boughtFor REAL DEFAULT 0
        soldFor REAL DEFAULT 0
        soldAt TEXT
        buyUrl TEXT DEFAULT ''
        imagePath TEXT DEFAULT ''
        notes TEXT DEFAULT ''
        ownedFlag INTEGER)");
    add("subscriptions", false, id + R"(
        name TEXT NOT NULL
        price REAL DEFAULT 0
        cycle TEXT DEFAULT 'Monthly'
        category TEXT DEFAULT ''
        status TEXT DEFAULT 'Active'
        startDate TEXT
        willNotRenew INTEGER DEFAULT 0
        endDate TEXT
        url TEXT DEFAULT ''
        notes TEXT DEFAULT '')");
    add("reminders", false, id + R"(
        title TEXT NOT NULL
        projectId INTEGER
        remindAt TEXT NOT NULL
        notifiedAt TEXT
        done INTEGER DEFAULT 0
        createdAt TEXT
        repeat TEXT DEFAULT 'none'
        interval INTEGER DEFAULT 1
        repeatUnit TEXT DEFAULT 'days')");
    add("events", false, id + R"(
        title TEXT NOT NULL
        tag TEXT DEFAULT 'general'
        startAt TEXT NOT NULL
        endAt TEXT
        allDay INTEGER DEFAULT 0
        booked INTEGER DEFAULT 0
        location TEXT DEFAULT ''
        notes TEXT DEFAULT ''
        tickets TEXT DEFAULT '[]'
        createdAt TEXT
        linkedUid TEXT DEFAULT '')");
    add("fin_entries", false, id + R"(
        title TEXT NOT NULL
        kind TEXT DEFAULT 'Income'
        category TEXT DEFAULT ''
        amount REAL DEFAULT 0
        date TEXT
        notes TEXT DEFAULT ''
        recurring INTEGER DEFAULT 0
        profileId INTEGER
        invoicePath TEXT DEFAULT '')");
    add("builds", false, id + R"(
        projectId INTEGER NOT NULL
        version TEXT DEFAULT ''
        buildNumber INTEGER DEFAULT 0
        platform TEXT DEFAULT ''
        changelog TEXT DEFAULT ''
        released INTEGER DEFAULT 0
        releasedAt TEXT
        createdAt TEXT)");
    add("habits", false, id + R"(
        name TEXT NOT NULL
        createdAt TEXT
        schedule TEXT DEFAULT '')");
    // The pair is the primary key, so a habit can be logged once a day. The table still has
    // SQLite's hidden rowid, which the sync triggers and _v30 use to find rows.
    add("habit_log", false, R"(
        habitId INTEGER NOT NULL
        day TEXT NOT NULL)",
        "PRIMARY KEY (habitId, day)");
    add("exercises", false, id + R"(
        name TEXT NOT NULL
        muscles TEXT DEFAULT ''
        custom INTEGER DEFAULT 0
        imagePath TEXT DEFAULT ''
        asset TEXT DEFAULT ''
        measure TEXT DEFAULT 'reps'
        bodyweight INTEGER DEFAULT 0)");
    // The defaults match those of RoutineItem: 3 sets of 10. An empty plan decodes to no plan, and
    // effectivePlan then expands the two counts.
    add("routine_items", false, id + R"(
        day INTEGER DEFAULT 0
        exerciseId INTEGER NOT NULL
        sets INTEGER DEFAULT 3
        reps INTEGER DEFAULT 10
        plan TEXT DEFAULT '')");
    // The day is the whole record: a row says that there was a workout on it, and the primary key
    // allows one row a day.
    add("workout_log", false, R"(
        day TEXT PRIMARY KEY)");
    // The constraint allows one weight per exercise and day, unlike set_log, which holds a row for
    // each set.
    add("exercise_log", false, id + R"(
        exerciseId INTEGER NOT NULL
        day TEXT NOT NULL
        kg REAL)",
        "UNIQUE(exerciseId, day)");
    // idx numbers the sets within a day, but nothing in the table keeps it unique, so writers have
    // to avoid doubles themselves. Reps and seconds may both be null, and SetLog reads them as
    // optional.
    add("set_log", false, id + R"(
        exerciseId INTEGER NOT NULL
        day TEXT NOT NULL
        idx INTEGER NOT NULL
        reps INTEGER
        seconds INTEGER
        kg REAL)");
    add("project_files", false, id + R"(
        projectId INTEGER NOT NULL
        name TEXT NOT NULL
        path TEXT NOT NULL
        addedAt TEXT)");
    add("recipes", false, id + R"(
        title TEXT NOT NULL
        category TEXT DEFAULT ''
        servings INTEGER DEFAULT 2
        minutes INTEGER DEFAULT 30
        ingredients TEXT DEFAULT '[]'
        steps TEXT DEFAULT ''
        imagePath TEXT DEFAULT ''
        favorite INTEGER DEFAULT 0)");
    add("debts", false, id + R"(
        name TEXT NOT NULL
        kind TEXT DEFAULT 'Other'
        original REAL DEFAULT 0
        remaining REAL DEFAULT 0
        rate REAL DEFAULT 0
        monthlyPayment REAL DEFAULT 0
        notes TEXT DEFAULT ''
        log TEXT DEFAULT '[]')");
    add("journal", false, id + R"(
        day TEXT NOT NULL
        mood INTEGER DEFAULT 0
        text TEXT DEFAULT ''
        photoPath TEXT DEFAULT ''
        createdAt TEXT)");
    add("goals", false, id + R"(
        title TEXT NOT NULL
        why TEXT DEFAULT ''
        period TEXT DEFAULT 'year'
        year INTEGER DEFAULT 0
        quarter INTEGER DEFAULT 0
        status TEXT DEFAULT 'active'
        projectId INTEGER
        habitId INTEGER
        colorValue INTEGER DEFAULT 4288499421
        sortOrder INTEGER DEFAULT 0
        createdAt TEXT
        completedAt TEXT)");
    add("goal_milestones", false, id + R"(
        goalId INTEGER NOT NULL
        title TEXT NOT NULL
        done INTEGER DEFAULT 0
        dueDate TEXT DEFAULT ''
        sortOrder INTEGER DEFAULT 0)");
    add("focus_sessions", false, id + R"(
        startedAt TEXT
        minutes INTEGER DEFAULT 0
        projectId INTEGER
        todoId INTEGER
        label TEXT DEFAULT '')");
    add("books", false, id + R"(
        title TEXT NOT NULL
        author TEXT DEFAULT ''
        coverPath TEXT DEFAULT ''
        status TEXT DEFAULT 'To Read'
        pages INTEGER DEFAULT 0
        pagesRead INTEGER DEFAULT 0
        rating INTEGER DEFAULT 0
        notes TEXT DEFAULT ''
        startedAt TEXT DEFAULT ''
        finishedAt TEXT DEFAULT ''
        olKey TEXT DEFAULT ''
        formats TEXT DEFAULT '')");
    add("fin_profiles", false, id + R"(
        name TEXT NOT NULL
        colorValue INTEGER DEFAULT 4283344871
        sortOrder INTEGER DEFAULT 0)");
    add("net_worth_snapshots", false, id + R"(
        month TEXT NOT NULL
        liquid REAL DEFAULT 0
        inventory REAL DEFAULT 0
        houseEquity REAL DEFAULT 0
        debt REAL DEFAULT 0)");
    // filedAt stays null until the entry has been filed. fileInbox picks its rows by that and sets
    // filedTo together with it.
    add("inbox", false, id + R"(
        text TEXT NOT NULL
        createdAt TEXT
        filedAt TEXT
        filedTo TEXT)");
    // entityType and entityId together name the owner, so one table can serve several kinds of
    // record; upgrade step 40 writes 'project' with the project's id. No foreign key ties the two,
    // so deleting an owner leaves its rows behind.
    add("attachments", false, id + R"(
        entityType TEXT NOT NULL
        entityId INTEGER NOT NULL
        name TEXT NOT NULL
        path TEXT NOT NULL
        addedAt TEXT)");
    add("templates", false, id + R"(
        name TEXT NOT NULL
        kind TEXT NOT NULL DEFAULT 'todos'
        body TEXT NOT NULL DEFAULT ''
        createdAt TEXT)");
    add("meetings", false, id + R"(
        title TEXT NOT NULL DEFAULT ''
        projectId INTEGER
        startedAt TEXT
        durationSec INTEGER DEFAULT 0
        audioPath TEXT DEFAULT ''
        transcript TEXT DEFAULT ''
        notes TEXT DEFAULT ''
        attendees TEXT DEFAULT ''
        createdAt TEXT)");
    add("tags", false, id + R"(
        kind TEXT NOT NULL
        value TEXT NOT NULL
        label TEXT NOT NULL
        colorValue INTEGER DEFAULT 4288499421
        sortOrder INTEGER DEFAULT 0
        builtIn INTEGER DEFAULT 0)");
    // The two chat tables are not in syncedTables, so they get no uid, no triggers and no
    // tombstones.
    add("ai_chats", false, id + R"(
        title TEXT NOT NULL DEFAULT ''
        provider TEXT DEFAULT ''
        model TEXT DEFAULT ''
        createdAt TEXT
        updatedAt TEXT)");
    add("ai_messages", false, id + R"(
        chatId INTEGER NOT NULL
        seq INTEGER DEFAULT 0
        role TEXT NOT NULL
        text TEXT DEFAULT ''
        calls TEXT DEFAULT ''
        results TEXT DEFAULT ''
        raw TEXT DEFAULT ''
        rawProvider TEXT DEFAULT ''
        reasoning TEXT DEFAULT ''
        createdAt TEXT)");
    return t;
}

// An SQL expression, not a value: it is pasted into the trigger text and evaluated each time a
// trigger fires. It gives UTC with milliseconds in a fixed width, such as 2026-12-01T09:05:07.250,
// so stamps of this form sort correctly as text.
const QString kNowUtc = QStringLiteral("strftime('%Y-%m-%dT%H:%M:%f','now')");
// Shared by create and upgrade so that new and upgraded files get the same index.
const QString kIxTags = QStringLiteral("CREATE INDEX IF NOT EXISTS ix_tags_kind ON tags(kind, sortOrder)");
const QString kIxAiMessages =
    QStringLiteral("CREATE INDEX IF NOT EXISTS ix_ai_messages_chat ON ai_messages(chatId, seq)");

// The table gets today's columns, not those it had at the version of the calling step. A file at
// version 10 gets subscriptions in step 12 with willNotRenew already present, and step 13 then
// finds nothing to add.
void createTable(Sql &db, const QString &name) { db.execScript(createStatement(table(name), true)); }

// Adds a column with its current definition unless the table has it already.
void addColumn(Sql &db, const QString &tableName, const QString &column)
{
    if (db.columnsOf(tableName).contains(column))
        return;
    for (const ColumnDef &c : table(tableName).columns) {
        if (c.name == column) {
            // SQLite cannot bind names or declarations as parameters, so they go into the text:
            // the names through checkedIdentifier, the declaration straight from the definitions
            // above.
            db.execScript(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                              .arg(Sql::checkedIdentifier(tableName), Sql::checkedIdentifier(c.name), c.decl));
            return;
        }
    }
    // Reached when the definitions do not list the column. Removing a column from buildTables
    // therefore breaks an upgrade step that still names it.
    throw SqlError(QStringLiteral("unknown column %1.%2").arg(tableName, column));
}

void addColumns(Sql &db, const QString &tableName, std::initializer_list<const char *> columns)
{
    // Each column is checked by itself, so a table that has some of them already gets just the
    // rest.
    for (const char *c : columns)
        addColumn(db, tableName, QString::fromLatin1(c));
}

// Creation fails if two rows share a uid, which is why _v30 removes such rows first. Null uids do
// not clash in SQLite, so a row can go in without one and have it filled by the insert trigger.
void uniqueIndex(Sql &db, const QString &t)
{
    db.execScript(
        QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ux_%1_uid ON %1(uid)").arg(Sql::checkedIdentifier(t)));
}

// Meant for statements whose usual failure is "already there", as SQLite has no IF NOT EXISTS for
// ADD COLUMN. Any other SqlError is swallowed too, so do not use it where a failure has to be
// noticed.
void tryExec(Sql &db, const QString &sql)
{
    try {
        db.execScript(sql);
    } catch (const SqlError &) {
    }
}

void fileInbox(Sql &db)
{
    // Only unfiled entries are read, so running this again does not copy the filed ones a second
    // time.
    const QList<Row> rows = db.query(QStringLiteral("SELECT id, text FROM inbox WHERE filedAt IS NULL"));
    for (const Row &r : rows) {
        const QString text = r.text(u"text").trimmed();
        // A blank entry makes no note and stays unfiled, so a later run will look at it again.
        if (text.isEmpty())
            continue;
        // The note is written before the entry is marked: a failure between the two leaves the
        // entry unfiled, and its text is not lost. No projectId is given, so the note belongs to
        // no project.
        db.exec(QStringLiteral("INSERT INTO notes (text, folder, updatedAt) VALUES (?, 'Inbox', ?)"), {text, nowIso()});
        db.exec(QStringLiteral("UPDATE inbox SET filedAt=?, filedTo='note' WHERE id=?"), {nowIso(), r.value(u"id")});
    }
}

} // namespace

const QList<TableDef> &tables()
{
    // Built on first use and kept for the life of the program, so references handed out by tables
    // and table stay valid.
    static const QList<TableDef> t = buildTables();
    return t;
}

const TableDef &table(const QString &name)
{
    // Maps each name to its position in tables(). Names are matched by exact case, and tombstones
    // and sync_guard are not among them, so asking for those throws.
    static const QHash<QString, int> index = [] {
        QHash<QString, int> h;
        for (int i = 0; i < tables().size(); ++i)
            h.insert(tables().at(i).name, i);
        return h;
    }();
    auto it = index.constFind(name);
    if (it == index.cend())
        throw SqlError(QStringLiteral("unknown table %1").arg(name));
    return tables().at(it.value());
}

// habit_log, for example, becomes CREATE TABLE IF NOT EXISTS habit_log (habitId INTEGER NOT NULL,
// day TEXT NOT NULL, PRIMARY KEY (habitId, day)). The constraint comes last because SQL wants
// table constraints after the columns.
QString createStatement(const TableDef &t, bool ifNotExists)
{
    QStringList parts;
    for (const ColumnDef &c : t.columns)
        parts << c.name + QLatin1Char(' ') + c.decl;
    if (!t.tableConstraint.isEmpty())
        parts << t.tableConstraint;
    return QStringLiteral("CREATE TABLE %1%2 (%3)")
        .arg(ifNotExists ? QStringLiteral("IF NOT EXISTS ") : QString(), t.name, parts.join(QStringLiteral(", ")));
}

// The tables that get a uid, a change stamp and triggers. Of the defined tables launchers,
// settings, ai_chats and ai_messages are left out; settings is handled apart in _syncSchema. A
// table added here also needs an upgrade step that calls _syncTable, since upgrade runs
// _syncSchema only for files below version 29.
const QStringList &syncedTables()
{
    static const QStringList t = {
        QStringLiteral("set_log"),        QStringLiteral("projects"),
        QStringLiteral("todos"),          QStringLiteral("notes"),
        QStringLiteral("backlog"),        QStringLiteral("media"),
        QStringLiteral("inventory"),      QStringLiteral("subscriptions"),
        QStringLiteral("reminders"),      QStringLiteral("events"),
        QStringLiteral("fin_entries"),    QStringLiteral("builds"),
        QStringLiteral("habits"),         QStringLiteral("habit_log"),
        QStringLiteral("exercises"),      QStringLiteral("routine_items"),
        QStringLiteral("workout_log"),    QStringLiteral("exercise_log"),
        QStringLiteral("recipes"),        QStringLiteral("project_files"),
        QStringLiteral("debts"),          QStringLiteral("journal"),
        QStringLiteral("goals"),          QStringLiteral("goal_milestones"),
        QStringLiteral("focus_sessions"), QStringLiteral("books"),
        QStringLiteral("fin_profiles"),   QStringLiteral("net_worth_snapshots"),
        QStringLiteral("inbox"),          QStringLiteral("attachments"),
        QStringLiteral("templates"),      QStringLiteral("meetings"),
        QStringLiteral("tags"),
    };
    return t;
}

QStringList allTableNames()
{
    QStringList out;
    for (const TableDef &t : tables())
        out << t.name;
    // These two are made by _syncSchema and have no entry in tables(), so they are added by hand.
    out << QStringLiteral("tombstones") << QStringLiteral("sync_guard");
    return out;
}

// ---- creation ----

void create(Sql &db)
{
    for (const TableDef &t : tables()) {
        // projects comes first and is a plain create, so running this on a file that already has
        // it fails at the first statement, before anything is written.
        db.execScript(createStatement(t, !t.plainCreate));
        if (t.name == QLatin1String("tags"))
            db.execScript(kIxTags);
        else if (t.name == QLatin1String("ai_messages"))
            db.execScript(kIxAiMessages);
    }
    // The exercises go in before any trigger exists. _syncSchema then gives them uids made from
    // their rowids, so the first one becomes 'r1' in each new file, with the pre-sync stamp
    // instead of the current time.
    _seedCatalog(db);
    _syncSchema(db);
    // The tags go in after the triggers, so they get random uids and the current time.
    _seedTags(db);
    // A new file has no duplicate projects or subscriptions to merge; what this call adds here is
    // the unique uid index on the synced tables.
    _v30(db);
    _ensureIndexes(db);
}

// ---- upgrade chain ----

void upgrade(Sql &db, int v)
{
    // v is the version the file had at the start and does not change, so one call runs each step
    // above it in turn: with v = 30, step(30) is false and step(31) onwards are true. Nothing in
    // this function records the new version.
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
        // Existing to-dos would all have the default 0. Copying the id keeps them in the order
        // they were added: to-do 7 gets position 7.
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
        // The rows of the two dropped tables are not carried over; builds starts empty.
        db.execScript(QStringLiteral("DROP TABLE IF EXISTS releases; DROP TABLE IF EXISTS content_items;"));
        createT("builds");
        addColumns(db, QStringLiteral("todos"), {"buildId"});
    }
    if (step(24)) {
        addColumns(db, QStringLiteral("inventory"), {"ownedFlag"});
        // The search ignores ASCII case and finds the letters anywhere in the category: for 'Vinyl
        // LP' instr gives 7, so an unsold item is marked as owned. Rows that do not match keep
        // null.
        db.execScript(QStringLiteral("UPDATE inventory SET ownedFlag = 1 WHERE instr(lower(category), 'lp') > 0 "
                                     "AND soldFor = 0"));
    }
    if (step(25)) {
        createT("habits");
        createT("habit_log");
        createT("exercises");
        createT("routine_items");
        // This seeding inserts without looking for existing names and so depends on the exercises
        // table having just been created.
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
    // Synced tables that only come with later steps do not exist yet and are passed over inside
    // _syncSchema. That is why those steps call syncT themselves after creating their table.
    if (step(29))
        _syncSchema(db);
    if (step(30))
        _v30(db);
    if (step(31)) {
        createT("debts");
        // The trigger setup and the unique index of steps 29 and 30 passed this table by, so both
        // are made up for here. The order matters: the index needs the uid column that syncT adds.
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
        // The columns must be there before _seedCatalog, which writes all three.
        addColumns(db, QStringLiteral("exercises"), {"asset", "measure", "bodyweight"});
        _seedCatalog(db);
    }
    if (step(36)) {
        // Repeats part of step 35 for files that start at 35; where the columns exist this does
        // nothing. _seedCatalog below writes both of them.
        addColumns(db, QStringLiteral("exercises"), {"measure", "bodyweight"});
        // A file that came through step 28 has this table already, and then neither this nor the
        // syncT below changes it.
        createT("set_log");
        _seedCatalog(db);
        syncT("set_log");
    }
    if (step(37)) {
        createT("net_worth_snapshots");
        syncT("net_worth_snapshots");
    }
    // SQLite gives existing rows the default '', which decodes to no plan, so older routine items
    // go on as sets times reps.
    if (step(38))
        addColumns(db, QStringLiteral("routine_items"), {"plan"});
    if (step(39)) {
        // Each column has its own try, so a failure on one stops neither the other nor the
        // upgrade.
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
        // The original project_files rows stay. NOT EXISTS makes a second run copy nothing that is
        // there already, and because the triggers were set up just above, the copies get random
        // uids and the current time.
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
        // No syncT follows, as chats are not synced.
        db.execScript(kIxAiMessages);
    }
    // Step 44 runs before step 43: meetings and the inbox filing come after the vocabularies.
    if (step(44)) {
        // Triggers come before seeding, as in create. _seedTags also reads projects, backlog,
        // media and inventory, which the earlier steps have brought up to date by now.
        createT("tags");
        db.execScript(kIxTags);
        syncT("tags");
        _seedTags(db);
    }
    // A file at version 43 still runs this block: everything in it is idempotent, and it is
    // what guarantees `meetings` and the filed inbox on every upgraded file.
    if (v < 44) {
        try {
            // A file that got ai_messages in step 42 of this same run has the column already, as
            // the table is made with its current definition; this is for files that come with an
            // older table.
            addColumn(db, QStringLiteral("ai_messages"), QStringLiteral("reasoning"));
        } catch (const SqlError &) {
        }
        createT("meetings");
        syncT("meetings");
        try {
            // If filing fails partway, the remaining entries stay unfiled and the upgrade goes on.
            fileInbox(db);
        } catch (const SqlError &) {
        }
    }
    // Runs whatever v is, and last, because the indexed columns may only have been added by the
    // steps above.
    _ensureIndexes(db);
}

// ---- sync machinery ----

void _syncTable(Sql &db, const QString &tableName)
{
    // Can be run again on the same table: the ALTERs fail quietly, the UPDATEs touch only nulls
    // and the triggers are made if missing. For the same reason an edited trigger text does not
    // reach a file that has the trigger; such a change must drop the old one first.
    const QString t = Sql::checkedIdentifier(tableName);
    tryExec(db, QStringLiteral("ALTER TABLE %1 ADD COLUMN uid TEXT").arg(t));
    tryExec(db, QStringLiteral("ALTER TABLE %1 ADD COLUMN updatedAt TEXT").arg(t));
    // Existing rows get a predictable uid, 12 becoming 'r12', so two copies of one file that are
    // set up separately agree on it. The uid is unique within its table only: other tables have an
    // 'r12' as well.
    db.execScript(QStringLiteral("UPDATE %1 SET uid = 'r' || rowid WHERE uid IS NULL").arg(t));
    // This must come before the update trigger is created, which would replace the pre-sync stamp
    // with the current time.
    db.execScript(
        QStringLiteral("UPDATE %1 SET updatedAt = '%2' WHERE updatedAt IS NULL").arg(t, QLatin1String(kPreSyncStamp)));
    // A uid given by the writer is kept; otherwise nine random bytes make one of 18 hex digits.
    // Without a guard row the stamp is the current time even if the writer gave another. With one,
    // the given stamp is kept, so rows can be written with their own times.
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
    // A deletion leaves a tombstone with the uid, the table and the time. A row without a uid
    // leaves none, as there would be nothing to identify it by, and nothing is noted while the
    // guard row is present.
    db.execScript(
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS trg_%1_del AFTER DELETE ON %1 "
                       "WHEN OLD.uid IS NOT NULL AND NOT EXISTS (SELECT 1 FROM sync_guard) BEGIN "
                       "INSERT OR REPLACE INTO tombstones (uid, tbl, deletedAt) VALUES (OLD.uid, '%1', %2); END")
            .arg(t, kNowUtc));
}

void _syncSchema(Sql &db)
{
    // Both tables have to exist before the triggers can fire: SQLite accepts a trigger that names
    // a missing table but fails when it runs.
    db.execScript(
        QStringLiteral("CREATE TABLE IF NOT EXISTS tombstones (uid TEXT PRIMARY KEY, tbl TEXT, deletedAt TEXT)"));
    db.execScript(QStringLiteral("CREATE TABLE IF NOT EXISTS sync_guard (x INTEGER)"));
    // A guard row left by an interrupted run would keep updates unstamped and deletions unrecorded
    // from then on.
    db.execScript(QStringLiteral("DELETE FROM sync_guard"));
    for (const QString &t : syncedTables()) {
        // Caught for each table, so one that does not exist yet in an older file does not keep the
        // rest from being set up.
        try {
            _syncTable(db, t);
        } catch (const SqlError &) {
        }
    }
    tryExec(db, QStringLiteral("ALTER TABLE settings ADD COLUMN updatedAt TEXT"));
    db.execScript(QStringLiteral("UPDATE settings SET updatedAt = '%1' WHERE updatedAt IS NULL")
                      .arg(QLatin1String(kPreSyncStamp)));
    // Only inserts are stamped here. INSERT OR REPLACE counts as an insert and moves the stamp,
    // whereas a plain UPDATE of a setting leaves the old one.
    db.execScript(QStringLiteral("CREATE TRIGGER IF NOT EXISTS trg_settings_ins AFTER INSERT ON settings BEGIN "
                                 "UPDATE settings SET updatedAt = CASE WHEN EXISTS (SELECT 1 FROM sync_guard) "
                                 "THEN COALESCE(NEW.updatedAt, %1) ELSE %1 END WHERE rowid = NEW.rowid; END")
                      .arg(kNowUtc));
}

void _v30(Sql &db)
{
    // With the guard set, the merging below writes no tombstones and does not restamp the rows it
    // moves. The table must exist by now, so _syncSchema has to have run.
    db.execScript(QStringLiteral("INSERT INTO sync_guard (x) VALUES (1)"));
    // Holds an exception until the guard is cleared at the end, then passes it on; without this a
    // failure would leave the triggers held back.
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
            // The lowest id survives. For projects 3, 8 and 11 of the same name, rows pointing at
            // 8 or 11 are moved to 3, and 8 and 11 are then deleted.
            const qint64 keep = ids.first().integer(u"id");
            QVariantList others;
            for (int i = 1; i < ids.size(); ++i)
                others << ids.at(i).integer(u"id");
            // goals, focus_sessions and meetings have a projectId too, but upgrade creates them
            // only after this step. The rows must be moved before the projects are deleted, or
            // they would point at nothing.
            for (const char *t : {"todos", "notes", "builds", "reminders", "project_files"}) {
                const QString tn = QString::fromLatin1(t);
                if (!db.tableExists(tn))
                    continue;
                for (const QVariant &other : others)
                    db.exec(QStringLiteral("UPDATE %1 SET projectId = ? WHERE projectId = ?").arg(tn), {keep, other});
            }
            for (const QVariant &other : others)
                db.exec(QStringLiteral("DELETE FROM projects WHERE id = ?"), {other});
        }
        // Keeps the oldest row of each name and cycle, so a Monthly and a Yearly subscription of
        // the same name both stay.
        if (db.tableExists(QStringLiteral("subscriptions")))
            db.execScript(QStringLiteral("DELETE FROM subscriptions WHERE rowid NOT IN "
                                         "(SELECT MIN(rowid) FROM subscriptions GROUP BY name, cycle)"));
        for (const QString &t : syncedTables()) {
            try {
                // Leaves the lowest rowid for each uid, since the unique index below cannot be
                // made over duplicates. Rows with a null uid are not touched, and a table that is
                // missing or has no uid column is skipped.
                db.execScript(QStringLiteral("DELETE FROM %1 WHERE uid IS NOT NULL AND rowid NOT IN "
                                             "(SELECT MIN(rowid) FROM %1 WHERE uid IS NOT NULL GROUP BY uid)")
                                  .arg(t));
            } catch (const SqlError &) {
            }
        }
        // Each index has its own try: a table that cannot get one is left without it and the
        // others still do.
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

// Does the work of upgrade step 44 for a file without a tags table. A file that has the table,
// even an empty one, is left alone, and a failure of any type is swallowed.
void _ensureTags(Sql &db)
{
    try {
        if (db.tableExists(QStringLiteral("tags")))
            return;
        createTable(db, QStringLiteral("tags"));
        db.execScript(kIxTags);
        _syncTable(db, QStringLiteral("tags"));
        _seedTags(db);
    } catch (...) {
    }
}

void _ensureIndexes(Sql &db)
{
    // The projects grid counts open to-dos per project after every write; without this index
    // the count walks the whole table.
    try {
        // SQLite compares only the name for IF NOT EXISTS, so changing the columns of an index
        // below needs a new name or a drop first. All of them share one try: the first that fails
        // ends the list, which costs speed but changes no results.
        db.execScript(
            QStringLiteral("CREATE INDEX IF NOT EXISTS ix_todos_project_open ON todos(projectId, completedAt)"));
        // The dashboard reads a page of open to-dos in manual order, their count and the first
        // ones due, after every to-do write: this index holds all it needs, in that order.
        db.execScript(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_todos_open_order ON todos(sortOrder, createdAt, "
                                     "projectId, onDashboard, dueAt, completedAt) WHERE completedAt IS NULL"));
        // Completion counts since a day and the newest completed ones.
        db.execScript(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_todos_completed ON todos(completedAt) "
                                     "WHERE completedAt IS NOT NULL"));
        // The top-projects block's latest activity per project, read from the indexes alone.
        db.execScript(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_todos_project_activity ON todos(projectId, "
                                     "completedAt, createdAt) WHERE projectId IS NOT NULL"));
        // SQLite uses a partial index only when the query itself rules out the excluded rows; a
        // comparison such as projectId = 5 does, as it cannot be true for null.
        db.execScript(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_notes_project_activity ON notes(projectId, "
                                     "updatedAt) WHERE projectId IS NOT NULL"));
        // The dashboard's notes, a page at a time in their shown order.
        db.execScript(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_notes_loose_order ON notes(pinned DESC, "
                                     "updatedAt DESC) WHERE projectId IS NULL"));
    } catch (const SqlError &) {
        // a file opened read-only keeps working without it
    }
}

// ---- seeds ----

void _seedCatalog(Sql &db)
{
    // Names are matched in lower case, so "Bench Press" and "bench press" are the same exercise.
    // The map is not extended by the inserts below, so names in the catalogue have to differ from
    // one another.
    QHash<QString, qint64> byName;
    for (const Row &r : db.query(QStringLiteral("SELECT id, name FROM exercises")))
        byName.insert(r.text(u"name").toLower(), r.integer(u"id"));
    for (const CatalogExercise &e : exerciseCatalog()) {
        auto it = byName.constFind(e.name.toLower());
        if (it == byName.cend()) {
            db.exec(
                QStringLiteral("INSERT INTO exercises (name, muscles, custom, imagePath, asset, measure, bodyweight) "
                               "VALUES (?, ?, 0, '', ?, ?, ?)"),
                {e.name, e.muscles, e.asset, e.measure, e.bodyweight});
            continue;
        }
        // An asset is filled in only where the row has none, so one already set is kept.
        if (!e.asset.isEmpty())
            db.exec(QStringLiteral("UPDATE exercises SET asset = ? WHERE id = ? AND (asset IS NULL OR asset = '')"),
                    {e.asset, it.value()});
        // Measure and bodyweight are overwritten by the catalogue's values on every run, for an
        // exercise of the user's own with that name as well. The row keeps its id, so logged sets
        // still belong to it.
        db.exec(QStringLiteral("UPDATE exercises SET measure = ?, bodyweight = ? WHERE id = ?"),
                {e.measure, e.bodyweight, it.value()});
    }
}

void _seedExercises(Sql &db)
{
    // Takes the first 20 catalogue entries by position and _seedCableExercises the next 18, 20 to
    // 37. New entries belong after those: reordering the front of the catalogue would change what
    // old files are given. Both fill just name and muscles; _seedCatalog completes the rows in
    // step 35.
    const auto &cat = exerciseCatalog();
    for (int i = 0; i < 20; ++i)
        db.exec(QStringLiteral("INSERT INTO exercises (name, muscles) VALUES (?, ?)"),
                {cat.at(i).name, cat.at(i).muscles});
}

void _seedCableExercises(Sql &db)
{
    const auto &cat = exerciseCatalog();
    for (int i = 20; i < 38; ++i) {
        QString name = cat.at(i).name;
        QString muscles = cat.at(i).muscles;
        if (i == 34) { // the cable list has the abduction where the catalogue has the adduction
            name = QStringLiteral("Cable hip abduction");
            muscles = QStringLiteral("glutes");
        }
        // The match is exact here, case included, and an exercise already present is left as it
        // is.
        if (db.queryOne(QStringLiteral("SELECT id FROM exercises WHERE name = ?"), {name}))
            continue;
        db.exec(QStringLiteral("INSERT INTO exercises (name, muscles) VALUES (?, ?)"), {name, muscles});
    }
}

void _seedTags(Sql &db)
{
    // Tells whether a kind has any tag yet. The built-in sets below are written only when it has
    // none, so a built-in tag that was deleted does not return while another of its kind remains.
    auto has = [&](const QString &kind) {
        return db.queryOne(QStringLiteral("SELECT 1 FROM tags WHERE kind = ? LIMIT 1"), {kind}).has_value();
    };
    auto put = [&](const QString &kind, const QString &value, const QString &label, qint64 color, int sortOrder,
                   bool builtIn) {
        // Compared in Qt rather than in SQL, whose own case folding covers only ASCII letters. The
        // first spelling stored for a kind is the one that stays.
        for (const Row &r : db.query(QStringLiteral("SELECT value FROM tags WHERE kind = ?"), {kind}))
            if (r.text(u"value").compare(value, Qt::CaseInsensitive) == 0)
                return;
        db.exec(QStringLiteral(
                    "INSERT INTO tags (kind, value, label, colorValue, sortOrder, builtIn) VALUES (?, ?, ?, ?, ?, ?)"),
                {kind, value, label, color, sortOrder, builtIn ? 1 : 0});
    };
    const QString pc = QStringLiteral("project_category");
    if (!has(pc)) {
        // The value is what a project stores and the label is the text for it: 'app' is also the
        // default of projects.category, so the two must stay equal.
        put(pc, QStringLiteral("game"), QStringLiteral("Game"), 0xFF9D4EDDLL, 0, true);
        put(pc, QStringLiteral("app"), QStringLiteral("App"), 0xFF4EA7E7LL, 1, true);
        put(pc, QStringLiteral("tool"), QStringLiteral("Tool"), 0xFFFF9F43LL, 2, true);
        put(pc, QStringLiteral("third_party"), QStringLiteral("Third Party"), 0xFF2ECC71LL, 3, true);
    }
    const QString gs = QStringLiteral("game_status");
    if (!has(gs)) {
        // The stored value and the label are the same text here, and the list order becomes the
        // sort order, 0 to 6. 'Backlog' is also the default status of a backlog row.
        const QStringList v = {QStringLiteral("Backlog"), QStringLiteral("In Progress"), QStringLiteral("Finished"),
                               QStringLiteral("Endless"), QStringLiteral("On Hold"),     QStringLiteral("Abandoned"),
                               QStringLiteral("Wishlist")};
        for (int i = 0; i < v.size(); ++i)
            put(gs, v[i], v[i], 0xFF9D4EDDLL, i, true);
    }
    const QString ms = QStringLiteral("media_status");
    if (!has(ms)) {
        const QStringList v = {QStringLiteral("To Watch"), QStringLiteral("Watching"), QStringLiteral("Completed"),
                               QStringLiteral("Continuing"), QStringLiteral("Dropped")};
        for (int i = 0; i < v.size(); ++i)
            put(ms, v[i], v[i], 0xFF4EA7E7LL, i, true);
    }
    // Names a column whose existing texts are turned into tags of the given kind; split says
    // whether one text may hold several.
    struct Harvest {
        const char *kind, *table, *column;
        bool split;
    };
    static const Harvest harvests[] = {
        {"project_platform", "projects", "platform", true},     {"game_genre", "backlog", "genre", true},
        {"game_platform", "backlog", "platform", false},        {"media_genre", "media", "genre", true},
        {"inventory_category", "inventory", "category", false},
    };
    // "RPG, Action/Indie" gives three tags, whereas in a column that is not split the whole text
    // stays one.
    static const QRegularExpression splitter(QStringLiteral("[\u00B7,/|]"));
    for (const Harvest &h : harvests) {
        try {
            // Names cannot be bound as parameters; these come from the fixed list above. DISTINCT
            // keeps spellings that differ in case apart, and put then drops the later one.
            const QList<Row> rows =
                db.query(QStringLiteral("SELECT DISTINCT %1 AS v FROM %2 WHERE %1 IS NOT NULL AND trim(%1) <> ''")
                             .arg(QLatin1String(h.column), QLatin1String(h.table)));
            // Numbering starts at 100 for each kind and also moves on when put skips a piece, so
            // gaps are normal: "RPG" at 100, "rpg" skipped at 101, "Action" at 102.
            int counter = 100;
            for (const Row &r : rows) {
                const QString value = r.text(u"v");
                const QStringList pieces = h.split ? value.split(splitter) : QStringList{value.trimmed()};
                for (QString piece : pieces) {
                    piece = piece.trimmed();
                    if (piece.isEmpty())
                        continue;
                    put(QString::fromLatin1(h.kind), piece, piece, 0xFF6C7086LL, counter, false);
                    ++counter;
                }
            }
        } catch (const SqlError &) {
        }
    }
}

} // namespace vexo::schema

// The tables of the current format and the creation hook of a new file.
#include "core/schema.h"
#include "core/schema_shared.h"
#include "core/tables.h"

#include <QHash>

namespace vexo::schema {

using namespace detail;

namespace {

// One column a line: its name, then its declaration.
QList<ColumnDef> cols(const char *text)
{
    QList<ColumnDef> out;
    // A raw literal starts with a newline right after its opening bracket, which would yield an
    // empty first entry; SkipEmptyParts drops it. Indentation survives the split and is trimmed
    // off line by line below.
    const QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        // Only the first space splits, so a declaration may contain more of them: "status TEXT
        // DEFAULT 'To Watch'" becomes the name "status" and the declaration "TEXT DEFAULT 'To
        // Watch'". Each line therefore needs exactly one column, with its name first and a space
        // after it.
        const int sp = line.indexOf(QLatin1Char(' '));
        out.append({line.left(sp), line.mid(sp + 1)});
    }
    return out;
}

// The trailing newline keeps this column on a line of its own when a raw literal is appended to
// it. AUTOINCREMENT makes SQLite refuse to hand out the id of a deleted row again, so an old
// reference can't end up pointing at a newer row.
const char *kId = "id INTEGER PRIMARY KEY AUTOINCREMENT\n";

// The order of the add calls is the order in which create() makes the tables and allTableNames()
// lists them. These definitions also serve the upgrade steps, which take whole tables and single
// columns from here, so a column added to a table here needs a step that adds it to existing files
// too.
QList<TableDef> buildTables()
{
    QList<TableDef> t;
    // A plain table is made by create() without IF NOT EXISTS, so creation fails if the table is
    // already there; the others tolerate an existing one. An empty constraint is left out of the
    // statement by createStatement().
    auto add = [&](const QString &name, bool plain, QString columnLines, const char *constraint = "") {
        t.append({name, plain, cols(columnLines.toUtf8().constData()), QString::fromLatin1(constraint)});
    };
    const QString id = QString::fromLatin1(kId);
    // The default of colorValue is larger than a signed 32-bit integer can hold (2147483647).
    // SQLite stores it unharmed, but code that reads it needs a wider or unsigned type.
    add(table::kProjects, true, id + R"(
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
    // projectId and buildId, like the other id links in these tables, carry no REFERENCES clause.
    // SQLite neither checks that the target exists nor clears the link when the target is deleted.
    add(table::kTodos, true, id + R"(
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
    add(table::kNotes, true, id + R"(
        text TEXT NOT NULL
        projectId INTEGER
        pinned INTEGER DEFAULT 0
        images TEXT DEFAULT '[]'
        folder TEXT DEFAULT ''
        updatedAt TEXT)");
    add(table::kLaunchers, true, id + R"(
        name TEXT NOT NULL
        target TEXT NOT NULL
        colorValue INTEGER DEFAULT 4288499421
        imagePath TEXT DEFAULT ''
        source TEXT DEFAULT 'manual'
        appId TEXT DEFAULT '')");
    // The key itself is the primary key, so there is no id column and a key can hold one value
    // only.
    add(table::kSettings, true, R"(
        key TEXT PRIMARY KEY
        value TEXT)");
    add(table::kBacklog, false, id + R"(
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
    add(table::kMedia, false, id + R"(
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
    // ownedFlag has no default, so a row that never set it reads NULL rather than 0. Upgrade step
    // 24 relies on this column being new when it marks existing rows.
    add(table::kInventory, false, id + R"(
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
    add(table::kSubscriptions, false, id + R"(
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
    add(table::kReminders, false, id + R"(
        title TEXT NOT NULL
        projectId INTEGER
        remindAt TEXT NOT NULL
        notifiedAt TEXT
        done INTEGER DEFAULT 0
        createdAt TEXT
        repeat TEXT DEFAULT 'none'
        interval INTEGER DEFAULT 1
        repeatUnit TEXT DEFAULT 'days')");
    add(table::kEvents, false, id + R"(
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
    add(table::kFinEntries, false, id + R"(
        title TEXT NOT NULL
        kind TEXT DEFAULT 'Income'
        category TEXT DEFAULT ''
        amount REAL DEFAULT 0
        date TEXT
        notes TEXT DEFAULT ''
        recurring INTEGER DEFAULT 0
        profileId INTEGER
        invoicePath TEXT DEFAULT '')");
    add(table::kBuilds, false, id + R"(
        projectId INTEGER NOT NULL
        version TEXT DEFAULT ''
        buildNumber INTEGER DEFAULT 0
        platform TEXT DEFAULT ''
        changelog TEXT DEFAULT ''
        released INTEGER DEFAULT 0
        releasedAt TEXT
        createdAt TEXT)");
    add(table::kHabits, false, id + R"(
        name TEXT NOT NULL
        createdAt TEXT
        schedule TEXT DEFAULT '')");
    // The pair is the key, so a habit has at most one row per day. The constraint travels as a
    // separate argument because cols() would read it as a column named "PRIMARY" with the
    // declaration "KEY (habitId, day)".
    add(table::kHabitLog, false, R"(
        habitId INTEGER NOT NULL
        day TEXT NOT NULL)",
        "PRIMARY KEY (habitId, day)");
    add(table::kExercises, false, id + R"(
        name TEXT NOT NULL
        muscles TEXT DEFAULT ''
        custom INTEGER DEFAULT 0
        imagePath TEXT DEFAULT ''
        asset TEXT DEFAULT ''
        measure TEXT DEFAULT 'reps'
        bodyweight INTEGER DEFAULT 0)");
    add(table::kRoutineItems, false, id + R"(
        day INTEGER DEFAULT 0
        exerciseId INTEGER NOT NULL
        sets INTEGER DEFAULT 3
        reps INTEGER DEFAULT 10
        plan TEXT DEFAULT '')");
    // The day is the whole row and also its key: a day is either present once or absent.
    add(table::kWorkoutLog, false, R"(
        day TEXT PRIMARY KEY)");
    // Unlike the habit log, this table keeps its own id and enforces one row per exercise and day
    // through UNIQUE. A second insert for the same pair fails unless the statement says how to
    // resolve the conflict.
    add(table::kExerciseLog, false, id + R"(
        exerciseId INTEGER NOT NULL
        day TEXT NOT NULL
        kg REAL)",
        "UNIQUE(exerciseId, day)");
    // reps, seconds and kg have neither a default nor NOT NULL, so a value that was not recorded
    // stays NULL and can be told apart from a real 0.
    add(table::kSetLog, false, id + R"(
        exerciseId INTEGER NOT NULL
        day TEXT NOT NULL
        idx INTEGER NOT NULL
        reps INTEGER
        seconds INTEGER
        kg REAL)");
    add(table::kProjectFiles, false, id + R"(
        projectId INTEGER NOT NULL
        name TEXT NOT NULL
        path TEXT NOT NULL
        addedAt TEXT)");
    add(table::kRecipes, false, id + R"(
        title TEXT NOT NULL
        category TEXT DEFAULT ''
        servings INTEGER DEFAULT 2
        minutes INTEGER DEFAULT 30
        ingredients TEXT DEFAULT '[]'
        steps TEXT DEFAULT ''
        imagePath TEXT DEFAULT ''
        favorite INTEGER DEFAULT 0)");
    add(table::kDebts, false, id + R"(
        name TEXT NOT NULL
        kind TEXT DEFAULT 'Other'
        original REAL DEFAULT 0
        remaining REAL DEFAULT 0
        rate REAL DEFAULT 0
        monthlyPayment REAL DEFAULT 0
        notes TEXT DEFAULT ''
        log TEXT DEFAULT '[]')");
    add(table::kJournal, false, id + R"(
        day TEXT NOT NULL
        mood INTEGER DEFAULT 0
        text TEXT DEFAULT ''
        photoPath TEXT DEFAULT ''
        createdAt TEXT)");
    add(table::kGoals, false, id + R"(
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
    add(table::kGoalMilestones, false, id + R"(
        goalId INTEGER NOT NULL
        title TEXT NOT NULL
        done INTEGER DEFAULT 0
        dueDate TEXT DEFAULT ''
        sortOrder INTEGER DEFAULT 0)");
    add(table::kFocusSessions, false, id + R"(
        startedAt TEXT
        minutes INTEGER DEFAULT 0
        projectId INTEGER
        todoId INTEGER
        label TEXT DEFAULT '')");
    add(table::kBooks, false, id + R"(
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
    add(table::kFinProfiles, false, id + R"(
        name TEXT NOT NULL
        colorValue INTEGER DEFAULT 4283344871
        sortOrder INTEGER DEFAULT 0)");
    add(table::kNetWorthSnapshots, false, id + R"(
        month TEXT NOT NULL
        liquid REAL DEFAULT 0
        inventory REAL DEFAULT 0
        houseEquity REAL DEFAULT 0
        debt REAL DEFAULT 0)");
    add(table::kInbox, false, id + R"(
        text TEXT NOT NULL
        createdAt TEXT
        filedAt TEXT
        filedTo TEXT)");
    // The owner is named by a type and an id together, since the same number can occur in several
    // tables. Upgrade step 40 writes 'project' with the project's id here.
    add(table::kAttachments, false, id + R"(
        entityType TEXT NOT NULL
        entityId INTEGER NOT NULL
        name TEXT NOT NULL
        path TEXT NOT NULL
        addedAt TEXT)");
    // NOT NULL with a default means a column left out of an insert gets the default, while an
    // explicit NULL is rejected.
    add(table::kTemplates, false, id + R"(
        name TEXT NOT NULL
        kind TEXT NOT NULL DEFAULT 'todos'
        body TEXT NOT NULL DEFAULT ''
        createdAt TEXT)");
    add(table::kMeetings, false, id + R"(
        title TEXT NOT NULL DEFAULT ''
        projectId INTEGER
        startedAt TEXT
        durationSec INTEGER DEFAULT 0
        audioPath TEXT DEFAULT ''
        transcript TEXT DEFAULT ''
        notes TEXT DEFAULT ''
        attendees TEXT DEFAULT ''
        createdAt TEXT)");
    add(table::kTags, false, id + R"(
        kind TEXT NOT NULL
        value TEXT NOT NULL
        label TEXT NOT NULL
        colorValue INTEGER DEFAULT 4288499421
        sortOrder INTEGER DEFAULT 0
        builtIn INTEGER DEFAULT 0)");
    add(table::kAiChats, false, id + R"(
        title TEXT NOT NULL DEFAULT ''
        provider TEXT DEFAULT ''
        model TEXT DEFAULT ''
        createdAt TEXT
        updatedAt TEXT)");
    // The reasoning column was added after the table, which is why the upgrade adds it separately
    // for files that already have the table.
    add(table::kAiMessages, false, id + R"(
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

} // namespace

const QList<TableDef> &tables()
{
    // Built on the first call and kept until the program ends, so references to the list and to
    // its entries, such as those table() returns, stay valid.
    static const QList<TableDef> t = buildTables();
    return t;
}

const TableDef &table(const QString &name)
{
    // Maps each name to its position in tables(), built once on first use. The list never changes
    // after that, so the positions stay right.
    static const QHash<QString, int> index = [] {
        QHash<QString, int> h;
        for (int i = 0; i < tables().size(); ++i)
            h.insert(tables().at(i).name, i);
        return h;
    }();
    // constFind tells a missing name from position 0. A plain value() lookup would return 0 for an
    // unknown name and silently give the caller the projects table.
    auto it = index.constFind(name);
    if (it == index.cend())
        throw SqlError(QStringLiteral("unknown table %1").arg(name));
    return tables().at(it.value());
}

QString createStatement(const TableDef &t, bool ifNotExists)
{
    // Columns come first and the table constraint last, as SQLite's grammar demands. For the habit
    // log the brackets hold "habitId INTEGER NOT NULL, day TEXT NOT NULL, PRIMARY KEY (habitId,
    // day)".
    QStringList parts;
    for (const ColumnDef &c : t.columns)
        parts << c.name + QLatin1Char(' ') + c.decl;
    if (!t.tableConstraint.isEmpty())
        parts << t.tableConstraint;
    // All three texts go into one arg() call, which replaces the markers in a single pass. With
    // chained calls, a percent sign followed by a digit inside a column default would be taken for
    // a marker.
    return QStringLiteral("CREATE TABLE %1%2 (%3)")
        .arg(ifNotExists ? QStringLiteral("IF NOT EXISTS ") : QString(), t.name, parts.join(QStringLiteral(", ")));
}

const QStringList &syncedTables()
{
    // Kept by hand, so a table added to buildTables() is not listed until it is named here as
    // well. The launchers, the settings, the AI chats and the AI messages are in tables() but not
    // in this list.
    static const QStringList t = {
        table::kSetLog,        table::kProjects,    table::kTodos,       table::kNotes,
        table::kBacklog,       table::kMedia,       table::kInventory,   table::kSubscriptions,
        table::kReminders,     table::kEvents,      table::kFinEntries,  table::kBuilds,
        table::kHabits,        table::kHabitLog,    table::kExercises,   table::kRoutineItems,
        table::kWorkoutLog,    table::kExerciseLog, table::kRecipes,     table::kProjectFiles,
        table::kDebts,         table::kJournal,     table::kGoals,       table::kGoalMilestones,
        table::kFocusSessions, table::kBooks,       table::kFinProfiles, table::kNetWorthSnapshots,
        table::kInbox,         table::kAttachments, table::kTemplates,   table::kMeetings,
        table::kTags,
    };
    return t;
}

QStringList allTableNames()
{
    QStringList out;
    for (const TableDef &t : tables())
        out << t.name;
    // These two have no definition in tables(), so they are appended by hand, and table() throws
    // if asked for either of them.
    out << table::kTombstones << table::kSyncGuard;
    return out;
}

// ---- creation ----

void create(Sql &db)
{
    for (const TableDef &t : tables()) {
        // The flag is inverted: plainCreate true means no IF NOT EXISTS.
        db.execScript(createStatement(t, !t.plainCreate));
        // The index script runs right after its own table is made, the same order that upgrade
        // steps 42 and 44 follow.
        if (t.name == table::kTags)
            db.execScript(kIxTags);
        else if (t.name == table::kAiMessages)
            db.execScript(kIxAiMessages);
    }
    // These run after the loop because they need the tables in place. _syncSchema comes before
    // _seedTags, as in upgrade step 44, where the tags table goes through _syncTable before it is
    // seeded. Index creation comes last here and in upgrade().
    _seedCatalog(db);
    _syncSchema(db);
    _seedTags(db);
    _v30(db);
    _ensureIndexes(db);
}

namespace detail {

// Ignores plainCreate and passes IF NOT EXISTS, so an upgrade step can meet a table that is
// already there. Such a table keeps its old columns, as this adds none. An unknown name throws
// from table().
void createTable(Sql &db, const QString &name) { db.execScript(createStatement(table(name), true)); }

void uniqueIndex(Sql &db, const QString &t)
{
    db.execScript(
        QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ux_%1_uid ON %1(uid)").arg(Sql::checkedIdentifier(t)));
}

void tryExec(Sql &db, const QString &sql)
{
    // Only SqlError is swallowed; any other exception still reaches the caller. The caller gets no
    // sign that the script failed, so this suits only statements whose failure may be ignored.
    try {
        db.execScript(sql);
    } catch (const SqlError &) {
    }
}

} // namespace detail

} // namespace vexo::schema

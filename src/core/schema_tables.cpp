// The tables of the current format and the creation hook of a new file.
#include "core/schema.h"
#include "core/schema_shared.h"

#include <QHash>

namespace vexo::schema {

using namespace detail;

namespace {

// One column a line: its name, then its declaration.
QList<ColumnDef> cols(const char *text)
{
    QList<ColumnDef> out;
    const QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString line : lines) {
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        const int sp = line.indexOf(QLatin1Char(' '));
        out.append({line.left(sp), line.mid(sp + 1)});
    }
    return out;
}

const char *kId = "id INTEGER PRIMARY KEY AUTOINCREMENT\n";

QList<TableDef> buildTables()
{
    QList<TableDef> t;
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
    add("routine_items", false, id + R"(
        day INTEGER DEFAULT 0
        exerciseId INTEGER NOT NULL
        sets INTEGER DEFAULT 3
        reps INTEGER DEFAULT 10
        plan TEXT DEFAULT '')");
    add("workout_log", false, R"(
        day TEXT PRIMARY KEY)");
    add("exercise_log", false, id + R"(
        exerciseId INTEGER NOT NULL
        day TEXT NOT NULL
        kg REAL)",
        "UNIQUE(exerciseId, day)");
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
    add("inbox", false, id + R"(
        text TEXT NOT NULL
        createdAt TEXT
        filedAt TEXT
        filedTo TEXT)");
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

} // namespace

const QList<TableDef> &tables()
{
    static const QList<TableDef> t = buildTables();
    return t;
}

const TableDef &table(const QString &name)
{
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
    out << QStringLiteral("tombstones") << QStringLiteral("sync_guard");
    return out;
}

// ---- creation ----

void create(Sql &db)
{
    for (const TableDef &t : tables()) {
        db.execScript(createStatement(t, !t.plainCreate));
        if (t.name == QLatin1String("tags"))
            db.execScript(kIxTags);
        else if (t.name == QLatin1String("ai_messages"))
            db.execScript(kIxAiMessages);
    }
    _seedCatalog(db);
    _syncSchema(db);
    _seedTags(db);
    _v30(db);
    _ensureIndexes(db);
}

namespace detail {

void createTable(Sql &db, const QString &name) { db.execScript(createStatement(table(name), true)); }

void uniqueIndex(Sql &db, const QString &t)
{
    db.execScript(
        QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ux_%1_uid ON %1(uid)").arg(Sql::checkedIdentifier(t)));
}

void tryExec(Sql &db, const QString &sql)
{
    try {
        db.execScript(sql);
    } catch (const SqlError &) {
    }
}

} // namespace detail

} // namespace vexo::schema

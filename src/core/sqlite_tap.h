// How a connection learns which tables a statement names: the authorizer it installs at open
// and the record a statement prepared during a recording keeps (core/table_recording.h).
// Shared by the connection (core/sqlite.cpp) and nothing else.
#pragma once

#include "core/sqlite.h"

#include <QHash>
#include <QPair>
#include <QSet>
#include <QStringList>
#include <memory>

struct sqlite3;

namespace vexo {

struct StatementTables {
    QStringList reads;
    QStringList writes;
};

struct Sql::Tap {
    Authorizer guard = nullptr;
    void *guardCtx = nullptr;
    bool internal = false; // the connection reads its own schema: neither recorded nor guarded
    // Set while a statement is prepared during a recording.
    QSet<QString> *reads = nullptr;
    QSet<QPair<QString, QString>> *innerReads = nullptr; // a view's or a trigger's, with its name
    // Set while any statement is prepared: the tables it writes, its triggers' writes included.
    QSet<QString> *writes = nullptr;
    // What the schema's names count as, kept for the written tables of statements prepared while
    // nothing records; read again after the connection changed its schema.
    QHash<QString, QString> counted;
    bool countedStale = true;
};

namespace sqlite_tap {

// What one statement, or one script, named while it was prepared.
struct Captured {
    QSet<QString> reads;
    QSet<QString> writes;
    QSet<QPair<QString, QString>> innerReads;

    // The written tables always; the reads only during a recording.
    void arm(Sql::Tap &tap, bool recording)
    {
        tap.writes = &writes;
        if (recording) {
            tap.reads = &reads;
            tap.innerReads = &innerReads;
        }
    }
    static void disarm(Sql::Tap &tap)
    {
        tap.reads = tap.writes = nullptr;
        tap.innerReads = nullptr;
    }
};

int tapAuthorize(void *ctx, int action, const char *a, const char *b, const char *dbName, const char *inner);

// What the names `captured` holds count as: views as their tables, shadow tables as their
// virtual table, and a trigger's reads not at all.
std::shared_ptr<const StatementTables> countedTables(sqlite3 *db, Sql::Tap &tap, const Captured &captured);

// What `captured`'s writes count as, from the connection's kept names; null when it writes none.
std::shared_ptr<const QStringList> countedWrites(sqlite3 *db, Sql::Tap &tap, const Captured &captured);

} // namespace sqlite_tap
} // namespace vexo

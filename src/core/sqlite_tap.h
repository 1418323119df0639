// How a connection learns which tables a statement names: the authorizer it installs at open
// and the record a statement prepared during a recording keeps (core/table_recording.h).
// Shared by the connection (core/sqlite.cpp) and nothing else.
#pragma once

#include "core/sqlite.h"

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
    QSet<QString> *writes = nullptr;
    QSet<QPair<QString, QString>> *innerReads = nullptr; // a view's or a trigger's, with its name
};

namespace sqlite_tap {

// What one statement, or one script, named while it was prepared.
struct Captured {
    QSet<QString> reads;
    QSet<QString> writes;
    QSet<QPair<QString, QString>> innerReads;

    void arm(Sql::Tap &tap)
    {
        tap.reads = &reads;
        tap.writes = &writes;
        tap.innerReads = &innerReads;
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

} // namespace sqlite_tap
} // namespace vexo

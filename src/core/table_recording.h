// Which tables the store's statements read and write, as SQLite itself names them: every
// connection (Sql) asks its authorizer, while a statement is prepared during a recording, which
// tables the statement reads (SQLITE_READ) and writes (SQLITE_INSERT, SQLITE_UPDATE,
// SQLITE_DELETE), keeps that list with the cached statement, and adds it to every recording on
// at each run of the statement. A cached statement prepared while nothing recorded is prepared
// again the first time it is taken during one. With no recording on, a run costs one flag test.
//
// A name counts as what a write op would name in its change notice, so that the tables a load
// records can be held against the tables its loader lists:
//  - a view counts as nothing by itself: SQLite asks for each table the view reads;
//  - a virtual table (FTS) counts as its external content table (content=...) when it has one,
//    else as itself; its shadow tables (<name>_data, _idx, _content, ...) count as it does;
//  - the engine's own tables (sqlite_*), temporary tables, CTEs and subqueries count as nothing;
//  - a trigger's reads are the write's that fires it, not the statement's reads: they count as
//    nothing (its writes count);
//  - a setting read through the registry's reads counts as "settings/<key>" (a family's reads as
//    "settings/<prefix>*"), not as the whole settings table.
//
// Every recording on sees every connection's statements, on every thread: a test records one
// load at a time on an otherwise idle store.
#pragma once

#include <QStringList>

namespace vexo {

class TableRecording {
public:
    TableRecording();
    ~TableRecording();
    TableRecording(const TableRecording &) = delete;
    TableRecording &operator=(const TableRecording &) = delete;

    // Sorted, each name once.
    QStringList reads() const;
    QStringList writes() const;

    // Whether any recording is on: the one test a statement's run makes.
    static bool on() noexcept;
    // Adds one statement run's tables to every recording on.
    static void note(const QStringList &reads, const QStringList &writes);

    struct Data; // a recording's names, filled under the recordings' lock

private:
    Data *m_data;
};

// While one lives on a thread, the statements that thread runs read the settings as the given
// change names: the registry's reads name the keys they read, so a loader that lists one
// setting's change meets a recorded read of that setting only.
class NamedSettingsRead {
public:
    // `changes()` answers the change names; it is called only while a recording is on.
    template <typename F>
    explicit NamedSettingsRead(F changes)
    {
        if (TableRecording::on())
            begin(changes());
    }
    ~NamedSettingsRead();
    NamedSettingsRead(const NamedSettingsRead &) = delete;
    NamedSettingsRead &operator=(const NamedSettingsRead &) = delete;

private:
    void begin(const QStringList &changes);
    bool m_on = false;
};

} // namespace vexo

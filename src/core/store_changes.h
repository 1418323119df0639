// Which tables a store write touched. A write names its tables when it advances the store's
// counters, so that a view reading none of them can stay as it is; a write that names none
// (AppDb::_bump) may have touched anything.
#pragma once

#include <QStringList>

namespace vexo {

class AppDb;

// Advances AppDb.changed (and dataChanged when `touch`) for a write to `tables`. The notice also
// names every table that SQLite saw the store's jobs write rows in since the last notice (their
// triggers' rows too), so a write cannot name fewer tables than it wrote; a hand name is needed
// only where it is finer than a table ("settings/<key>" for one setting, "habit_log/<id>" for
// one habit's days), and then stands for the table it refines. Empty `tables`: anything.
void bumpTables(AppDb &db, QStringList tables, bool touch = true);

// As bumpTables(db, tables, false), for rows that another device's data wrote (a merge):
// lastTablesMerged() answers true while its notice is delivered.
void bumpMergedTables(AppDb &db, QStringList tables);

// The tables of the write whose change notice is being delivered now; empty when that write
// named none. Only meaningful inside a slot of AppDb.changed on the thread that wrote.
const QStringList &lastTouchedTables();
// Whether that write brought another device's rows, so that a view whose own controls keep it
// current (the settings page) reads again only for what arrived from elsewhere. Same limits.
bool lastTablesMerged();

// Whether a write to `touched` (empty: unknown) can change what a reader of `read` sees;
// "settings" meets every "settings/<key>", and a read "settings/store_stats_*" every key that
// begins so.
bool touchesTables(const QStringList &touched, const QStringList &read);

} // namespace vexo

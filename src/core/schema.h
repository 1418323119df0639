// The file format of vexo_portal.db: the tables of the current version, the creation hook,
// the upgrade chain from every earlier version, the sync machinery and the built-in seeds.
// Everything here runs on the store's worker inside the open's exclusive transaction.
#pragma once

#include "core/sqlite.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace vexo::schema {

struct ColumnDef {
    QString name;
    QString decl; // type, constraint and default, as in CREATE TABLE
};

struct TableDef {
    QString name;
    bool plainCreate;         // created without IF NOT EXISTS
    QList<ColumnDef> columns; // without the sync columns
    QString tableConstraint;  // e.g. "PRIMARY KEY (habitId, day)"
};

// The 37 tables of the creation hook, in creation order.
const QList<TableDef> &tables();
const TableDef &table(const QString &name);
QString createStatement(const TableDef &t, bool ifNotExists);

// The 33 synced tables in their fixed order.
const QStringList &syncedTables();
// Every table of the current format (the 37 plus tombstones and sync_guard).
QStringList allTableNames();

void create(Sql &db);
void upgrade(Sql &db, int fromVersion);

// Sync machinery.
void _syncTable(Sql &db, const QString &table);
void _syncSchema(Sql &db);
void _v30(Sql &db);
// Brings back `tags` when a database lacks it; every error is ignored.
void _ensureTags(Sql &db);
// Indexes added without a version step (CREATE INDEX IF NOT EXISTS); every open runs it.
void _ensureIndexes(Sql &db);
// A meeting holds a transcript when its text is not blank (line feeds and tabs count as blank,
// not only spaces). A partial index keeps the meetings that match, so the list learns which have
// one without reading the transcripts; a query uses that index only with this exact text.
inline const QString kMeetingTranscribed =
    QStringLiteral("trim(COALESCE(transcript, ''), char(32, 9, 10, 11, 12, 13)) <> ''");

// Seeds.
struct CatalogExercise {
    QString name, muscles, asset, measure;
    int bodyweight;
};
const QList<CatalogExercise> &exerciseCatalog();
void _seedCatalog(Sql &db);
void _seedExercises(Sql &db);
void _seedCableExercises(Sql &db);
void _seedTags(Sql &db);

// The fixed stamp of rows that existed before sync was installed on their table.
inline constexpr const char *kPreSyncStamp = "2026-01-01T00:00:00.000";

} // namespace vexo::schema

// The SQL of folder backups, restore and moving the data folder: the consistent copy of the
// database and the check of a backup's file before it replaces the live one.
#pragma once

#include "core/sqlite.h"

#include <QString>
#include <optional>

namespace vexo::ops {

namespace detail {
// A consistent copy of the whole database into `path` (which must not exist yet) with VACUUM
// INTO, the path bound as a parameter. Run it inside a store job: it reads through a read-only
// connection of its own, which also works while the store refuses writes.
void vacuumInto(Sql &sql, const QString &path);

// data_rev, read in the same job as the copy so that the two agree; empty when absent.
QString dataRev(Sql &sql);
} // namespace detail

// Why the database file at `path` must not replace the live one, or nothing when it may. The
// file is opened read-only and as immutable, so exactly its own bytes are checked (a -wal
// beside it is neither read nor created): a file that is not a VeXo Portal database, one that
// fails PRAGMA integrity_check, or one whose user_version is above `newestVersion`.
std::optional<QString> backupFileProblem(const QString &path, int newestVersion);

// The texts of those refusals.
QString notADatabaseMessage();
QString damagedMessage();

} // namespace vexo::ops

// A restore replaces the database and overlays the backup's asset folders. Both are prepared
// apart first, in a staging folder inside the data folder: the backup's database and, per asset
// folder, the folder as it will be (today's files linked, the backup's copied over them). Once
// the staging is whole a mark is written, and from then on the restore is finished by swapping
// folders with renames and renaming the database into place, whoever gets there: the restore
// itself, or the next start after a crash. Without the mark the staging is thrown away, and the
// data folder is as it was.
#pragma once

#include <QString>

namespace vexo::restore_journal {

QString stagingDir(const QString &dataDir); // <data>/restore-staging
QString readyMark(const QString &dataDir);  // the staging's mark of wholeness
QString stagedDatabase(const QString &dataDir);

// Marks the staging whole (written under a passing name and renamed). Throws SqlError.
void markReady(const QString &dataDir);

// Moves each staged asset folder into place, the old one aside into the staging. Safe to run
// again after an interruption. Throws SqlError when a rename fails.
void swapAssets(const QString &dataDir);

// Removes the mark, then the staging with the old folders.
void discard(const QString &dataDir);

// Run before the database is opened: a marked staging is finished (folders swapped, database
// renamed into place), an unmarked one discarded. Answers whether a restore was finished.
bool settle(const QString &dataDir);

} // namespace vexo::restore_journal

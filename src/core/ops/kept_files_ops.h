// The files a delete leaves on disk for its Undo (RemovedRows::files), deleted once the Undo is
// too late.
#pragma once

#include <QStringList>
#include <qcoro/qcorotask.h>

namespace vexo {

class AppDb;

namespace ops {

// Deletes them off the calling thread: only copies that lie inside this data folder's files
// folder, links resolved; a path pointing elsewhere loses nothing.
QCoro::Task<> removeKeptFiles(AppDb &db, QStringList storedPaths);

} // namespace ops

} // namespace vexo

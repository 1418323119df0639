// The user's launchers (table launchers; they stay on the machine that made them).
#pragma once

#include "core/ops/removal_ops.h"
#include "core/records/launchers.h"

#include <QList>
#include <qcoro/qcorotask.h>

namespace vexo {

class AppDb;

namespace ops {
QCoro::Task<QList<Launcher>> launchers(AppDb &db);
// Inserts when the id is empty, otherwise updates; answers the row's id.
// With `loaded` (the record as its editor opened it) only what the edit changed is written.
QCoro::Task<qint64> saveLauncher(AppDb &db, Launcher launcher, std::optional<Launcher> loaded = std::nullopt);
QCoro::Task<RemovedRows> deleteLauncher(AppDb &db, qint64 id); // answered for the Undo
} // namespace ops

} // namespace vexo

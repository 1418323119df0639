// The user's launchers (table launchers; they stay on the machine that made them).
#pragma once

#include "core/records/launchers.h"

#include <QList>
#include <qcoro/qcorotask.h>

namespace vexo {

class LauncherOps {
public:
    QCoro::Task<QList<Launcher>> launchers();
    // Inserts when the id is empty and stores the new id in `launcher`; otherwise updates.
    // The caller awaits at once, so the reference outlives the save.
    QCoro::Task<> saveLauncher(Launcher &launcher);
    QCoro::Task<> deleteLauncher(qint64 id);
};

} // namespace vexo

// The user's launchers (table launchers; they stay on the machine that made them).
#pragma once

#include "core/records/launchers.h"

#include <QList>
#include <qcoro/qcorotask.h>

namespace vexo {

class LauncherOps {
public:
    QCoro::Task<QList<Launcher>> launchers();
    // Inserts when the id is empty, otherwise updates; answers the row's id.
    QCoro::Task<qint64> saveLauncher(Launcher launcher);
    QCoro::Task<> deleteLauncher(qint64 id);
};

} // namespace vexo

// The game backlog's cover batch writes its found paths here.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

namespace vexo {

class AppDb;

// A found cover's path written straight into the backlog row: advances no counter and stamps
// nothing, so a batch of covers reloads no view and is no data change.
QCoro::Task<> setBacklogCover(AppDb &db, qint64 id, QString path);

} // namespace vexo

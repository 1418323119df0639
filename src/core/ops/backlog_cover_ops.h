// The game backlog's cover writes: only the cover path of one row, by id.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

namespace vexo {

class AppDb;

namespace ops {

// A found cover's path written straight into the backlog row: advances no counter and stamps
// nothing, so a batch of covers reloads no view and is no data change.
QCoro::Task<> setBacklogCover(AppDb &db, qint64 id, QString path);
// A cover the user chose for one game: only its path, by id, as a data change of "backlog", so
// that an edit saved meanwhile stays and the shelf reloads.
QCoro::Task<> storeBacklogCover(AppDb &db, qint64 id, QString path);
// Both throw RecordGone when the game was deleted meanwhile: nothing is written then.

} // namespace ops
} // namespace vexo

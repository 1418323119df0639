// The game library's cover write: only the cover path of one launcher.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

namespace vexo {

class AppDb;

namespace ops {

// Sets one launcher's cover path by id, a data change of "launchers": a rename saved while the
// art was being fetched stays. A launcher deleted meanwhile throws RecordGone (nothing written).
QCoro::Task<> setLauncherImage(AppDb &db, qint64 id, QString path);

} // namespace ops
} // namespace vexo

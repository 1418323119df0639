// Awaiting a write with a busy flag set, for views that write outside the editor frame.
#pragma once

#include <QObject>
#include <QPointer>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vexo {

// Awaits an editor's write with its `busy` flag set, so that a second click does nothing
// meanwhile. A failed write clears the flag and is rethrown; a finished one clears it and gives
// true, or gives false when `owner` (the flag's owner) was closed and deleted while it ran.
// g++ 12 destroys some temporaries of a co_await operand twice (the QPointer made here among
// them), so store the task in a local before awaiting it.
QCoro::Task<bool> awaitWhileBusy(QPointer<QObject> owner, bool &busy, QCoro::Task<> write);
// The same for a record save: gives the saved row's id, or nothing when `owner` was deleted.
QCoro::Task<std::optional<qint64>> awaitWhileBusy(QPointer<QObject> owner, bool &busy, QCoro::Task<qint64> save);

} // namespace vexo

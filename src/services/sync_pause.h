// Sync waits after this device's data was taken back or replaced (a restore, a JSON import):
// the paired device's and the shared folder's newer rows and deletions would otherwise undo it
// at the next merge. While paused, automatic, live and folder sync do nothing and the server
// turns merges away (409); the pause ends when the user pushes a full copy to the other device,
// pulls one from it, or turns sync on again after being told what comes back.
//
// The mark is the device-local setting sync_paused ("restore" or "import"), so it outlives the
// restart that follows a restore and never travels with the data.
#pragma once

#include "services/service_status.h"

#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vexo::sync_pause {

enum class Reason { restore, import };
QString valueOf(Reason why); // "restore", "import"

// The stored reason, or none while sync runs. Also publishes it in state().
QCoro::Task<std::optional<QString>> reason();
QCoro::Task<bool> isPaused();
QCoro::Task<> pause(Reason why);
QCoro::Task<> resume();

// Pauses sync, then starts `work` and waits for it; when it fails the pause is taken back
// (unless it was there before) and the failure passed on.
QCoro::Task<int> pausedFor(Reason why, std::function<QCoro::Task<int>()> work);

// Marks a database file the store does not hold open (a restore's staged copy), so the pause
// arrives together with the restored data; this device's own settings (every key
// sync_keys::keptByEveryImport keeps, pairing codes kept in settings for want of a keyring
// among them) are carried over from the live database in place of the file's. Blocking; throws
// SqlError.
void markFile(const QString &dbFile, Reason why);

// The reason as last read or written ("" while sync runs), for the settings cards.
ServiceStatus &state();

} // namespace vexo::sync_pause

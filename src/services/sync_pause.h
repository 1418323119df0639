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

#include <QDateTime>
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

// The 409 body of a merge turned away while paused: "sync paused after a restore" or "… an
// import"; the reason read back from it ("" when the body names none: an older version's).
QString refusalBody(const QString &reason);
QString reasonOfRefusal(const QString &body);

// What this device knows of the paired device's pause. A merge it turned away (409), or its
// /info saying it is paused, is recorded here; while it is, live and automatic sync send it
// nothing (a whole database each time) until the user starts a sync, the other device answers
// otherwise, or kRecheckSecs have passed since it last said so, when one merge may try again.
class PeerPause {
public:
    static constexpr qint64 kRecheckSecs = 5 * 60;

    // The other device at `host` said at `at` that it is paused for `reason` ("" unknown).
    void record(const QString &host, const QString &reason, const QDateTime &at);
    // The other device answered otherwise, or the user started a sync: forget the pause.
    void clear();
    // Whether automatic and live sync leave `host` alone at `now`.
    bool holdsBack(const QString &host, const QDateTime &now) const;
    // "restore", "import", "unknown", or "" when the other device is not known to be paused.
    ServiceStatus state{QString()};

private:
    QString m_host;
    QDateTime m_at;
};

// What this device knows of a refusal between it and the paired device: the other device
// refused this pairing code (every try would count as a guess there), or this device refused
// the other's answer (impossible change times, over the cap, not a document; every try sends
// the whole database again). Live and automatic sync send that device nothing while it holds:
// a refused code until the user syncs by hand or pairs with another address or code; a refused
// answer until then, the other device answers otherwise, or kRecheckSecs have passed since,
// when one merge tries again.
class PeerRefusal {
public:
    static constexpr qint64 kRecheckSecs = PeerPause::kRecheckSecs;
    enum class Kind { code, answer };

    void record(const QString &host, const QString &code, Kind kind, const QString &line, const QDateTime &at);
    void clear();
    // The other device took the code: a refused code is forgotten, a refused answer is not.
    void codeTaken()
    {
        if (m_kind == Kind::code)
            clear();
    }
    bool holdsBack(const QString &host, const QString &code, const QDateTime &now) const;
    // The sentence for the device sync card; "" while nothing is refused.
    ServiceStatus state{QString()};

private:
    QString m_host;
    QString m_code;
    Kind m_kind = Kind::code;
    QDateTime m_at;
};

} // namespace vexo::sync_pause

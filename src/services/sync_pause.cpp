/*
 * Stores the reason of a sync pause in one settings row, mirrors it in a process-wide status, and
 * keeps two in-memory records of why a peer is to be left alone. Pausing and resuming write the
 * row first and the status after, so a write that throws leaves the status as it was. Work that
 * replaces this device's data runs through pausedFor(), which pauses, starts the work and undoes
 * the pause on failure. The peer records end with the process; the pause outlives it.
 */
#include "services/sync_pause.h"

#include "core/app_db.h"
#include "core/ops/sync_ops.h"
#include "core/settings/setting_store.h"
#include "core/settings/sync_settings.h"
#include "services/sync_keys.h"

namespace vexo::sync_pause {

QString valueOf(Reason why) { return why == Reason::restore ? QStringLiteral("restore") : QStringLiteral("import"); }

ServiceStatus &state()
{
    // Empty until the row is first read or written, so a pause stored by an earlier run shows here
    // only after reason() has been awaited.
    static ServiceStatus s{QString()};
    return s;
}

QCoro::Task<std::optional<QString>> reason()
{
    auto reading = settings::get(sync_settings::kPaused);
    const QString stored = co_await reading;
    state().set(stored);
    co_return stored.isEmpty() ? std::nullopt : std::optional<QString>(stored);
}

QCoro::Task<bool> isPaused()
{
    auto reading = reason();
    co_return (co_await reading).has_value();
}

QCoro::Task<> pause(Reason why)
{
    auto writing = settings::set(sync_settings::kPaused, valueOf(why));
    co_await writing;
    state().set(valueOf(why));
}

QCoro::Task<> resume()
{
    auto dropping = settings::erase(sync_settings::kPaused);
    co_await dropping;
    state().set(QString());
}

QCoro::Task<int> pausedFor(Reason why, std::function<QCoro::Task<int>()> work)
{
    auto reading = reason();
    const std::optional<QString> before = co_await reading;
    auto pausing = pause(why);
    co_await pausing;
    // A catch block cannot contain co_await, so the failure is carried out of it and the undoing
    // happens below. Say the row held "restore" and `why` is import: it reads "import" during the
    // work, stays so after success, and goes back to "restore" after a failure.
    std::exception_ptr failure;
    int result = 0;
    try {
        auto working = work(); // a task runs from its call on: only now, once paused
        result = co_await working;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return result;
    try {
        if (before) {
            auto putting = settings::set(sync_settings::kPaused, *before);
            co_await putting;
            state().set(*before);
        } else {
            auto resuming = resume();
            co_await resuming;
        }
    } catch (...) {
        // still paused: the safe side
    }
    std::rethrow_exception(failure);
}

void markFile(const QString &dbFile, Reason why)
{
    // This device's own settings (its ids, sync host, pairing codes kept for want of a keyring,
    // backup folder, every device-local key) are not data: whoever made the copy, they stay as
    // they are, and the copy's own are dropped, as every import does.
    const ops::KeyFilter own(&sync_keys::keptByEveryImport);
    QList<std::pair<QString, QString>> rows = ops::readSettingsFromFile(AppDb::instance().dbPath(), own);
    rows.append({sync_settings::kPaused.name(), valueOf(why)});
    ops::writeSettingsToFile(dbFile, rows, own);
}

QString refusalBody(const QString &reason)
{
    return reason == valueOf(Reason::import) ? QStringLiteral("sync paused after an import")
                                             : QStringLiteral("sync paused after a restore");
}

QString reasonOfRefusal(const QString &body)
{
    if (body.contains(QLatin1String("import")))
        return valueOf(Reason::import);
    if (body.contains(QLatin1String("restore")))
        return valueOf(Reason::restore);
    return {};
}

void PeerPause::record(const QString &host, const QString &reason, const QDateTime &at)
{
    m_host = host;
    m_at = at;
    // An empty state means not paused, so a pause without a known reason needs a word of its own.
    state.set(reason.isEmpty() ? QStringLiteral("unknown") : reason);
}

void PeerPause::clear()
{
    m_host.clear();
    m_at = QDateTime();
    state.set(QString());
}

bool PeerPause::holdsBack(const QString &host, const QDateTime &now) const
{
    // With 300 seconds, a pause heard of at 12:00:00 still holds at 12:04:59 and no longer at
    // 12:05:00.
    return !m_host.isEmpty() && host == m_host && m_at.secsTo(now) < kRecheckSecs;
}

void PeerRefusal::record(const QString &host, const QString &code, Kind kind, const QString &line, const QDateTime &at)
{
    m_host = host;
    m_code = code;
    m_kind = kind;
    m_at = at;
    state.set(line);
}

void PeerRefusal::clear()
{
    m_host.clear();
    m_code.clear();
    m_at = QDateTime();
    state.set(QString());
}

bool PeerRefusal::holdsBack(const QString &host, const QString &code, const QDateTime &now) const
{
    if (m_host.isEmpty() || host != m_host || code != m_code)
        return false;
    // A refused code has no time limit: it holds until the host or code differs or clear() runs.
    return m_kind == Kind::code || m_at.secsTo(now) < kRecheckSecs;
}

} // namespace vexo::sync_pause

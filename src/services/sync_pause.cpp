#include "services/sync_pause.h"

#include "core/app_db.h"
#include "core/ops/sync_ops.h"
#include "core/settings/sync_settings.h"
#include "services/sync_keys.h"

namespace vexo::sync_pause {

namespace {

QString key() { return QLatin1String(sync_settings::kPaused); }

} // namespace

QString valueOf(Reason why) { return why == Reason::restore ? QStringLiteral("restore") : QStringLiteral("import"); }

ServiceStatus &state()
{
    static ServiceStatus s{QString()};
    return s;
}

QCoro::Task<std::optional<QString>> reason()
{
    auto reading = AppDb::instance().getSetting(key());
    std::optional<QString> stored = co_await reading;
    if (stored && stored->isEmpty())
        stored.reset();
    state().set(stored.value_or(QString()));
    co_return stored;
}

QCoro::Task<bool> isPaused()
{
    auto reading = reason();
    co_return (co_await reading).has_value();
}

QCoro::Task<> pause(Reason why)
{
    auto writing = AppDb::instance().setSetting(key(), valueOf(why));
    co_await writing;
    state().set(valueOf(why));
}

QCoro::Task<> resume()
{
    auto dropping = AppDb::instance().deleteSetting(key());
    co_await dropping;
    state().set(QString());
}

QCoro::Task<int> pausedFor(Reason why, std::function<QCoro::Task<int>()> work)
{
    auto reading = reason();
    const std::optional<QString> before = co_await reading;
    auto pausing = pause(why);
    co_await pausing;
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
            auto putting = AppDb::instance().setSetting(key(), *before);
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
    // Pairing codes kept in settings for want of a keyring are this device's, not data: like the
    // keyring's, they stay as they are through the restore.
    QList<std::pair<QString, QString>> rows = ops::readSettingsFromFile(
        AppDb::instance().dbPath(), [](const QString &k) { return sync_keys::isSecretKey(k); });
    rows.append({key(), valueOf(why)});
    ops::writeSettingsToFile(dbFile, rows);
}

} // namespace vexo::sync_pause

// The automatic and live sync of the sync service: when to merge with the paired device, and the
// poll that notices the other device's changes.
#include "services/sync_service.h"

#include "core/app_db.h"
#include "core/clock.h"
#include "core/settings/setting_store.h"
#include "core/settings/sync_settings.h"
#include "services/credential_store.h"
#include "services/error_log.h"
#include "services/sync_keys.h"
#include "services/sync_pause.h"
#include "services/sync_service_shared.h"
#include "services/timer_source.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace vexo {

using namespace sync_service_detail;

// ---------------------------------------------------------------- automatic and live sync

QCoro::Task<std::optional<SyncService::Pairing>> SyncService::pairing(bool live)
{
    auto asking = sync_pause::isPaused();
    if (co_await asking)
        co_return std::nullopt;
    auto switchReading = settings::get(live ? sync_settings::kLive : sync_settings::kAuto);
    if (!co_await switchReading)
        co_return std::nullopt;
    auto hostReading = settings::get(sync_settings::kHost);
    const QString host = (co_await hostReading).trimmed();
    if (host.isEmpty())
        co_return std::nullopt;
    auto codeReading = clientCode();
    const QString code = co_await codeReading;
    if (code.isEmpty())
        co_return std::nullopt;
    co_return Pairing{host, code};
}

QCoro::Task<std::optional<QString>> SyncService::autoSyncIfEnabled()
{
    try {
        auto asking = pairing(false);
        const std::optional<Pairing> paired = co_await asking;
        if (!paired)
            co_return std::nullopt;
        const QDateTime now = Clock::current();
        if (m_lastAutoSync.secsTo(now) <= kAutoAfterSecs || m_peerPause.holdsBack(paired->host, now) ||
            m_peerRefusal.holdsBack(paired->host, paired->code, now))
            co_return std::nullopt;
        m_lastAutoSync = now;
        auto merging = merge(paired->host, paired->code, true);
        co_return co_await merging;
    } catch (const std::exception &e) {
        qCDebug(lcSync) << "[sync] automatic merge failed:" << e.what();
        co_return std::nullopt;
    }
}

void SyncService::startLive()
{
    if (m_liveStarted)
        return;
    m_liveStarted = true;
    m_mutations =
        connect(&AppDb::instance().dataChanged, &ObservableInt::valueChanged, this, [this] { _onLocalMutation(); });
    m_pollTimer = TimerSource::instance().make([this] { runLogged(_pollRemote()); }, true);
    m_pollTimer->start(kPollEvery);
}

void SyncService::_onLocalMutation()
{
    if (!m_debounceTimer)
        m_debounceTimer = TimerSource::instance().make([this] { runLogged(_liveMerge()); }, false);
    m_debounceTimer->start(kDebounce); // restarting forgets the pending expiry
}

QCoro::Task<> SyncService::_pollRemote()
{
    if (m_clientBusy || m_serverBusy || m_polling)
        co_return;
    FlagScope polling(m_polling);
    CountScope job(m_liveJobs);
    try {
        auto asking = pairing(true);
        const std::optional<Pairing> paired = co_await asking;
        if (!paired || m_peerRefusal.holdsBack(paired->host, paired->code, Clock::current()))
            co_return;
        SyncClient peer = client(paired->host, paired->code);
        auto infoAsking = peer.request("GET", QLatin1String(kInfo), kPollInfoTimeout);
        SyncReply reply;
        try {
            reply = co_await infoAsking;
        } catch (const SyncError &e) {
            if (!e.refusedAnswer())
                throw;
            answerRefused(paired->host, paired->code, QString::fromUtf8(e.what()));
            co_return;
        }
        // Asking on would count as a guess there at every poll.
        if (reply.status == 403)
            codeRefused(paired->host, paired->code);
        if (reply.status != 200)
            co_return;
        m_peerRefusal.codeTaken();
        const QJsonObject info = QJsonDocument::fromJson(utf8Of(reply)).object();
        // An older version says nothing of a pause; this one says it in every answer.
        const QJsonValue paused = info.value(QStringLiteral("paused"));
        if (paused.isString()) {
            m_peerPause.record(paired->host, paused.toString(), Clock::current());
            co_return;
        }
        if (paused.isNull())
            m_peerPause.clear();
        const QJsonValue rev = info.value(QStringLiteral("rev"));
        if (!rev.isString())
            co_return;
        auto revReading = settings::get(sync_keys::kDataRev);
        const QString localRev = co_await revReading;
        const QString peerRev = rev.toString();
        if (peerRev == localRev)
            co_return;
        // Nothing moved on either side since the last merge: merging again would change nothing.
        if (m_lastMerged && m_lastMerged->host == paired->host && m_lastMerged->peerRev == peerRev &&
            m_lastMerged->localRev == localRev)
            co_return;
        auto merging = _liveMerge(peerRev);
        co_await merging;
    } catch (const std::exception &e) {
        qCDebug(lcSync) << "[sync] poll failed:" << e.what();
    }
}

QCoro::Task<> SyncService::_liveMerge(std::optional<QString> peerRev)
{
    CountScope job(m_liveJobs);
    try {
        if (m_clientBusy || m_serverBusy)
            co_return;
        auto asking = pairing(true);
        const std::optional<Pairing> paired = co_await asking;
        if (!paired || m_clientBusy || m_serverBusy)
            co_return;
        const QDateTime now = Clock::current();
        if (m_peerPause.holdsBack(paired->host, now) || m_peerRefusal.holdsBack(paired->host, paired->code, now))
            co_return;
        const bool snapshot = m_lastLiveSnapshot.secsTo(now) > kLiveSnapshotAfterSecs;
        if (snapshot)
            m_lastLiveSnapshot = now;
        auto merging = mergeWith(paired->host, paired->code, snapshot, std::move(peerRev));
        co_await merging;
    } catch (const std::exception &e) {
        qCDebug(lcSync) << "[sync] live merge failed:" << e.what();
    }
}

} // namespace vexo

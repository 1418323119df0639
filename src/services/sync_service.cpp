/*
 * Runs both ends of device sync: an HTTP server on the local network that answers a peer, and a
 * client that merges with, pushes to or pulls from the peer's server. On the server, gate() checks
 * the pairing code in a request's head and handle() then picks the work by method and path. On the
 * client, a merge settles time stamps, exports the database to a temporary file, posts it, merges
 * the answer and last exchanges asset files. One busy flag for each side keeps merges from
 * overlapping. Refusals and pauses of the peer are recorded per host, so that automatic sync can
 * leave it alone. File scans and asset reads run on pool threads with copied values, while the
 * members are used by the coroutines themselves.
 */
#include "services/sync_service.h"

#include "core/app_db.h"
#include "core/clock.h"
#include "core/iso_time.h"
#include "core/next_signal.h"
#include "core/ops/sync_ops.h"
#include "core/settings/setting_store.h"
#include "core/settings/sync_settings.h"
#include "services/backup.h"
#include "services/credential_store.h"
#include "services/error_log.h"
#include "services/http_fetch.h"
#include "services/sync_assets.h"
#include "services/sync_keys.h"
#include "services/sync_merge.h"
#include "services/sync_pause.h"
#include "services/sync_service_shared.h"

#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryFile>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>
#include <vector>

// The category starts at warning level, so the qCDebug lines below print nothing until "vexo.sync"
// debug output is switched on.
Q_LOGGING_CATEGORY(lcSync, "vexo.sync", QtWarningMsg)

namespace vexo {

using namespace sync_service_detail;

namespace {

// The plural path answers the list of asset files; the singular one carries a single file, named
// by the query item "p", in either direction.
constexpr char kAssets[] = "/assets";
constexpr char kAsset[] = "/asset";

// A valid date, not a null QDateTime: secsTo() from an invalid time gives 0, which would look like
// "just now" instead of long ago.
QDateTime farPast() { return QDateTime(QDate(2000, 1, 1), QTime(0, 0)); }

QString whatOf(const std::exception &e) { return QString::fromUtf8(e.what()); }

// The other device's reason for refusing a document: one line, cut to a length a message holds.
QString refusalOf(const SyncReply &reply)
{
    // simplified() turns line breaks and runs of spaces into single spaces before the length is
    // measured. A reason of 500 characters then becomes 300 and the ellipsis.
    QString why = reply.text().simplified();
    if (why.size() > 300)
        why = why.left(300) + QStringLiteral("\u2026");
    return why.isEmpty() ? QStringLiteral("no reason given.") : why;
}

// One file of a download batch: true when it was written. It goes to a temporary file beside
// its place in the asset folder as it arrives (never whole in memory), renamed when complete.
QCoro::Task<bool> downloadOne(SyncClient peer, AssetEntry entry, QString dataDir)
{
    // The parameters are taken by value because the coroutine goes on after its caller has moved
    // to the next file of the batch; references to the caller's loop values would not last.
    const QString path = entry.path;
    // Each std::exception ends in this function as false, so one failed file costs only itself and
    // the batch can be awaited to its end.
    try {
        const QString file = sync_assets::assetFile(dataDir, path);
        // The request writes through a bare pointer to this object, so it has to live until the
        // answer is complete. When a check below throws, it is destroyed without a commit, which
        // discards the partial data and leaves a file already in place untouched.
        std::unique_ptr<QSaveFile> out = sync_assets::startReceiving(file);
        // No more than the file the other device listed: a peer that streams on is cut off there.
        auto fetching = peer.request("GET", QLatin1String(kAsset), SyncService::kAssetTimeout, {}, path, std::nullopt,
                                     out.get(), entry.size);
        const SyncReply got = co_await fetching;
        if (got.status != 200)
            throw std::runtime_error(QStringLiteral("HTTP %1").arg(got.status).toStdString());
        // An answer without a length ends when the connection does: fewer bytes than listed is a
        // file cut off, not a smaller one (a file changed there since is fetched at the next sync).
        if (out->pos() != entry.size)
            throw std::runtime_error(
                QStringLiteral("%1 of %2 bytes arrived").arg(out->pos()).arg(entry.size).toStdString());
        // Checked again as it is kept: the file here may have changed since the lists were read.
        QFuture<bool> keeping =
            QtConcurrent::run([saving = std::shared_ptr<QSaveFile>(std::move(out)), modifiedMs = entry.modifiedMs] {
                // Runs on a pool thread. The lambda shares ownership of the file object, so it
                // stays alive until this call returns even if the coroutine is gone by then.
                return sync_assets::finishReceiving(*saving, modifiedMs);
            });
        co_return co_await keeping;
    } catch (const std::exception &e) {
        qCDebug(lcSync) << "[sync] download failed" << path << ":" << e.what();
        co_return false;
    }
}

// Keeps a pairing code in the credential store or, where no system keyring answers, in this
// device's settings row of the same name: a secret that no export, snapshot, exchange file or
// payload carries (sync_keys::isSecretKey) and no import or merge replaces, and that loadSecret
// reads while no keyring answers. Answers whether it went into the data folder.
QCoro::Task<bool> keepCode(settings::Setting<QString> key, QString code, Ask ask)
{
    // co_await is not allowed in a catch block, so the missing keyring is noted in a flag and the
    // settings row is written afterwards. Only CredentialStoreUnavailable leads to that fallback;
    // other failures of saveSecret pass to the caller and nothing goes into the data folder.
    bool noKeyring = false;
    try {
        auto saving = saveSecret(key, code, ask);
        co_await saving;
    } catch (const CredentialStoreUnavailable &) {
        noKeyring = true;
    }
    if (noKeyring) {
        auto writing = settings::set(key, code);
        co_await writing;
    } else if (code.isEmpty()) {
        auto dropping = settings::erase(key); // forgotten: no copy stays in the data folder
        co_await dropping;
    }
    co_return noKeyring;
}

QString pausedMessage()
{
    return QStringLiteral("Sync is paused since this device's data was restored or imported \u2014 push a full copy "
                          "to the other device, or turn sync on again.");
}

} // namespace

SyncService &SyncService::instance()
{
    // Never destroyed: its server and network manager must not outlive the application object
    // in a static destructor.
    static SyncService *s = new SyncService;
    return *s;
}

SyncService::SyncService() { reset(); }

SyncService::~SyncService() = default;

void SyncService::reset()
{
    // The server goes first, so that no request is handled while the fields return to their
    // defaults. The constructor comes through here too, when there is no server yet. The network
    // manager is kept, since it holds no pairing state of its own.
    stop();
    m_paired.clear();
    m_refusalTimer.reset();
    codeRefusal.set(QString());
    m_bind = QHostAddress(QHostAddress::AnyIPv4);
    m_port = kSyncPort;
    m_code.clear();
    m_clientBusy = false;
    m_serverBusy = false;
    m_lastAutoSync = farPast();
    m_lastLiveSnapshot = farPast();
    m_liveStarted = false;
    m_polling = false;
    m_liveJobs = 0;
    m_pollTimer.reset();
    m_debounceTimer.reset();
    QObject::disconnect(m_mutations);
    m_lastMerged.reset();
    m_peerPause.clear();
    m_peerRefusal.clear();
}

// A server already listening stays where it is until the next start(). The port also applies to
// outgoing requests, because client() addresses the peer on m_port, so both devices are expected
// to use the same one.
void SyncService::setEndpoint(const QHostAddress &address, quint16 port)
{
    m_bind = address;
    m_port = port;
}

QNetworkAccessManager &SyncService::network()
{
    if (!m_network) {
        m_network = newAppNetwork();
        // The other device is on this network: a proxy would only see the pairing code.
        m_network->setProxy(QNetworkProxy::NoProxy);
    }
    return *m_network;
}

SyncClient SyncService::client(const QString &host, const QString &code)
{
    return SyncClient(network(), host.trimmed(), code.trimmed(), m_port);
}

// ---------------------------------------------------------------- this device

QCoro::Task<QString> SyncService::pairingCode(Ask ask)
{
    // Answered without awaiting anything: this path neither starts a read of the stored code nor
    // waits for one under way.
    if (ask == Ask::known)
        co_return knownPairingCode();
    // One caller loads the code while the others wait here for codeReady. Without this, two
    // callers on a first run could both find nothing stored and make two different codes, the
    // later one replacing the code already shown. It is a loop because another load may have begun
    // by the time a waiter runs again.
    while (m_codeLoading) {
        NextSignal ready(this, &SyncService::codeReady);
        co_await std::move(ready);
    }
    // co_return of a member would move from it (QCoro takes a non-const lvalue as movable).
    if (!m_code.isEmpty())
        co_return QString(m_code);
    // No co_await lies between the test of this flag and setting it, so a second coroutine cannot
    // get in between.
    m_codeLoading = true;
    QString code;
    // A failed read is logged and leaves the code empty, which takes the same path as no stored
    // code. Neither this failure nor a failed save below may leave the function: m_codeLoading
    // would stay true and the callers waiting for codeReady would never go on.
    try {
        auto loading = loadSecret(sync_settings::kCode, ask);
        code = (co_await loading).trimmed();
    } catch (const std::exception &e) {
        ErrorLog::instance().write(QStringLiteral("sync"), QStringLiteral("pairing code not read: ") + whatOf(e));
    }
    if (code.isEmpty()) {
        code = sync_pairing::newCode();
        try {
            // The read just asked: a refusal there is not asked again in the same action.
            auto saving = keepCode(sync_settings::kCode, code, Ask::background);
            co_await saving;
        } catch (const std::exception &e) {
            ErrorLog::instance().write(QStringLiteral("sync"),
                                       QStringLiteral("pairing code kept for this session only: ") + whatOf(e));
        }
    }
    // The code is in place and the flag is down before the signal, so a waiter woken by it finds
    // both as it needs them.
    m_code = code;
    m_codeLoading = false;
    Q_EMIT codeReady();
    co_return code;
}

QString SyncService::localIp() { return sync_pairing::localIp(); }

QCoro::Task<QString> SyncService::qrPayload()
{
    auto reading = pairingCode();
    const QString code = co_await reading;
    co_return sync_pairing::qrPayload(localIp(), kSyncPort, code);
}

QCoro::Task<> SyncService::start()
{
    if (m_server || m_starting)
        co_return;
    QString code;
    {
        // The flag covers just the wait for the code, during which m_server is still empty and a
        // second start() would otherwise go ahead. From the end of this block to the assignment of
        // m_server nothing suspends, so no flag is needed there.
        FlagScope starting(m_starting);
        auto reading = pairingCode();
        code = co_await reading;
    }
    if (m_server)
        co_return;
    // Held in a local until it listens, so a set m_server means a listening server. If listen()
    // fails, the object is dropped, the status keeps the reason, and start() can be called again.
    auto server = std::make_unique<LanHttpServer>([this](const HttpRequest &head) { return gate(head); },
                                                  [this](HttpRequest request) { return handle(std::move(request)); });
    if (!server->listen(m_bind, m_port)) {
        if (server->serverError() == QAbstractSocket::AddressInUseError)
            status.set(QStringLiteral("failed: port %1 is already in use \u2014 is another copy of VeXo Portal "
                                      "still running?")
                           .arg(m_port));
        else
            status.set(QStringLiteral("failed: ") + server->errorString());
        co_return;
    }
    // gate() compares the raw header bytes with this copy, so it needs no conversion and no
    // waiting for each request. The copy is taken once per start.
    m_serverCode = code.toUtf8();
    m_server = std::move(server);
    status.set(QStringLiteral("running at %1:%2").arg(localIp()).arg(m_port));
}

void SyncService::stop()
{
    // Closing comes before m_serverCode is emptied below, so gate() does not compare a request
    // with an empty code. Calling this with no server running is allowed and just resets the waits
    // and the status.
    if (m_server) {
        m_server->close();
        m_server.reset();
    }
    // The user turning the server off and on lets every device try again.
    clearCodeWaits();
    m_serverCode.clear();
    status.set(QStringLiteral("off"));
}

// Overwrites a single row, so it tells of the latest exchange only. The callers stamp after their
// work has succeeded; a refused or failed exchange leaves the previous stamp.
QCoro::Task<> SyncService::_stamp(QString what)
{
    auto writing = settings::set(sync_settings::kLast, nowIso() + QLatin1Char('|') + what);
    co_await writing;
}

// ---------------------------------------------------------------- the server

std::optional<HttpResponse> SyncService::gate(const HttpRequest &head)
{
    const QDateTime now = Clock::current();
    // A device that presented the right code before is checked at its own pace (its address's
    // limit) while the server-wide wait holds back everyone else.
    const bool paired = m_paired.contains(head.peer);
    // This comes before the code is looked at, so a right code is refused too while a wait runs.
    // Requests turned away here are not counted, so repeating them does not lengthen the wait.
    if ((!paired && m_backoff.refusing(now)) || m_limiter.blocked(head.peer, now))
        return HttpResponse::empty(403);
    const bool hasCode = head.headers.contains("x-sync-code");
    if (!hasCode || !sync_pairing::sameCode(head.header("x-sync-code"), m_serverCode)) {
        // Counts against the address whether a code was sent or not. The tenth failure in a row
        // blocks that address for 60 seconds, and so does each later one.
        m_limiter.failed(head.peer, now);
        // From its next request on, the address is subject to the server-wide wait again.
        m_paired.remove(head.peer);
        // A request without a code guesses nothing (a browser, a scanner of the network): only
        // its address counts it, so it cannot make the paired device wait.
        if (hasCode && m_backoff.failed(now))
            refuseCodes(now, head.peer);
        return HttpResponse::empty(403);
    }
    // Clears the count of this address alone; the server-wide count in m_backoff stays as it is.
    m_limiter.succeeded(head.peer);
    m_paired.add(head.peer, now);
    return std::nullopt;
}

void SyncService::clearCodeWaits()
{
    // m_paired is left alone, since those addresses do not depend on the server-wide wait. The
    // timer is stopped because blanking the message, done directly here, is its only task.
    m_limiter.clear();
    m_backoff.clear();
    if (m_refusalTimer)
        m_refusalTimer->stop();
    codeRefusal.set(QString());
}

void SyncService::refuseCodes(const QDateTime &now, const QHostAddress &from)
{
    const QDateTime until = m_backoff.until();
    codeRefusal.set(codeRefusalLine(until, FailureLimiter::keyOf(from)));
    if (!m_refusalTimer)
        m_refusalTimer = TimerSource::instance().make([this] { codeRefusal.set(QString()); }, false);
    // The timer only takes the message away; whether codes are refused is decided by m_backoff. A
    // further wrong code restarts the same timer, so an earlier end time cannot blank the newer
    // message. The lower bound of 1 keeps the interval positive when `until` is not later than
    // `now`.
    m_refusalTimer->start(std::chrono::milliseconds(std::max<qint64>(1, now.msecsTo(until))));
}

QString SyncService::codeRefusalLine(const QDateTime &until, const QString &from)
{
    // Both texts go into one arg() call, which fills the places in a single pass. With chained
    // calls, a "%2" inside the first text, as in an IPv6 address with a scope such as fe80::1%2,
    // would be taken for a place to fill.
    return QStringLiteral("Wrong pairing codes were tried, the last from %1: devices that have not synced with this "
                          "one yet are refused until %2. A device already paired keeps syncing; showing the pairing "
                          "code again lets a new device in at once.")
        .arg(from, until.toString(QStringLiteral("HH:mm:ss")));
}

QCoro::Task<HttpResponse> SyncService::handle(HttpRequest request)
{
    const QByteArray method = request.method;
    const QString path = request.path;
    const bool get = method == "GET";
    const bool post = method == "POST";
    if (get && path == QLatin1String("/pull")) {
        auto settling = SyncMerge::settleStamps(); // times of ours the other side would refuse
        co_await settling;
        auto exporting = BackupService::exportString();
        QByteArray text = co_await exporting;
        auto stamping = _stamp(QStringLiteral("served a pull"));
        co_await stamping;
        co_return HttpResponse::json(std::move(text));
    }
    if (post && path == QLatin1String("/push")) {
        int rows = 0;
        // A pause is not tested here: a full copy is one of the ways out of it, and only /merge is
        // turned away. A document that is refused answers 400 with the reason, which the sender
        // shows to its user; the row count of the 200 answer goes into the sender's message as
        // well.
        try {
            auto importing = BackupService::importSynced(std::move(request.body));
            rows = co_await importing;
        } catch (const ops::DocumentError &e) {
            co_return HttpResponse::text(400, QString::fromUtf8(e.what()));
        }
        auto stamping = _stamp(QStringLiteral("received a push"));
        co_await stamping;
        co_return HttpResponse::text(200, QString::number(rows));
    }
    if (post && path == QLatin1String("/merge")) {
        auto merging = handleMerge(std::move(request));
        co_return co_await merging;
    }
    if (get && path == QLatin1String(kInfo)) {
        // find() tells a revision never written, sent as JSON null, from one that is there.
        // _remoteRev() on the other side accepts only a string, so null counts as no known
        // revision.
        auto reading = settings::find(sync_keys::kDataRev);
        const std::optional<QString> rev = co_await reading;
        auto asking = sync_pause::reason();
        const std::optional<QString> paused = co_await asking;
        const QJsonObject info{{QStringLiteral("rev"), rev ? QJsonValue(*rev) : QJsonValue(QJsonValue::Null)},
                               {QStringLiteral("paused"), paused ? QJsonValue(*paused) : QJsonValue(QJsonValue::Null)}};
        co_return HttpResponse::json(QJsonDocument(info).toJson(QJsonDocument::Compact));
    }
    if (get && path == QLatin1String(kAssets)) {
        const QString data = AppDb::dataDir();
        // Scanning the asset folder and building the JSON happen on a pool thread, which keeps the
        // event loop free for other requests.
        QFuture<QByteArray> listing = QtConcurrent::run([data] {
            return QJsonDocument(sync_assets::toJson(sync_assets::localAssets(data))).toJson(QJsonDocument::Compact);
        });
        co_return HttpResponse::json(co_await listing);
    }
    if ((get || post) && path == QLatin1String(kAsset)) {
        auto serving = handleAsset(std::move(request));
        co_return co_await serving;
    }
    // A known path with the wrong method, such as GET /push, ends here too. The status matters to
    // the client: mergeInner() reads a 404 to /merge as a device without that path and falls back
    // to a push or pull.
    co_return HttpResponse::empty(404);
}

QCoro::Task<HttpResponse> SyncService::handleMerge(HttpRequest request)
{
    if (m_serverBusy)
        co_return HttpResponse::text(429, QStringLiteral("sync already in progress"));
    // Held until the answer has been exported and stamped, not just during the merge, so that
    // another device's merge cannot change the data in between.
    FlagScope busy(m_serverBusy);
    // This device's data was restored or imported: merging the other side's newer rows and
    // deletions now would undo that.
    auto asking = sync_pause::reason();
    if (const std::optional<QString> paused = co_await asking)
        co_return HttpResponse::text(409, sync_pause::refusalBody(*paused));
    try {
        // A way back: the data as it was before the other device's document changed it.
        auto merging = SyncMerge::mergeText(std::move(request.body), true);
        co_await merging;
    } catch (const ops::DocumentError &e) {
        co_return HttpResponse::text(400, QString::fromUtf8(e.what()));
    }
    // Exported after the merge, so the answer holds the rows of both devices and the one that
    // asked can reach the same state by merging it.
    auto exporting = BackupService::exportString();
    QByteArray text = co_await exporting;
    auto stamping = _stamp(QStringLiteral("merged (they started it)"));
    co_await stamping;
    co_return HttpResponse::json(std::move(text));
}

QCoro::Task<HttpResponse> SyncService::handleAsset(HttpRequest request)
{
    const QString data = AppDb::dataDir();
    const QString p = request.queryItem(QStringLiteral("p")).value_or(QString());
    if (request.method == "GET") {
        const QString file = sync_assets::assetFile(data, p);
        if (!QFileInfo(file).isFile())
            co_return HttpResponse::empty(404);
        QFuture<QByteArray> reading = QtConcurrent::run([file] { return sync_assets::readAll(file); });
        co_return HttpResponse::bytes(co_await reading);
    }
    const QString file = sync_assets::assetFile(data, p);
    // toLongLong() reports failure for a missing or non-numeric "m", and the time then stays
    // unset. Without the check it would be 0, which is a real time in 1970 and would make the file
    // look very old.
    std::optional<qint64> modifiedMs;
    bool known = false;
    const qint64 m = request.queryItem(QStringLiteral("m")).value_or(QString()).toLongLong(&known);
    if (known)
        modifiedMs = m;
    QFuture<bool> writing = QtConcurrent::run([file, bytes = std::move(request.body), modifiedMs] {
        return sync_assets::writeReceived(file, bytes, modifiedMs);
    });
    // The 409 is not an error for the sender: _uploadAssets() counts it as a newer file kept on
    // this side.
    if (!co_await writing)
        co_return HttpResponse::text(409, QStringLiteral("a newer file is kept"));
    co_return HttpResponse::text(200, QStringLiteral("ok"));
}

// ---------------------------------------------------------------- the client

QCoro::Task<QString> SyncService::clientCode(Ask ask)
{
    auto loading = loadSecret(sync_settings::kClientCode, ask);
    co_return (co_await loading).trimmed();
}

// A blank code forgets the stored one. The result is that of keepCode(): true when no keyring
// answered and the code went into this device's settings row.
QCoro::Task<bool> SyncService::setClientCode(QString code)
{
    auto saving = keepCode(sync_settings::kClientCode, code.trimmed(), Ask::user);
    co_return co_await saving;
}

// Gives no revision of the peer, so a successful merge keeps the one remembered for the same host,
// if there is one.
QCoro::Task<QString> SyncService::merge(QString host, QString code, bool snapshot)
{
    auto merging = mergeWith(std::move(host), std::move(code), snapshot, std::nullopt);
    co_return co_await merging;
}

QCoro::Task<QString> SyncService::mergeWith(QString host, QString code, bool snapshot, std::optional<QString> peerRev)
{
    // Tested and set with no co_await in between, so two syncs started together cannot both get
    // through. The second one gets a message for the user, not an exception.
    if (m_clientBusy)
        co_return QStringLiteral("A sync is already running \u2014 give it a moment.");
    FlagScope busy(m_clientBusy);
    auto asking = sync_pause::isPaused();
    if (co_await asking)
        co_return pausedMessage();
    auto merging = mergeInner(host.trimmed(), code.trimmed(), snapshot, std::move(peerRev));
    co_return co_await merging;
}

QCoro::Task<QString> SyncService::mergeInner(QString host, QString code, bool snapshot, std::optional<QString> peerRev)
{
    // A snapshot that cannot be saved ends the sync here, before anything is sent or changed by
    // the merge.
    if (snapshot) {
        try {
            auto saving = BackupService::writePreSyncSnapshot();
            co_await saving;
        } catch (const SnapshotError &e) {
            co_return QStringLiteral("Sync failed: could not save a snapshot (%1).").arg(e.reason());
        }
    }
    auto settling = SyncMerge::settleStamps(); // times of ours the other side would refuse
    co_await settling;
    // Read after the stamps are settled, which may change rows, and before the export. The
    // revision kept in m_lastMerged is therefore not later than the data sent, and a local change
    // made during the exchange moves the data on from it.
    auto revReading = settings::get(sync_keys::kDataRev);
    const QString localRev = co_await revReading;
    auto exporting = BackupService::exportTempFile();
    // The request body names this file by its path, and a QTemporaryFile removes its file when
    // destroyed, so the pointer has to be held until the answer is in.
    const std::shared_ptr<QTemporaryFile> doc = co_await exporting;

    SyncClient peer = client(host, code);
    auto posting = peer.request("POST", QStringLiteral("/merge"), kMergeTimeout, SyncBody::fromFile(doc->fileName()));
    SyncReply reply;
    try {
        reply = co_await posting;
    } catch (const SyncError &e) {
        // Only an answer that this device itself turned down is recorded against the peer. Other
        // errors, such as a peer that cannot be reached, go on to the caller and leave the records
        // as they are.
        if (!e.refusedAnswer())
            throw;
        co_return answerRefused(host, code, whatOf(e));
    }
    if (reply.status == 403)
        co_return codeRefused(host, code);
    // Any status but 403 shows that the code got past the other device's gate. A refused answer
    // stays on record until an answer has really been merged, further down.
    m_peerRefusal.codeTaken();
    if (reply.status == 404) {
        // An older build without /merge: the side with the later revision replaces the other.
        auto asking = _remoteRev(host, code);
        const std::optional<QDateTime> remote = co_await asking;
        const std::optional<QDateTime> local = parseLocalIso(localRev);
        // A peer revision that is unknown or not later means push; otherwise pull. With 10:00 here
        // and 10:05 there it pulls; with 10:00 on both it pushes. If only the peer has a readable
        // revision, it pulls.
        if (!remote || (local && !(*remote > *local))) {
            auto pushing = push(host, code);
            co_return co_await pushing;
        }
        auto pulling = pull(host, code);
        co_return co_await pulling;
    }
    if (reply.status == 429)
        co_return QStringLiteral("The other device is mid-sync \u2014 try again in a moment.");
    if (reply.status == 409) {
        // Live and automatic sync leave it alone for a while: each try sends the whole database.
        m_peerPause.record(host, sync_pause::reasonOfRefusal(reply.text()), Clock::current());
        co_return QStringLiteral("The other device's sync is paused since its data was restored or imported \u2014 "
                                 "push a full copy from there, or turn its sync on again.");
    }
    // The other device looks at its pause before it reads the document, so even a 400 shows that
    // it is not paused. A 429 has already returned above, because it is answered before the pause
    // is looked at and tells nothing about it.
    m_peerPause.clear();
    if (reply.status == 400)
        co_return QStringLiteral("Sync failed \u2014 the other device refused this device's data: %1")
            .arg(refusalOf(reply));
    if (reply.status != 200)
        co_return QStringLiteral("Sync failed (HTTP %1).").arg(reply.status);

    MergeResult result;
    try {
        auto merging = SyncMerge::mergeText(utf8Of(reply));
        result = co_await merging;
    } catch (const ops::DocumentError &e) {
        co_return answerRefused(host, code, whatOf(e));
    }

    int files = 0;
    // Keeps the count of a finished download when the upload then throws: three files fetched and
    // a failed upload still report 3, a failed download reports 0. The records are merged by now,
    // so a failed file exchange does not make the sync fail.
    std::optional<int> downloaded;
    try {
        auto downloading = _downloadAssets(host, code);
        downloaded = co_await downloading;
        auto uploading = _uploadAssets(host, code);
        files = *downloaded + (co_await uploading).sent;
    } catch (const std::exception &e) {
        qCDebug(lcSync) << "[sync] asset exchange failed:" << e.what();
        files = downloaded.value_or(0);
    }
    // Reached only once the peer's answer has been merged, which settles a refusal of either kind.
    m_peerRefusal.clear();
    auto stamping = _stamp(QStringLiteral("merged with ") + host);
    co_await stamping;

    const bool sameHost = m_lastMerged && m_lastMerged->host == host;
    // The given peer revision wins; without one, the value remembered for this same host is kept.
    // After a merge with a different host there is none, since the old value describes another
    // device's data.
    m_lastMerged = MergedState{host, peerRev ? peerRev : (sameHost ? m_lastMerged->peerRev : std::nullopt), localRev};
    co_return QStringLiteral("Merged \u2014 %1 record(s) updated here, %2 file(s) exchanged.")
        .arg(result.changes)
        .arg(files);
}

QString SyncService::codeRefused(const QString &host, const QString &code)
{
    const QString line = QStringLiteral("The other device refused this pairing code \u2014 check the code shown on "
                                        "%1 and type it again. Live and automatic sync to it have stopped until you "
                                        "sync by hand.")
                             .arg(host);
    // Recorded with host and code, so the hold no longer matches once the user pairs with another
    // address or types another code. The same sentence serves as the result of the sync and as the
    // lasting status.
    m_peerRefusal.record(host, code, sync_pause::PeerRefusal::Kind::code, line, Clock::current());
    return line;
}

QString SyncService::answerRefused(const QString &host, const QString &code, QString why)
{
    if (!why.endsWith(QLatin1Char('.')))
        why += QLatin1Char('.');
    // 300 seconds divided by 60 puts "every 5 minutes" into the text, so the wording follows the
    // constant.
    const QString line = QStringLiteral("This device refused the answer of the other device (%1): %2 Live and "
                                        "automatic sync to it wait until you sync by hand or it answers otherwise "
                                        "(asked again every %3 minutes).")
                             .arg(host, why)
                             .arg(sync_pause::PeerRefusal::kRecheckSecs / 60);
    m_peerRefusal.record(host, code, sync_pause::PeerRefusal::Kind::answer, line, Clock::current());
    return line;
}

QCoro::Task<std::optional<QDateTime>> SyncService::_remoteRev(QString host, QString code)
{
    SyncClient peer = client(host, code);
    auto asking = peer.request("GET", QLatin1String(kInfo), kFallbackInfoTimeout);
    const SyncReply reply = co_await asking;
    if (reply.status != 200)
        co_return std::nullopt;
    // Malformed JSON gives an empty document and then an undefined value, which the string test
    // below turns into "unknown", the same as an error status or a time that cannot be parsed.
    const QJsonValue rev = QJsonDocument::fromJson(utf8Of(reply)).object().value(QStringLiteral("rev"));
    if (!rev.isString())
        co_return std::nullopt;
    co_return parseLocalIso(rev.toString());
}

// Does not test m_clientBusy, and neither does pull(): mergeInner() calls both as its fallback
// while it holds that flag, and a test here would turn the fallback away.
QCoro::Task<QString> SyncService::push(QString host, QString code)
{
    host = host.trimmed();
    code = code.trimmed();
    Uploaded files;
    // Files go ahead of the document, so the rows that replace the other device's data find them
    // already there. If this fails, the push goes on and reports 0 files.
    try {
        auto uploading = _uploadAssets(host, code);
        files = co_await uploading;
    } catch (const std::exception &e) {
        qCDebug(lcSync) << "[sync] upload failed:" << e.what();
    }
    auto settling = SyncMerge::settleStamps(); // times of ours the other side would refuse
    co_await settling;
    auto exporting = BackupService::exportTempFile();
    const std::shared_ptr<QTemporaryFile> doc = co_await exporting;
    SyncClient peer = client(host, code);
    auto posting = peer.request("POST", QStringLiteral("/push"), kPushTimeout, SyncBody::fromFile(doc->fileName()));
    const SyncReply reply = co_await posting;
    if (reply.status == 403)
        co_return codeRefused(host, code);
    if (reply.status == 400)
        co_return QStringLiteral("Push failed \u2014 the other device refused this device's data: %1")
            .arg(refusalOf(reply));
    // Nothing but a 200 gets past this line. The pause must stay while the other device has not
    // taken the copy, or its newer rows could come back at the next merge.
    if (reply.status != 200)
        co_return QStringLiteral("Push failed (HTTP %1).").arg(reply.status);
    // Both devices now hold this device's data: nothing is left for a merge to undo.
    auto resuming = sync_pause::resume();
    co_await resuming;
    auto stamping = _stamp(QStringLiteral("pushed to ") + host);
    co_await stamping;
    // Files the other device holds newer stay there: the message says so instead of claiming
    // a full copy.
    const QString kept =
        files.keptThere == 0
            ? QString()
            : QStringLiteral("; %1 newer file%2 there kept").arg(files.keptThere).arg(files.keptThere == 1 ? "" : "s");
    // The body of the answer is the row count as plain text. With 120 rows and 3 files the message
    // ends in "(120 rows + 3 files)."
    co_return QStringLiteral("Pushed \u2014 other device updated (%1 rows + %2 files%3).")
        .arg(reply.text().trimmed())
        .arg(files.sent)
        .arg(kept);
}

QCoro::Task<QString> SyncService::pull(QString host, QString code)
{
    host = host.trimmed();
    code = code.trimmed();
    SyncClient peer = client(host, code);
    auto fetching = peer.request("GET", QStringLiteral("/pull"), kPullTimeout);
    const SyncReply reply = co_await fetching;
    if (reply.status == 403)
        co_return codeRefused(host, code);
    if (reply.status != 200)
        co_return QStringLiteral("Pull failed (HTTP %1).").arg(reply.status);
    int rows = 0;
    // Returning on a snapshot failure skips resume() below, so an existing pause stays. A document
    // that cannot be read is not caught here and reaches the caller as an exception.
    try {
        auto importing = BackupService::importSynced(utf8Of(reply));
        rows = co_await importing;
    } catch (const SnapshotError &e) {
        co_return QStringLiteral("Pull failed: could not save a snapshot (%1).").arg(e.reason());
    }
    // This device now holds the other's data: nothing is left for a merge to undo.
    auto resuming = sync_pause::resume();
    co_await resuming;
    int files = 0;
    // The rows are already replaced and the pause is over, so missing files only lower the count
    // in the message.
    try {
        auto downloading = _downloadAssets(host, code);
        files = co_await downloading;
    } catch (const std::exception &e) {
        qCDebug(lcSync) << "[sync] download failed:" << e.what();
    }
    auto stamping = _stamp(QStringLiteral("pulled from ") + host);
    co_await stamping;
    co_return QStringLiteral("Pulled %1 rows + %2 image file(s) \u2014 data replaced (snapshot saved).")
        .arg(rows)
        .arg(files);
}

// ---------------------------------------------------------------- asset exchange

QCoro::Task<int> SyncService::_downloadAssets(QString host, QString code)
{
    SyncClient peer = client(host, code);
    auto listing = peer.request("GET", QLatin1String(kAssets), kAssetsTimeout);
    const SyncReply reply = co_await listing;
    if (reply.status != 200)
        co_return 0;
    const QList<AssetEntry> theirs = sync_assets::fromJson(QJsonDocument::fromJson(utf8Of(reply)).array());
    const QString data = AppDb::dataDir();
    // The comparison with the local folder runs on a pool thread, on copies of the peer's list and
    // the folder path.
    QFuture<QList<AssetEntry>> choosing = QtConcurrent::run(
        [theirs, data] { return sync_assets::toFetch(theirs, data, answerCap("GET", QLatin1String(kAsset))); });
    const QList<AssetEntry> wanted = co_await choosing;
    qCDebug(lcSync) << "[sync] assets to download:" << wanted.size();

    int count = 0;
    for (qsizetype start = 0; start < wanted.size(); start += kDownloadsAtOnce) {
        // The files of one batch at the same time; the next batch after all of them.
        std::vector<QCoro::Task<bool>> batch;
        // A task runs from its call on, so all downloads of the batch are under way once this loop
        // ends. The upper bound cuts the last batch short: with a batch size of 4, ten files go as
        // 4, 4 and 2.
        for (qsizetype i = start; i < std::min<qsizetype>(start + kDownloadsAtOnce, wanted.size()); ++i)
            batch.push_back(downloadOne(peer, wanted[i], data));
        // Awaited in order, which takes about as long as the slowest download, since the others
        // continue meanwhile.
        for (QCoro::Task<bool> &task : batch)
            count += (co_await std::move(task)) ? 1 : 0;
    }
    qCDebug(lcSync) << "[sync] downloaded" << count << "asset file(s)";
    co_return count;
}

QCoro::Task<SyncService::Uploaded> SyncService::_uploadAssets(QString host, QString code)
{
    SyncClient peer = client(host, code);
    auto listing = peer.request("GET", QLatin1String(kAssets), kAssetsTimeout);
    const SyncReply reply = co_await listing;
    // Without a list there is nothing to compare, so no file is sent and both counts are 0.
    if (reply.status != 200)
        co_return Uploaded{};
    const QList<AssetEntry> theirs = sync_assets::fromJson(QJsonDocument::fromJson(utf8Of(reply)).array());
    const QString data = AppDb::dataDir();
    // Both results come from one scan of the local folder, so the files to send and those newer on
    // the other side are judged on the same state.
    QFuture<std::pair<QList<AssetEntry>, int>> scanning = QtConcurrent::run([data, theirs] {
        const QList<AssetEntry> mine = sync_assets::localAssets(data);
        return std::make_pair(sync_assets::toSend(mine, theirs), sync_assets::newerThere(mine, theirs));
    });
    const auto [sending, newerThere] = co_await scanning;

    Uploaded out;
    out.keptThere = newerThere;
    // One file after the other, unlike the downloads: each is read whole into memory, so no more
    // than one is held at a time.
    for (const AssetEntry &e : sending) {
        // Inside the loop, so a file that cannot be read or sent is skipped and the rest still go.
        // A failure to fetch the list above is not caught and ends the whole upload.
        try {
            const QString file = sync_assets::assetFile(data, e.path);
            QFuture<QByteArray> reading = QtConcurrent::run([file] { return sync_assets::readAll(file); });
            QByteArray bytes = co_await reading;
            auto posting =
                peer.request("POST", QLatin1String(kAsset), kAssetTimeout, std::move(bytes), e.path, e.modifiedMs);
            const SyncReply sent = co_await posting;
            if (sent.status == 200)
                ++out.sent;
            else if (sent.status == 409)
                ++out.keptThere; // changed there since the lists were read
        } catch (const std::exception &ex) {
            qCDebug(lcSync) << "[sync] upload failed" << e.path << ":" << ex.what();
        }
    }
    co_return out;
}

} // namespace vexo

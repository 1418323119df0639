// LAN sync with a second installation (or a phone build) on the same network, over plain HTTP
// on port 8765. One process-wide object holds both roles:
//
// The server answers the other device, every request carrying this device's pairing code in the
// header x-sync-code; the first matching row decides:
//   code missing or wrong (or the address refused, below)   403, empty body
//   GET  /pull     this device's export document (services/backup.h)
//   POST /push     the body replaces this device's data (importSynced: snapshot first); the
//                  number of rows inserted
//   POST /merge    429 "sync already in progress" while one runs; else, after a pre-sync
//                  snapshot, the body is merged here (SyncMerge) and the export document after
//                  the merge is the answer
//   GET  /info     {"rev": data_rev or null, "paused": "restore", "import" or null}
//   GET  /assets   [{"p": "<asset folder>/<path>", "s": <bytes>, "m": <ms>}, …] of this device
//   GET  /asset?p= the file's bytes; 404 when missing
//   POST /asset?p=&m= the body written to that path with that modification time, unless the
//                  file here is newer or its age unknown (409) (services/sync_assets.h)
//   anything else  404
// A failing step answers 500 with its error's text ("bad asset path" for a refused path); a
// document refused whole (not JSON, no "tables", a member that is not a list of rows, a newer
// version's for /push) answers 400 with the refusal; a body over 512 MiB gets 413 before it is
// read. While this device's sync is paused (services/sync_pause.h) /merge answers 409 "sync
// paused after a restore" (or "… an import"). A document carrying a change time that is no time
// or lies more than a day ahead is refused (400) naming the table and the record. Guessing is
// bounded for the whole server (GuessBackoff, services/sync_pairing.h): after 5 wrong codes (a
// request without one guesses nothing) from any addresses, each further one makes every request
// from an address not yet paired wait, answered 403 unchecked, for 1 s, 2 s, 4 s, … up to an hour, until a day passes
// without a wrong code; and from the 10th wrong code or missing one of an address, that address gets 403 unchecked for
// a minute after each. Those waits hold back only addresses that have not yet presented the right code: a paired device
// is checked at its own pace (PairedAddresses), and a wrong code from it puts it back with the rest. Switching the
// server off and on, or showing the pairing code, forgets the waits. Every answer closes its connection.
//
// The client merges both ways (merge), or replaces one side's data with the other's (push,
// pull). Asset files keep their path below their asset folder on both sides; the lists carry
// each file's modification time ("m", ms since the epoch; POST /asset?p=…&m=… with it), and a
// file moves only when the other side lacks it or holds it older (services/sync_assets.h);
// nothing is deleted, and a received file older than the one here answers 409 and is not
// written. Automatic sync merges at start-up and exit; live sync merges 3 s after the last local
// edit and when a poll every 12 s finds the other device changed; neither runs while paused.
// A push or a pull ends the pause. While the other device is paused (a merge answered 409, or
// its /info says so) neither sends it anything until a sync the user starts, its /info saying
// it is not paused, or five minutes since it last said it was, when one merge tries again.
// Likewise when the other device refuses this pairing code (until a sync the user starts, or
// another address or code) and when this device refuses the other's answer (impossible change
// times, over the cap, not a document; rechecked like a pause): the device sync card says why.
//
// Pairing codes are secrets: this device's (sync_code) and the other device's
// (sync_code_client) live in the credential store, or without a keyring in their device-local
// settings rows, never in exports, snapshots, exchange files or payloads.
#pragma once

#include "services/credential_store.h"
#include "services/lan_http_server.h"
#include "services/service_status.h"
#include "services/sync_client.h"
#include "services/sync_pairing.h"
#include "services/sync_pause.h"
#include "services/timer_source.h"

#include <QDateTime>
#include <QHostAddress>
#include <chrono>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

namespace vexo {

class SyncService : public QObject {
    Q_OBJECT
public:
    static SyncService &instance();
    ~SyncService() override;

    // Request time-outs.
    static constexpr auto kMergeTimeout = std::chrono::seconds(60);
    static constexpr auto kPushTimeout = std::chrono::seconds(20);
    // A pull brings a whole copy, as large as a merge's answer: the same time to arrive.
    static constexpr auto kPullTimeout = std::chrono::seconds(60);
    static constexpr auto kFallbackInfoTimeout = std::chrono::seconds(6);
    static constexpr auto kPollInfoTimeout = std::chrono::seconds(4);
    static constexpr auto kAssetsTimeout = std::chrono::seconds(15);
    static constexpr auto kAssetTimeout = std::chrono::seconds(45);
    // Live and automatic sync.
    static constexpr auto kDebounce = std::chrono::seconds(3);
    static constexpr auto kPollEvery = std::chrono::seconds(12);
    static constexpr qint64 kLiveSnapshotAfterSecs = 14 * 60; // more than this many whole seconds
    static constexpr qint64 kAutoAfterSecs = 44;              // more than this many whole seconds
    static constexpr int kDownloadsAtOnce = 4;

    // ---- this device ----
    // sync_code; made on first need (six digits) and then kept: in the credential store, or,
    // where no system keyring answers, in this device's settings row, which no export, snapshot,
    // exchange file or payload carries and no import or merge replaces. A copy left in settings
    // by an older version is moved into the credential store once one answers. With Ask::known
    // only the code read so far ("" before), without a question.
    QCoro::Task<QString> pairingCode(Ask ask = Ask::background);
    // The code read so far, "" before; asks nobody.
    QString knownPairingCode() const { return m_code; }
    // The first private IPv4 address of this machine (10/8, 172.16/12, 192.168/16), or "?".
    static QString localIp();
    // "vexosync://<localIp>:8765/<pairingCode>": the text of the pairing QR code.
    QCoro::Task<QString> qrPayload();
    // Starts the server unless it runs and reports the outcome in `status`: "running at
    // <ip>:8765", "failed: port 8765 is already in use — is another copy of VeXo Portal still
    // running?" or "failed: <error>". Never throws.
    QCoro::Task<> start();
    // Closes the server at once (open connections are dropped); `status` becomes "off".
    void stop();
    bool isRunning() const { return m_server != nullptr; }
    ServiceStatus status;
    // While codes from devices not yet paired are refused after too many wrong ones: the
    // sentence that says so, from where the last came and until when; empty otherwise.
    ServiceStatus codeRefusal{QString()};
    static QString codeRefusalLine(const QDateTime &until, const QString &from);
    // Forgets every wait for wrong codes (the server switched off and on, the pairing code shown
    // again for a new device).
    void clearCodeWaits();

    // ---- the other device ----
    // sync_code_client, trimmed ("" when none); storing an empty code forgets it. Kept like
    // sync_code: setClientCode answers true when no keyring answered and the code went into the
    // data folder.
    static QCoro::Task<QString> clientCode(Ask ask = Ask::background);
    // The user's own action: asks the keyring even after a refusal.
    static QCoro::Task<bool> setClientCode(QString code);

    // A two-way merge: a pre-sync snapshot when asked (when it cannot be written nothing else
    // happens), this device's document to the other's /merge, the answer merged here, then the
    // asset exchange. A peer without /merge (404) gets a push or a pull as the revisions decide.
    // Returns the message for the user; connection failures and time-outs are thrown (SyncError).
    QCoro::Task<QString> merge(QString host, QString code, bool snapshot = true);
    // Sends the asset files that differ, then the whole document; the other device's data is
    // replaced. Throws like merge.
    QCoro::Task<QString> push(QString host, QString code);
    // Replaces this device's data with the other's document (after a snapshot; without one
    // nothing is replaced), then fetches the asset files that differ. Throws like merge.
    QCoro::Task<QString> pull(QString host, QString code);
    // One merge when sync_auto is "1", the device is paired and the last automatic merge is more
    // than 44 whole seconds ago; its message, or none (also on any failure).
    QCoro::Task<std::optional<QString>> autoSyncIfEnabled();
    // Listens for local data changes and polls the other device; only the first call counts.
    // It asks no credential store: a pairing code that an older version left in settings moves
    // into the store when it is first read.
    void startLive();
    // What this device knows of the other device's pause (sync_pause::PeerPause::state):
    // "restore", "import", "unknown" or "".
    ServiceStatus &peerPaused() { return m_peerPause.state; }
    // Why live and automatic sync hold back from the other device: it refused this pairing code,
    // or this device refused its answer (sync_pause::PeerRefusal); "" while nothing is refused.
    ServiceStatus &peerRefusal() { return m_peerRefusal.state; }
    bool clientBusy() const { return m_clientBusy; }
    bool serverBusy() const { return m_serverBusy; }

Q_SIGNALS:
    void codeReady();

private:
    // The one way in for code that runs several installations on one machine or steps live sync
    // by hand.
    friend struct SyncServiceProbe;

    SyncService();
    struct Pairing {
        QString host;
        QString code;
    };
    QCoro::Task<std::optional<Pairing>> pairing(bool live);
    QCoro::Task<QString> mergeWith(QString host, QString code, bool snapshot, std::optional<QString> peerRev);
    QCoro::Task<QString> mergeInner(QString host, QString code, bool snapshot, std::optional<QString> peerRev);
    SyncClient client(const QString &host, const QString &code);
    QNetworkAccessManager &network();
    std::optional<HttpResponse> gate(const HttpRequest &head);
    void refuseCodes(const QDateTime &now, const QHostAddress &from);
    QCoro::Task<HttpResponse> handle(HttpRequest request);
    QCoro::Task<HttpResponse> handleMerge(HttpRequest request);
    QCoro::Task<HttpResponse> handleAsset(HttpRequest request);
    // Stops everything and forgets all state (the endpoint too).
    void reset();
    // Binds the server to `address` (instead of every IPv4 address) and uses `port` for the
    // server and for requests to the other device.
    void setEndpoint(const QHostAddress &address, quint16 port);

    // ---- the parts of a sync ----
    // Stores sync_last = now + "|" + what.
    QCoro::Task<> _stamp(QString what);
    QCoro::Task<int> _downloadAssets(QString host, QString code);
    struct Uploaded {
        int sent = 0;
        int keptThere = 0; // files the other device holds newer, which it keeps
    };
    QCoro::Task<Uploaded> _uploadAssets(QString host, QString code);
    QCoro::Task<std::optional<QDateTime>> _remoteRev(QString host, QString code);
    QCoro::Task<> _pollRemote();
    QCoro::Task<> _liveMerge(std::optional<QString> peerRev = std::nullopt);
    void _onLocalMutation();

    std::unique_ptr<LanHttpServer> m_server;
    QByteArray m_serverCode; // the code the running server checks
    bool m_starting = false;
    FailureLimiter m_limiter;
    GuessBackoff m_backoff;
    PairedAddresses m_paired;
    std::unique_ptr<ServiceTimer> m_refusalTimer; // clears codeRefusal when the wait ends
    QHostAddress m_bind = QHostAddress(QHostAddress::AnyIPv4);
    quint16 m_port = kSyncPort;
    QNetworkAccessManager *m_network = nullptr; // the application's (see newAppNetwork)

    QString m_code; // this device's code once read or made
    bool m_codeLoading = false;

    bool m_clientBusy = false;
    bool m_serverBusy = false;
    QDateTime m_lastAutoSync;
    QDateTime m_lastLiveSnapshot;
    bool m_liveStarted = false;
    bool m_polling = false;
    int m_liveJobs = 0; // background steps (polls, live merges) still running
    std::unique_ptr<ServiceTimer> m_pollTimer;
    std::unique_ptr<ServiceTimer> m_debounceTimer;
    QMetaObject::Connection m_mutations;
    // What the last successful merge saw: a poll merges only when either revision moved since.
    struct MergedState {
        QString host;
        std::optional<QString> peerRev;
        QString localRev;
    };
    std::optional<MergedState> m_lastMerged;
    sync_pause::PeerPause m_peerPause;
    sync_pause::PeerRefusal m_peerRefusal;
    // Records the refusal and answers the message that says it.
    QString codeRefused(const QString &host, const QString &code);
    QString answerRefused(const QString &host, const QString &code, QString why);
};

} // namespace vexo

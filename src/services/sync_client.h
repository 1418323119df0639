// The client side of the LAN sync protocol: one request to the other device's server, with the
// pairing code in the header x-sync-code, a time-out of its own, no proxy and no redirects (the
// code goes to the address the user gave and nowhere else). An HTTP status is an answer; a
// connection failure or a time-out is thrown as SyncError.
//
// Every answer is read as it arrives and has a cap (answerCap): an answer over it, announced or
// sent, is dropped at once and thrown as SyncError. What is not handed to a device of the
// caller's is held in memory only up to kInMemory; the rest waits in a temporary file, which the
// reply maps instead of reading it back, so a large answer costs no memory until it is decoded.
// Only a whole answer is one: a transfer that breaks off (a network error, a time-out, fewer
// bytes than its Content-Length) is thrown as SyncError, and nothing written to a caller's
// device may be kept.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stdexcept>

class QIODevice;
class QNetworkAccessManager;

namespace vexo {

// A sync that could not reach the other device, or whose answer this device refused (over its
// cap); what() is the text to show.
class SyncError : public std::runtime_error {
public:
    explicit SyncError(const QString &message, bool refused = false)
        : std::runtime_error(message.toStdString()), m_refused(refused)
    {
    }
    // The other device answered, and this device refused the answer: trying again gets the same.
    bool refusedAnswer() const { return m_refused; }

private:
    bool m_refused;
};

// What a request sends: bytes, or a file read as it goes out (a whole export of a large store never
// sits in memory).
struct SyncBody {
    QByteArray bytes;
    QString file;
    SyncBody() = default;
    SyncBody(QByteArray b) : bytes(std::move(b)) {}
    static SyncBody fromFile(QString path)
    {
        SyncBody b;
        b.file = std::move(path);
        return b;
    }
};

// The largest answer read to a `method` request of `path`: what the server takes in a request for
// the documents and asset files ("/merge", "/pull", a GET of "/asset"), 64 MiB for the asset list,
// 64 KiB for the short answers ("/info", "/push", a POST of "/asset").
qint64 answerCap(const QByteArray &method, const QString &path);

struct SyncReply {
    int status = 0;
    QByteArray contentType;
    QByteArray body;
    // The temporary file a large body is mapped from; body is valid while the reply lives.
    std::shared_ptr<QFile> backing;
    // The body decoded with the charset the content type names (UTF-8 when none or unknown).
    QString text() const;
};

class SyncClient {
public:
    SyncClient(QNetworkAccessManager &network, QString host, QString code, quint16 port);

    static constexpr qint64 kInMemory = qint64(1) << 20;

    // `method` "GET" or "POST"; `path` as "/merge"; `asset` the query parameter p, encoded as a
    // query component, and `modifiedMs` the parameter m (a sent file's modification time). With
    // a `sink` the answer's body is written there as it comes (the reply's body stays empty).
    // `maxBytes` lowers the path's own cap (answerCap) for this answer. Throws SyncError.
    QCoro::Task<SyncReply> request(QByteArray method, QString path, std::chrono::milliseconds timeout,
                                   SyncBody body = {}, std::optional<QString> asset = std::nullopt,
                                   std::optional<qint64> modifiedMs = std::nullopt, QIODevice *sink = nullptr,
                                   std::optional<qint64> maxBytes = std::nullopt);

    const QString &host() const { return m_host; }

private:
    QNetworkAccessManager &m_network;
    QString m_host;
    QString m_code;
    quint16 m_port;
};

} // namespace vexo

// The client side of the LAN sync protocol: one request to the other device's server, with the
// pairing code in the header x-sync-code, a time-out of its own, no proxy and no redirects (the
// code goes to the address the user gave and nowhere else). An HTTP status is an answer; a
// connection failure or a time-out is thrown as SyncError.
#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stdexcept>

class QNetworkAccessManager;

namespace vexo {

// A sync that could not reach the other device; what() is the text to show.
class SyncError : public std::runtime_error {
public:
    explicit SyncError(const QString &message) : std::runtime_error(message.toStdString()) {}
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

struct SyncReply {
    int status = 0;
    QByteArray contentType;
    QByteArray body;
    // The body decoded with the charset the content type names (UTF-8 when none or unknown).
    QString text() const;
};

class SyncClient {
public:
    SyncClient(QNetworkAccessManager &network, QString host, QString code, quint16 port);

    // `method` "GET" or "POST"; `path` as "/merge"; `asset` the query parameter p, encoded as a
    // query component, and `modifiedMs` the parameter m (a sent file's modification time).
    // Throws SyncError.
    QCoro::Task<SyncReply> request(QByteArray method, QString path, std::chrono::milliseconds timeout,
                                   SyncBody body = {}, std::optional<QString> asset = std::nullopt,
                                   std::optional<qint64> modifiedMs = std::nullopt);

    const QString &host() const { return m_host; }

private:
    QNetworkAccessManager &m_network;
    QString m_host;
    QString m_code;
    quint16 m_port;
};

} // namespace vexo

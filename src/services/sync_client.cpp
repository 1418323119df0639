#include "services/sync_client.h"

#include "services/http_fetch.h"
#include "services/lan_http_server.h"
#include "services/timer_source.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStringDecoder>
#include <QTemporaryFile>
#include <QUrl>
#include <limits>
#include <memory>
#include <qcoro/qcorosignal.h>

namespace vexo {

QString SyncReply::text() const
{
    QByteArray charset = "utf-8";
    for (const QByteArray &part : contentType.split(';')) {
        const QByteArray p = part.trimmed();
        if (p.toLower().startsWith("charset="))
            charset = p.mid(8).trimmed();
    }
    QStringDecoder decoder(charset.constData());
    if (!decoder.isValid())
        return QString::fromUtf8(body);
    return decoder.decode(body);
}

qint64 answerCap(const QByteArray &method, const QString &path)
{
    if (path == QLatin1String("/info") || path == QLatin1String("/push") ||
        (method == "POST" && path == QLatin1String("/asset")))
        return qint64(64) << 10;
    if (path == QLatin1String("/assets"))
        return qint64(64) << 20;
    return LanHttpServer::kMaxBody;
}

namespace {

QString sizeText(qint64 bytes)
{
    return bytes >= (qint64(1) << 20) ? QStringLiteral("%1 MiB").arg(bytes >> 20)
                                      : QStringLiteral("%1 KiB").arg(bytes >> 10);
}

// Takes an answer's body as it arrives: into the caller's device, or into memory and, past
// kInMemory, a temporary file; refuses it once it is over the cap.
class AnswerReader {
public:
    AnswerReader(QNetworkReply *reply, qint64 cap, QIODevice *sink) : m_reply(reply), m_cap(cap), m_sink(sink) {}

    // Reads what has arrived; false when the answer is refused (and the reply is aborted).
    bool read()
    {
        if (!m_problem.isEmpty())
            return false;
        const QVariant announced = m_reply->header(QNetworkRequest::ContentLengthHeader);
        if (announced.isValid() && announced.toLongLong() > m_cap)
            return refuse(QString());
        while (m_reply->bytesAvailable() > 0) {
            const QByteArray chunk = m_reply->read(256 << 10);
            if (chunk.isEmpty())
                break;
            m_total += chunk.size();
            if (m_total > m_cap)
                return refuse(QString());
            if (!keep(chunk))
                return refuse(m_out->errorString());
        }
        return true;
    }
    // The body as read, when it went to no device of the caller's: a large one stays in its
    // file, mapped, which `out` keeps for as long as it lives.
    void giveBody(SyncReply &out)
    {
        if (!m_spool) {
            out.body = std::move(m_memory);
            return;
        }
        m_spool->flush();
        const qint64 size = m_spool->size();
        if (uchar *mapped = m_spool->map(0, size)) {
            out.body = QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), size);
            out.backing = std::move(m_spool);
            return;
        }
        m_spool->seek(0);
        out.body = m_spool->readAll();
    }
    qint64 total() const { return m_total; }
    // Why the answer was refused; empty when it was not.
    const QString &problem() const { return m_problem; }
    bool tooLarge() const { return m_tooLarge; }

private:
    bool keep(const QByteArray &chunk)
    {
        if (!m_sink && !m_spool && m_memory.size() + chunk.size() > SyncClient::kInMemory) {
            m_spool = std::make_unique<QTemporaryFile>();
            if (!m_spool->open() || m_spool->write(m_memory) != m_memory.size())
                return false;
            m_memory.clear();
        }
        m_out = m_sink ? m_sink : m_spool.get();
        if (!m_out) {
            m_memory += chunk;
            return true;
        }
        return m_out->write(chunk) == chunk.size();
    }
    bool refuse(const QString &writeError)
    {
        m_tooLarge = writeError.isEmpty();
        m_problem = m_tooLarge ? QStringLiteral("the other device's answer is larger than %1, so none of it was used")
                                     .arg(sizeText(m_cap))
                               : QStringLiteral("could not keep the other device's answer: ") + writeError;
        // Not from inside the reply's own signal.
        QPointer<QNetworkReply> reply(m_reply);
        QMetaObject::invokeMethod(
            m_reply,
            [reply] {
                if (reply)
                    reply->abort();
            },
            Qt::QueuedConnection);
        return false;
    }

    QNetworkReply *m_reply;
    const qint64 m_cap;
    QIODevice *m_sink;
    QIODevice *m_out = nullptr;
    QByteArray m_memory;
    std::unique_ptr<QTemporaryFile> m_spool;
    qint64 m_total = 0;
    bool m_tooLarge = false;
    QString m_problem;
};

} // namespace

SyncClient::SyncClient(QNetworkAccessManager &network, QString host, QString code, quint16 port)
    : m_network(network), m_host(std::move(host)), m_code(std::move(code)), m_port(port)
{
}

QCoro::Task<SyncReply> SyncClient::request(QByteArray method, QString path, std::chrono::milliseconds timeout,
                                           SyncBody body, std::optional<QString> asset,
                                           std::optional<qint64> modifiedMs, QIODevice *sink,
                                           std::optional<qint64> maxBytes)
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(m_host, QUrl::StrictMode);
    if (m_host.isEmpty() || url.host().isEmpty() || !url.isValid())
        throw SyncError(QStringLiteral("\"%1\" is not an address").arg(m_host));
    url.setPort(m_port);
    url.setPath(path);
    if (asset) {
        QString query = QStringLiteral("p=") + QString::fromLatin1(QUrl::toPercentEncoding(*asset));
        if (modifiedMs)
            query += QStringLiteral("&m=") + QString::number(*modifiedMs);
        url.setQuery(query, QUrl::StrictMode);
    }

    QNetworkRequest req(url);
    req.setRawHeader("x-sync-code", m_code.toUtf8());
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    req.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // The length then counts the bytes read, so an answer cut short is told from a whole one.
    req.setRawHeader("Accept-Encoding", "identity");
    if (method == "POST")
        req.setHeader(QNetworkRequest::ContentTypeHeader, asset ? QByteArrayLiteral("application/octet-stream")
                                                                : QByteArrayLiteral("application/json; charset=utf-8"));
    // Read while it is sent; it outlives the reply's sending, which ends before `finished`.
    std::unique_ptr<QFile> upload;
    if (method == "POST" && !body.file.isEmpty()) {
        upload = std::make_unique<QFile>(body.file);
        if (!upload->open(QIODevice::ReadOnly))
            throw SyncError(QStringLiteral("could not read %1: %2").arg(body.file, upload->errorString()));
    }
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(method != "POST" ? m_network.get(req)
                                                                    : upload         ? m_network.post(req, upload.get())
                                                                                     : m_network.post(req, body.bytes),
                                                                    [](QNetworkReply *r) {
                                                                        // Not to read the file after it is gone, should
                                                                        // the reply still be running.
                                                                        if (!r->isFinished())
                                                                            r->abort();
                                                                        r->deleteLater();
                                                                    });

    // The time-out aborts on the next turn of the event loop, never from inside the timer.
    auto timedOut = std::make_shared<bool>(false);
    QPointer<QNetworkReply> watched(reply.get());
    auto timer = TimerSource::instance().make(
        [timedOut, watched] {
            *timedOut = true;
            if (watched)
                QMetaObject::invokeMethod(
                    watched, [watched] { watched->abort(); }, Qt::QueuedConnection);
        },
        false);
    timer->start(timeout);
    // Read as it comes, a little at a time: the network thread waits while this much is unread.
    reply->setReadBufferSize(SyncClient::kInMemory);
    const qint64 cap = std::min(maxBytes.value_or(std::numeric_limits<qint64>::max()), answerCap(method, path));
    auto reader = std::make_shared<AnswerReader>(reply.get(), cap, sink);
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, reply.get(), [reader] { reader->read(); });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), [reader] { reader->read(); });
    if (!reply->isFinished()) {
        auto finished = qCoro(reply.get(), &QNetworkReply::finished);
        co_await finished;
    }
    timer->stop();
    reader->read();
    if (!reader->problem().isEmpty())
        throw SyncError(reader->problem(), reader->tooLarge());
    const QString timeoutText = QStringLiteral("%1 did not answer within %2 s")
                                    .arg(m_host)
                                    .arg(std::chrono::duration_cast<std::chrono::seconds>(timeout).count());

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (*timedOut && (!status.isValid() || reply->error() == QNetworkReply::OperationCanceledError))
        throw SyncError(timeoutText);
    if (!status.isValid())
        throw SyncError(reply->errorString());
    // Half an answer is none: what a caller's device holds of it is not to be kept.
    if (const QString broken = brokenOff(*reply, reader->total()); !broken.isEmpty())
        throw SyncError(QStringLiteral("the transfer from %1 broke off: %2").arg(m_host, broken));
    SyncReply out;
    out.status = status.toInt();
    out.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    reader->giveBody(out);
    co_return out;
}

} // namespace vexo

#include "services/sync_client.h"

#include "services/timer_source.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStringDecoder>
#include <QUrl>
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

SyncClient::SyncClient(QNetworkAccessManager &network, QString host, QString code, quint16 port)
    : m_network(network), m_host(std::move(host)), m_code(std::move(code)), m_port(port)
{
}

QCoro::Task<SyncReply> SyncClient::request(QByteArray method, QString path, std::chrono::milliseconds timeout,
                                           SyncBody body, std::optional<QString> asset,
                                           std::optional<qint64> modifiedMs)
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
    if (!reply->isFinished()) {
        auto finished = qCoro(reply.get(), &QNetworkReply::finished);
        co_await finished;
    }
    timer->stop();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (*timedOut && !status.isValid())
        throw SyncError(QStringLiteral("%1 did not answer within %2 s")
                            .arg(m_host)
                            .arg(std::chrono::duration_cast<std::chrono::seconds>(timeout).count()));
    if (!status.isValid())
        throw SyncError(reply->errorString());
    SyncReply out;
    out.status = status.toInt();
    out.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    out.body = reply->readAll();
    if (*timedOut && reply->error() == QNetworkReply::OperationCanceledError)
        throw SyncError(QStringLiteral("%1 did not answer within %2 s")
                            .arg(m_host)
                            .arg(std::chrono::duration_cast<std::chrono::seconds>(timeout).count()));
    co_return out;
}

} // namespace vexo

/*
 * Sends GET requests through one shared access manager and turns each reply into an answer or into
 * nothing usable. httpFetch waits for the reply, reads the body, and has brokenOff judge that byte
 * count before it marks the answer as reached; decodeHttpText later picks the character set from
 * the stored content type. Managers made by newAppNetwork go into a shared list, which a routine
 * run at the application's end empties and deletes.
 */
#include "services/http_fetch.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QStringDecoder>
#include <memory>
#include <qcoro/qcorosignal.h>
#include <utility>
#include <vector>

namespace vexo {

namespace {

std::vector<QNetworkAccessManager *> &appNetworks()
{
    static std::vector<QNetworkAccessManager *> all;
    return all;
}

void deleteAppNetworks()
{
    // Runs first thing in the application's destructor, on its thread: each manager stops its
    // own thread while the application can still deliver that thread's last events.
    for (QNetworkAccessManager *n : std::exchange(appNetworks(), {}))
        delete n;
}

} // namespace

QNetworkAccessManager *newAppNetwork()
{
    // The static's initializer runs once, so the routine is registered a single time however many
    // managers are made.
    static const bool registered = [] {
        qAddPostRoutine(deleteAppNetworks);
        return true;
    }();
    Q_UNUSED(registered);
    auto *n = new QNetworkAccessManager;
    appNetworks().push_back(n);
    return n;
}

QNetworkAccessManager &coverNetwork()
{
    static auto *nam = newAppNetwork();
    return *nam;
}

QCoro::Task<HttpAnswer> httpFetch(QNetworkRequest request)
{
    HttpAnswer out;
    // The coroutine can resume from inside the reply's own finished signal, so the reply is
    // deleted later, not while it is still emitting.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(coverNetwork().get(request),
                                                                    [](QNetworkReply *r) { r->deleteLater(); });
    // A reply that has already finished will not signal again; awaiting it would never resume.
    if (!reply->isFinished()) {
        auto finished = qCoro(reply.get(), &QNetworkReply::finished);
        co_await finished;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        co_return out;
    // Read before the check, which needs the number of bytes received.
    out.body = reply->readAll();
    if (!brokenOff(*reply, out.body.size()).isEmpty()) {
        out.body.clear();
        co_return out;
    }
    out.reached = true;
    out.status = status.toInt();
    out.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    co_return out;
}

QString brokenOff(const QNetworkReply &reply, qint64 received)
{
    const QNetworkReply::NetworkError error = reply.error();
    // Below 200: the connection, the time-out or abort, a proxy; 301 and 399: the protocol
    // itself (a chunk cut off). The rest name HTTP statuses.
    if ((error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied) ||
        error == QNetworkReply::ProtocolUnknownError || error == QNetworkReply::ProtocolFailure)
        return reply.errorString();
    // A decompressed body is longer than the length, which counts what was sent.
    const QByteArray encoding = reply.rawHeader("Content-Encoding").trimmed().toLower();
    const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
    // With a Content-Length of 1000 and 600 bytes read, this reports a break; with gzip the two
    // numbers are not compared.
    if ((encoding.isEmpty() || encoding == "identity") && length.isValid() && length.toLongLong() != received)
        return QStringLiteral("the answer ended after %1 of its %2 bytes").arg(received).arg(length.toLongLong());
    return {};
}

QString decodeHttpText(const HttpAnswer &a)
{
    const QByteArray type = a.contentType.toLower();
    QByteArray charset;
    const int at = type.indexOf("charset=");
    if (at >= 0) {
        // Skips the 8 characters of "charset="; from "text/html; charset="utf-8"; x=1" the steps
        // below leave utf-8.
        charset = type.mid(at + 8);
        const int end = charset.indexOf(';');
        if (end >= 0)
            charset = charset.left(end);
        charset = charset.trimmed();
        if (charset.startsWith('"') && charset.endsWith('"') && charset.size() >= 2)
            charset = charset.mid(1, charset.size() - 2);
    }
    if (charset.isEmpty())
        charset = type.contains("json") ? QByteArray("utf-8") : QByteArray("iso-8859-1");
    QStringDecoder decoder(charset.constData());
    if (!decoder.isValid())
        return QString::fromUtf8(a.body);
    return decoder(a.body);
}

} // namespace vexo

/*
 * Sends one JSON request to a model service and turns the answer into a turn. A send runs from
 * sendRequest through exchange, which builds the body, to post, which hands the network reply to
 * awaitReply. A send that gets no HTTP status surfaces there as HttpFailure and leaves post as an
 * AiException; one with a status comes back as an answer, and sendRequest then chooses between the
 * client's error sentence and the JSON reading. The client's network manager owns the replies, so
 * destroying or aborting the client also ends a waiting send.
 */
#include "ai/ai_http.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStringDecoder>
#include <qcoro/qcoronetworkreply.h>

namespace vexo {

QCoro::Task<AiHttpAnswer> awaitReply(QNetworkReply *raw, std::chrono::milliseconds timeout)
{
    // The reply belongs to its client's network manager: it is gone when the client is.
    const QPointer<QNetworkReply> reply(raw);
    // Frees the reply on return and on each throw. The guard looks through the QPointer because
    // the manager may have deleted the reply during the wait.
    const auto release = qScopeGuard([&reply] {
        if (reply)
            reply->deleteLater();
    });
    bool finished = reply->isFinished();
    if (!finished) {
        auto awaitable = qCoro(reply.get()); // the wait below reads it while suspended
        auto wait = awaitable.waitForFinished(timeout);
        finished = co_await wait;
    }
    // The client can be destroyed while this is suspended, and its replies go with it, so the
    // pointer is tested before anything reads the reply.
    if (!reply)
        throw HttpFailure(QStringLiteral("the request was cancelled"));
    if (!finished) {
        reply->abort();
        throw HttpFailure(QStringLiteral("no answer within %1 seconds").arg(double(timeout.count()) / 1000.0));
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No status means that no HTTP answer arrived. A 404 or 500 has one and is returned, so the
    // caller can read the error body.
    if (!status.isValid())
        throw HttpFailure(reply->errorString());
    AiHttpAnswer out;
    out.status = status.toInt();
    out.body = reply->readAll();
    out.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    co_return out;
}

QString bodyText(const AiHttpAnswer &answer)
{
    static const QRegularExpression charset(QStringLiteral(R"(charset\s*=\s*"?([^";\s]+))"),
                                            QRegularExpression::CaseInsensitiveOption);
    // A content type of text/html; charset="ISO-8859-1" captures ISO-8859-1 without the quotes; a
    // name the decoder does not know falls through to UTF-8.
    const QRegularExpressionMatch m = charset.match(QString::fromLatin1(answer.contentType));
    if (m.hasMatch()) {
        QStringDecoder decoder(m.captured(1).toLatin1().constData());
        if (decoder.isValid())
            return decoder.decode(answer.body);
    }
    return QString::fromUtf8(answer.body);
}

void abortReplies(QNetworkAccessManager &client)
{
    for (QNetworkReply *reply : client.findChildren<QNetworkReply *>())
        reply->abort();
}

Json replyObject(const QByteArray &body, const QString &address, bool settable)
{
    // With exceptions off, malformed text gives a discarded value, which is not an object and so
    // ends in the same sentence as an array or a bare number.
    Json parsed = Json::parse(body.constBegin(), body.constEnd(), nullptr, false);
    if (parsed.is_object())
        return parsed;
    // A web page, a proxy's notice or another program's answer: say where it came from.
    throw AiException(QStringLiteral("The server at ") + address +
                      QStringLiteral(" answered, but not as a model service (its reply is not JSON).") +
                      (settable ? QStringLiteral(" Check the address in Settings.") : QString()));
}

QString trimBase(const QString &base, const QString &fallback)
{
    QString b = base.trimmed();
    if (b.isEmpty())
        return fallback;
    if (b.endsWith(QLatin1Char('/')))
        b.chop(1);
    return b;
}

QString errorMessage(const QString &body)
{
    const Json parsed = Json::parse(body.toStdString(), nullptr, false);
    const Json &error = jsonField(parsed, "error");
    if (error.is_object()) {
        const Json &message = jsonField(error, "message");
        if (!message.is_null())
            return jsonText(message);
    }
    return body;
}

Json parseReplyObject(const QByteArray &body)
{
    Json response = Json::parse(body.constBegin(), body.constEnd());
    if (!response.is_object())
        throw std::runtime_error("the reply is not a JSON object");
    return response;
}

HttpModelClient::HttpModelClient(std::chrono::milliseconds timeout, Service service)
    : m_timeout(timeout), m_service(std::move(service)), m_client(std::make_unique<QNetworkAccessManager>())
{
}

HttpModelClient::~HttpModelClient() = default;

void HttpModelClient::abort() { abortReplies(*m_client); }

QCoro::Task<AiHttpAnswer> HttpModelClient::post(QByteArray body)
{
    QNetworkRequest request = this->request();
    request.setRawHeader("content-type", "application/json");
    try {
        auto job = awaitReply(m_client->post(request, body), m_timeout);
        co_return co_await job;
    } catch (const HttpFailure &f) {
        throw AiException(m_service.unreachable(f.text));
    }
}

// The arguments are held by value in the coroutine's frame, as the caller's own may be gone before
// the answer arrives.
QCoro::Task<AiHttpAnswer> HttpModelClient::exchange(QList<AiMessage> history, QString systemPrompt, QList<AiTool> tools,
                                                    AiToolChoice choice)
{
    auto job = post(body(history, systemPrompt, tools, choice));
    co_return co_await job;
}

QCoro::Task<AiTurn> HttpModelClient::sendRequest(QList<AiMessage> history, QString systemPrompt, QList<AiTool> tools,
                                                 AiToolChoice choice)
{
    auto job = exchange(std::move(history), std::move(systemPrompt), std::move(tools), choice);
    const AiHttpAnswer answer = co_await job;
    // Checked before the JSON reading, as an error body may be plain text or a web page.
    if (answer.status != 200)
        throw AiException(_error(answer.status, bodyText(answer)));
    co_return m_service.readObject(replyObject(answer.body, m_service.address, m_service.settable));
}

} // namespace vexo

// What the model clients and the transcriber share of HTTP: awaiting one reply with a time-out,
// decoding an error body, the base-address rule, and the model clients' one request and reply.
#pragma once

#include "ai/ai_types.h"

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>

#include <qcoro/qcorotask.h>

class QNetworkAccessManager;
class QNetworkReply;

namespace vexo {

// The outcome of a request that reached the server: its status and whole body.
struct AiHttpAnswer {
    int status = 0;
    QByteArray body;
    QByteArray contentType;
};

// The request was not sent, the connection failed or no answer came in time; `text` is the
// network layer's own description.
class HttpFailure : public std::runtime_error {
public:
    explicit HttpFailure(const QString &text) : std::runtime_error(text.toStdString()), text(text) {}
    QString text;
};

// Waits for `reply` (taking ownership) at most `timeout`; throws HttpFailure when the server gave
// no status. A reply still running at the time-out is aborted.
QCoro::Task<AiHttpAnswer> awaitReply(QNetworkReply *reply, std::chrono::milliseconds timeout);

// The body as text, decoded by the charset its content type names, UTF-8 otherwise.
QString bodyText(const AiHttpAnswer &answer);

// Aborts every request of `client` still on its way; each fails at once as a cancelled one.
void abortReplies(QNetworkAccessManager &client);

// The JSON object of a status-200 body. Anything else did not come from a model service: an
// AiException whose sentence names `address` (and, when `settable`, points at the setting).
Json replyObject(const QByteArray &body, const QString &address, bool settable = true);

// A base address trimmed of white space; empty gives `fallback`; otherwise one trailing "/" is
// dropped (only one).
QString trimBase(const QString &base, const QString &fallback);

// The service's own sentence in an error body ({"error": {"message": …}}), else the whole body.
QString errorMessage(const QString &body);

// A reply body read whole as one JSON object (the clients' static `read`, for tests and fuzzing);
// throws when it is not JSON or not an object.
Json parseReplyObject(const QByteArray &body);

// A model client over HTTP: the one request and reply every service shares. A send posts the
// client's JSON body to its request, awaits the whole answer within the time-out (aborting it
// then), words a send that did not reach the server and a status other than 200, and reads the
// turn out of the answer's JSON object. A client keeps what its service differs in: the address
// and headers, the body, the reading of the turn and its sentences for errors.
class HttpModelClient : public AiProvider {
public:
    // How a service is told apart where the shared code speaks of it.
    struct Service {
        // The sentence for a send that did not reach the server, given the network's reason.
        std::function<QString(const QString &why)> unreachable;
        // The address named when the answer is not a model service's, and whether Settings sets it.
        QString address;
        bool settable = true;
        // The turn in a status-200 answer's JSON object.
        AiTurn (*readObject)(const Json &response) = nullptr;
    };

    ~HttpModelClient() override;
    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }
    void abort() override;

    // The request body of one send, as its JSON text.
    virtual QByteArray body(const QList<AiMessage> &history, const QString &systemPrompt, const QList<AiTool> &tools,
                            AiToolChoice choice) const = 0;
    // The sentence for an answer whose status is not 200; `body` is its text.
    virtual QString _error(int status, const QString &body) const = 0;

protected:
    HttpModelClient(std::chrono::milliseconds timeout, Service service);
    // Where a send goes, with the service's own headers (the JSON content type is added).
    virtual QNetworkRequest request() const = 0;
    // One send's exchange: `body` posted and answered (post). A service that may ask for the
    // body in another form overrides it to send again.
    virtual QCoro::Task<AiHttpAnswer> exchange(QList<AiMessage> history, QString systemPrompt, QList<AiTool> tools,
                                               AiToolChoice choice);
    // `body` posted as JSON to request() and its whole answer, within the time-out; a send that
    // did not reach the server throws an AiException with the service's sentence.
    QCoro::Task<AiHttpAnswer> post(QByteArray body);

private:
    QCoro::Task<AiTurn> sendRequest(QList<AiMessage> history, QString systemPrompt, QList<AiTool> tools,
                                    AiToolChoice choice) final;

    std::chrono::milliseconds m_timeout;
    Service m_service;
    std::unique_ptr<QNetworkAccessManager> m_client;
};

} // namespace vexo

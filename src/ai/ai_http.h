// What the model clients and the transcriber share of HTTP: awaiting one reply with a time-out,
// decoding an error body, and the base-address rule.
#pragma once

#include "ai/ai_types.h"

#include <QByteArray>
#include <QString>
#include <chrono>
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

} // namespace vexo

// What the model clients and the transcriber share of HTTP: awaiting one reply with a time-out,
// decoding an error body, and the base-address rule.
#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include <stdexcept>

#include <qcoro/qcorotask.h>

class QNetworkReply;

namespace vexo {

// The outcome of a request that reached the server: its status and whole body.
struct HttpAnswer {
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
QCoro::Task<HttpAnswer> awaitReply(QNetworkReply *reply, std::chrono::milliseconds timeout);

// The body as text, decoded by the charset its content type names, UTF-8 otherwise.
QString bodyText(const HttpAnswer &answer);

// A base address trimmed of white space; empty gives `fallback`; otherwise one trailing "/" is
// dropped (only one).
QString trimBase(const QString &base, const QString &fallback);

} // namespace vexo

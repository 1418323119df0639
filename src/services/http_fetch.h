// One GET through the process's network access: the status, content type and body, awaited.
#pragma once

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>
#include <qcoro/qcorotask.h>

class QNetworkAccessManager;
class QNetworkReply;

namespace vexo {

struct HttpAnswer {
    bool reached = false; // a status came back (false: no network, refused, timed out, bad address)
    int status = 0;
    QByteArray contentType;
    QByteArray body;
};

// A new access manager owned by the application object: it is deleted as the application ends,
// before the application stops dispatching, so a reply or a closing connection still in flight on
// the manager's own thread never reaches a half-ended application (a crash at exit).
// Without an application object it is never deleted.
QNetworkAccessManager *newAppNetwork();

// The one access manager of the cover services; it lives as long as the application.
QNetworkAccessManager &coverNetwork();

// Sends `request` and collects the answer; the caller sets address, headers, redirect policy
// and time-out. An answer that broke off (see brokenOff) is not reached: half a picture is none.
QCoro::Task<HttpAnswer> httpFetch(QNetworkRequest request);

// Why the finished `reply`'s body is not whole, `received` bytes of it having been read: the
// transfer failed (the connection dropped, a time-out or abort, a broken chunk) or it ended
// before its Content-Length. Empty when it is whole. An HTTP error status is an answer, not a
// break. A body without a length that ends when the connection closes cannot be told from a
// whole one here: the caller compares it with the size it expects, when it knows one.
QString brokenOff(const QNetworkReply &reply, qint64 received);

// The body as text in the answer's character set: UTF-8 for JSON that names none, ISO-8859-1
// for anything else that names none or one that is not known.
QString decodeHttpText(const HttpAnswer &a);

} // namespace vexo

// One GET through the process's network access: the status, content type and body, awaited.
#pragma once

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>
#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

namespace vexo {

struct HttpAnswer {
    bool reached = false; // a status came back (false: no network, refused, timed out, bad address)
    int status = 0;
    QByteArray contentType;
    QByteArray body;
};

// The one access manager of the cover services; it lives for the process, since replies may
// still be finishing while the application ends.
QNetworkAccessManager &coverNetwork();

// Sends `request` and collects the answer; the caller sets address, headers, redirect policy
// and time-out.
QCoro::Task<HttpAnswer> httpFetch(QNetworkRequest request);

// The body as text in the answer's character set: UTF-8 for JSON that names none, ISO-8859-1
// for anything else that names none or one that is not known.
QString decodeHttpText(const HttpAnswer &a);

} // namespace vexo

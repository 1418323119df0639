/*
 * Splits an HTTP/1.x request head into its parts and finds the length of the body to come, without
 * touching a socket. parseHead must run before bodyLength, which reads the headers it stored; both
 * return a status that refuses the request, or none to go on. The query stays encoded until
 * queryItem is asked for a name.
 */
#include "services/lan_http_server.h"

#include <QUrl>

// Reading a request's head, apart from the server's connections so that it can be fuzzed on its own.
namespace vexo {

std::optional<QString> HttpRequest::queryItem(const QString &name) const
{
    // Splitting comes before decoding, so "a=1%262" yields "1&2". The first pair with the name
    // wins.
    for (const QByteArray &pair : query.split('&')) {
        const qsizetype eq = pair.indexOf('=');
        QByteArray key = eq < 0 ? pair : pair.left(eq);
        QByteArray value = eq < 0 ? QByteArray() : pair.mid(eq + 1);
        // Before percent-decoding, so that an encoded plus (%2B) survives as a plus.
        key.replace('+', ' ');
        if (QString::fromUtf8(QByteArray::fromPercentEncoding(key)) != name)
            continue;
        value.replace('+', ' ');
        return QString::fromUtf8(QByteArray::fromPercentEncoding(value));
    }
    return std::nullopt;
}

std::optional<int> LanHttpServer::parseHead(const QByteArray &head, HttpRequest &request)
{
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
    if (start.size() != 3 || !start[2].startsWith("HTTP/1.") || !start[1].startsWith('/'))
        return 400;
    request.method = start[0];
    const QByteArray target = start[1];
    const qsizetype q = target.indexOf('?');
    // Cut at the raw "?" first: an encoded %3F stays in the path.
    request.path = QUrl::fromPercentEncoding(q < 0 ? target : target.left(q));
    request.query = q < 0 ? QByteArray() : target.mid(q + 1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return 400;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        QByteArray &slot = request.headers[name];
        // Repeated headers are joined: two Content-Length lines of 5 become "5, 5", which
        // bodyLength refuses.
        slot = slot.isEmpty() ? value : slot + ", " + value;
    }
    return std::nullopt;
}

std::optional<int> LanHttpServer::bodyLength(const HttpRequest &head, qint64 &length)
{
    length = 0;
    if (head.headers.contains("transfer-encoding"))
        return 411;
    const QByteArray text = head.header("content-length");
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    // toLongLong accepts "+5", hence the extra test; a number too big for 64 bits fails here with
    // 400, not 413.
    if (!ok || n < 0 || text.contains('+') || text.contains(','))
        return 400;
    if (n > kMaxBody)
        return 413;
    length = n;
    return std::nullopt;
}

} // namespace vexo

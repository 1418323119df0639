// A tiny HTTP/1.1 server on 127.0.0.1 for tests: fixed answers by path, every request recorded.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <utility>

namespace vexo::test {

// Requests are handled on the event loop of the creating thread, so a test must keep that loop
// turning while its client waits. onData gathers bytes per socket until the request head is
// complete and records it. It then answers through respond, or parks the socket in m_waiting until
// release. A connection is closed after its one answer.
class LocalHttpServer : public QObject {
public:
    struct Answer {
        int status = 200;
        QByteArray contentType = "text/plain";
        QByteArray body;
        QByteArray extraHeaders; // further "Name: value\r\n" lines, such as a redirect's Location
    };
    struct Request {
        QByteArray target;                     // path and query as sent
        QHash<QByteArray, QByteArray> headers; // names in lower case
    };

    LocalHttpServer()
    {
        // Port 0 lets the system pick a free port, so several servers can run side by side. url
        // reads the port back.
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] { onData(s); });
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }

    QUrl url(const QString &pathAndQuery = {}) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(pathAndQuery));
    }
    void answer(const QByteArray &path, Answer a) { m_answers.insert(path, std::move(a)); }
    // While held, requests are recorded but not answered (a stalled server); `release` answers
    // those waiting and every later one.
    void hold() { m_held = true; }
    void release()
    {
        m_held = false;
        // The list is emptied before the first answer goes out, so each parked request is answered
        // once.
        const QList<QPair<QPointer<QTcpSocket>, QByteArray>> waiting = std::exchange(m_waiting, {});
        // The QPointer is null when the client gave up and its socket was deleted meanwhile.
        for (const auto &[s, target] : waiting)
            if (s)
                respond(s, target);
    }
    const QList<Request> &requests() const { return m_requests; }
    int count(const QByteArray &path) const
    {
        int n = 0;
        for (const Request &r : m_requests)
            n += r.target.split('?').first() == path;
        return n;
    }

private:
    void onData(QTcpSocket *s)
    {
        QByteArray &buf = m_buffers[s];
        buf += s->readAll();
        // A head may arrive in pieces, so an incomplete one stays in the buffer for the next
        // readyRead.
        const int end = buf.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = buf.left(end).split('\n');
        // buf refers into m_buffers and is invalid from here on, so the lines are copied out
        // first.
        m_buffers.remove(s);
        Request req;
        const QList<QByteArray> first = lines.first().trimmed().split(' ');
        req.target = first.value(1);
        for (int i = 1; i < lines.size(); ++i) {
            const int colon = lines[i].indexOf(':');
            if (colon > 0)
                req.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        m_requests << req;
        if (m_held) {
            m_waiting << qMakePair(QPointer<QTcpSocket>(s), req.target);
            return;
        }
        respond(s, req.target);
    }

    void respond(QTcpSocket *s, const QByteArray &target)
    {
        const Answer a = m_answers.value(target.split('?').first(), Answer{404, "text/plain", "not found"});
        // extraHeaders must end in "\r\n" when set, since the Connection line follows it directly.
        QByteArray out = "HTTP/1.1 " + QByteArray::number(a.status) + " X\r\nContent-Type: " + a.contentType +
                         "\r\nContent-Length: " + QByteArray::number(a.body.size()) + "\r\n" + a.extraHeaders +
                         "Connection: close\r\n\r\n" + a.body;
        s->write(out);
        // The socket closes once the written bytes are sent, and its disconnected signal then
        // deletes it.
        s->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QByteArray, Answer> m_answers;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<Request> m_requests;
    bool m_held = false;
    QList<QPair<QPointer<QTcpSocket>, QByteArray>> m_waiting;
};

} // namespace vexo::test

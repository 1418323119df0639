// A small HTTP/1.1 server on 127.0.0.1 that records every request with its body and answers by
// path; connections stay open between requests, as a real service's would. A path can be set to
// never answer, for time-outs.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <optional>
#include <utility>

#ifdef __linux__
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

namespace vexo::test {

class RecordingServer : public QObject {
public:
    struct Answer {
        int status = 200;
        QByteArray contentType = "application/json";
        QByteArray body;
        bool hang = false; // read the request, never answer
        bool hold = false; // read the request, answer when release() is called
    };
    struct Request {
        QByteArray method;
        QByteArray target;
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };

    RecordingServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] { onData(s); });
                QObject::connect(s, &QTcpSocket::disconnected, s, [this, s] {
                    m_conns.remove(s);
                    s->deleteLater();
                });
            }
        });
    }

    QString base(const QString &path = {}) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    void answer(const QByteArray &path, Answer a) { m_answers.insert(path, std::move(a)); }
    void answerJson(const QByteArray &path, const QByteArray &json, int status = 200)
    {
        answer(path, Answer{status, "application/json", json, false});
    }
    // Answers the next request to `path` once, before the standing answer; several queue up.
    void queueJson(const QByteArray &path, const QByteArray &json, int status = 200)
    {
        m_queued[path].append(Answer{status, "application/json", json, false});
    }
    // Answers the next request to `path` once, but only when release() is called.
    void queueHeld(const QByteArray &path, const QByteArray &json, int status = 200)
    {
        m_queued[path].append(Answer{status, "application/json", json, false, true});
    }
    // Answers the requests that are held; true when there was one.
    bool release()
    {
        const bool any = !m_held.isEmpty();
        for (const auto &[socket, a] : std::exchange(m_held, {}))
            if (socket)
                write(socket, a);
        return any;
    }
    qsizetype held() const { return m_held.size(); }
    const QList<Request> &requests() const { return m_requests; }
    void setRecording(bool on) { m_recording = on; } // off for benchmarks, which send thousands
    const Request &last() const { return m_requests.last(); }
    void clear() { m_requests.clear(); }

private:
    // What has arrived on one connection: the bytes not yet used, and the request whose head is
    // read while its body is still coming.
    struct Conn {
        QByteArray buf;
        qsizetype scanned = 0; // no head ends before this offset
        std::optional<Request> head;
        qsizetype length = -1; // of the body, or -1 when chunked
    };

    void onData(QTcpSocket *s)
    {
        Conn &c = m_conns[s];
        c.buf += s->readAll();
#ifdef TCP_QUICKACK
        // Acknowledge at once, as a busy service does: a delayed acknowledgement would hold back
        // the client's last segment for 40 ms and hide every other cost in the figures.
        const int one = 1;
        ::setsockopt(int(s->socketDescriptor()), IPPROTO_TCP, TCP_QUICKACK, &one, sizeof one);
#endif
        for (;;) {
            if (!c.head) {
                const qsizetype end = c.buf.indexOf("\r\n\r\n", c.scanned);
                if (end < 0) {
                    c.scanned = std::max<qsizetype>(0, c.buf.size() - 3);
                    return;
                }
                Request req;
                const QList<QByteArray> lines = c.buf.left(end).split('\n');
                const QList<QByteArray> first = lines.first().trimmed().split(' ');
                req.method = first.value(0);
                req.target = first.value(1);
                for (qsizetype i = 1; i < lines.size(); ++i) {
                    const qsizetype colon = lines[i].indexOf(':');
                    if (colon > 0)
                        req.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
                }
                c.buf.remove(0, end + 4);
                c.scanned = 0;
                c.length = req.headers.value("transfer-encoding").toLower() == "chunked"
                               ? -1
                               : req.headers.value("content-length", "0").toLongLong();
                c.head = std::move(req);
            }
            Request &req = *c.head;
            if (c.length >= 0) {
                if (c.buf.size() < c.length)
                    return;
                req.body = c.buf.left(c.length);
                c.buf.remove(0, c.length);
            } else {
                qsizetype used = 0;
                QByteArray body;
                for (;;) {
                    const qsizetype lineEnd = c.buf.indexOf("\r\n", used);
                    if (lineEnd < 0)
                        return;
                    bool ok = false;
                    const qsizetype size =
                        c.buf.mid(used, lineEnd - used).split(';').first().trimmed().toLongLong(&ok, 16);
                    if (!ok || c.buf.size() < lineEnd + 2 + size + 2)
                        return;
                    body += c.buf.mid(lineEnd + 2, size);
                    used = lineEnd + 2 + size + 2;
                    if (size == 0)
                        break;
                }
                req.body = body;
                c.buf.remove(0, used);
            }
            const QByteArray path = req.target.split('?').first();
            const Answer a = !m_queued.value(path).isEmpty()
                                 ? m_queued[path].takeFirst()
                                 : m_answers.value(path, Answer{404, "text/plain", "not found", false});
            if (m_recording)
                m_requests << req;
            c.head.reset();
            if (a.hang)
                continue;
            if (a.hold) {
                m_held.append({QPointer<QTcpSocket>(s), a});
                continue;
            }
            write(s, a);
        }
    }

    static void write(QTcpSocket *s, const Answer &a)
    {
        s->write("HTTP/1.1 " + QByteArray::number(a.status) + " X\r\nContent-Type: " + a.contentType +
                 "\r\nContent-Length: " + QByteArray::number(a.body.size()) + "\r\n\r\n" + a.body);
    }

    QHash<QByteArray, Answer> m_answers;
    QHash<QByteArray, QList<Answer>> m_queued;
    QHash<QTcpSocket *, Conn> m_conns;
    QList<Request> m_requests;
    QList<std::pair<QPointer<QTcpSocket>, Answer>> m_held;
    bool m_recording = true;
    QTcpServer m_server{this}; // last: its sockets close while the members above still exist
};

} // namespace vexo::test

// A small HTTP/1.1 server on 127.0.0.1 that records every request with its body and answers by
// path; connections stay open between requests, as a real service's would. A path can be set to
// never answer, for time-outs.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace vexo::test {

class RecordingServer : public QObject {
public:
    struct Answer {
        int status = 200;
        QByteArray contentType = "application/json";
        QByteArray body;
        bool hang = false; // read the request, never answer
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
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] { onData(s); });
                QObject::connect(s, &QTcpSocket::disconnected, s, [this, s] {
                    m_buffers.remove(s);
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
    const QList<Request> &requests() const { return m_requests; }
    const Request &last() const { return m_requests.last(); }
    void clear() { m_requests.clear(); }

private:
    void onData(QTcpSocket *s)
    {
        QByteArray &buf = m_buffers[s];
        buf += s->readAll();
        for (;;) {
            const qsizetype end = buf.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            Request req;
            const QList<QByteArray> lines = buf.left(end).split('\n');
            const QList<QByteArray> first = lines.first().trimmed().split(' ');
            req.method = first.value(0);
            req.target = first.value(1);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                if (colon > 0)
                    req.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
            }
            qsizetype used = end + 4;
            if (req.headers.value("transfer-encoding").toLower() == "chunked") {
                for (;;) {
                    const qsizetype lineEnd = buf.indexOf("\r\n", used);
                    if (lineEnd < 0)
                        return;
                    bool ok = false;
                    const qsizetype size =
                        buf.mid(used, lineEnd - used).split(';').first().trimmed().toLongLong(&ok, 16);
                    if (!ok || buf.size() < lineEnd + 2 + size + 2)
                        return;
                    req.body += buf.mid(lineEnd + 2, size);
                    used = lineEnd + 2 + size + 2;
                    if (size == 0)
                        break;
                }
            } else {
                const qsizetype length = req.headers.value("content-length", "0").toLongLong();
                if (buf.size() < used + length)
                    return;
                req.body = buf.mid(used, length);
                used += length;
            }
            buf.remove(0, used);
            m_requests << req;
            const Answer a =
                m_answers.value(req.target.split('?').first(), Answer{404, "text/plain", "not found", false});
            if (a.hang)
                continue;
            s->write("HTTP/1.1 " + QByteArray::number(a.status) + " X\r\nContent-Type: " + a.contentType +
                     "\r\nContent-Length: " + QByteArray::number(a.body.size()) + "\r\n\r\n" + a.body);
        }
    }

    QHash<QByteArray, Answer> m_answers;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<Request> m_requests;
    QTcpServer m_server; // last: its sockets close while the members above still exist
};

} // namespace vexo::test

// Fakes of the meetings section's platform pieces: a recorder that writes a small file and
// counts its calls, a clipboard that keeps the text, and a transcription server that holds its
// answer until the test releases it.
#pragma once

#include "services/audio_recorder.h"
#include "services/text_clipboard.h"

#include <QFile>
#include <QHash>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <utility>

namespace vexo::test {

// A test shares this with the FakeRecorder it hands over: it sets check and stopAnswersNone to
// steer the answers, and reads calls and path to see what was asked. Both sides hold it by
// shared_ptr, so it can still be read once the recorder is gone.
struct RecorderLog {
    MicCheck check = MicCheck::ready;
    bool stopAnswersNone = false;
    QStringList calls;
    QString path;
};

class FakeRecorder : public AudioRecorder {
public:
    explicit FakeRecorder(std::shared_ptr<RecorderLog> log) : m_log(std::move(log)) {}
    QCoro::Task<MicCheck> check() override
    {
        m_log->calls << QStringLiteral("check");
        co_return m_log->check;
    }
    QCoro::Task<> start(QString path) override
    {
        m_log->calls << QStringLiteral("start");
        // The path is noted before the file is opened, so a test can read it even when the open
        // fails and RecorderError is thrown.
        m_log->path = path;
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            throw RecorderError("cannot write");
        f.write("RIFF-fake");
        co_return;
    }
    QCoro::Task<> pause() override
    {
        m_log->calls << QStringLiteral("pause");
        co_return;
    }
    QCoro::Task<> resume() override
    {
        m_log->calls << QStringLiteral("resume");
        co_return;
    }
    QCoro::Task<std::optional<QString>> stop() override
    {
        m_log->calls << QStringLiteral("stop");
        // With an empty answer the file written by start() stays on disk, and the caller has to
        // fall back on the path it passed there.
        if (m_log->stopAnswersNone)
            co_return std::nullopt;
        co_return std::optional<QString>(m_log->path); // a copy: co_return may move from what it is given
    }

private:
    std::shared_ptr<RecorderLog> m_log;
};

class FakeClipboard : public TextClipboard {
public:
    void setText(const QString &text) override { this->text = text; }
    QString text;
};

// Answers POSTs on 127.0.0.1 with a fixed status and body once the whole request has arrived;
// while held, the answers wait for release().
class HeldServer : public QObject {
public:
    HeldServer()
    {
        // Port 0 lets the system choose a free port; base() asks the server which one it got.
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several waiting sockets, so they are taken
            // until none is left.
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] { onData(s); });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1/v1").arg(m_server.serverPort()); }
    void setAnswer(int status, const QByteArray &json)
    {
        m_status = status;
        m_body = json;
    }
    void hold() { m_held = true; }
    void release()
    {
        m_held = false;
        // The waiting list is emptied before any answer goes out. A socket deleted while it was
        // held has turned its QPointer null and is skipped.
        for (const QPointer<QTcpSocket> &s : std::exchange(m_waiting, {}))
            if (s)
                answer(s);
    }
    int requests() const { return m_requests; }
    int waiting() const { return int(m_waiting.size()); }
    QList<QByteArray> targets;

private:
    void onData(QTcpSocket *s)
    {
        // A request may arrive in pieces, so the bytes gather per socket, and each early return
        // below waits for the next readyRead.
        QByteArray &buf = m_bufs[s];
        buf += s->readAll();
        const qsizetype end = buf.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray head = buf.left(end).toLower();
        if (head.contains("transfer-encoding: chunked")) {
            if (!buf.endsWith("\r\n0\r\n\r\n"))
                return;
        } else {
            const qsizetype at = head.indexOf("content-length:");
            // 15 is the length of "content-length:", so "content-length: 42" gives 42. Without
            // that header the body counts as empty.
            const qsizetype length =
                at < 0 ? 0 : head.mid(at + 15, head.indexOf('\r', at) - at - 15).trimmed().toLongLong();
            // The 4 covers the blank line that ends the headers.
            if (buf.size() < end + 4 + length)
                return;
        }
        // From "POST /v1/x HTTP/1.1" this keeps "/v1/x": the search from index 5 skips the space
        // after POST and finds the one behind the target.
        targets << buf.left(buf.indexOf(' ', 5)).mid(buf.indexOf(' ') + 1);
        buf.clear();
        // Requests count on arrival, so a held one is already included.
        ++m_requests;
        if (m_held)
            m_waiting << s;
        else
            answer(s);
    }
    void answer(QTcpSocket *s)
    {
        // Status and body are read here, so a setAnswer() made during a hold also applies to the
        // requests already waiting.
        s->write("HTTP/1.1 " + QByteArray::number(m_status) +
                 " X\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                 QByteArray::number(m_body.size()) + "\r\n\r\n" + m_body);
        s->flush();
    }

    int m_status = 200;
    QByteArray m_body = R"({"text":"Hello."})";
    bool m_held = false;
    int m_requests = 0;
    QList<QPointer<QTcpSocket>> m_waiting;
    QHash<QTcpSocket *, QByteArray> m_bufs;
    QTcpServer m_server{this};
};

} // namespace vexo::test

#include "services/lan_http_server.h"

#include "services/timer_source.h"

#include <QTcpSocket>
#include <QUrl>

namespace vexo {

HttpResponse HttpResponse::text(int status, const QString &text)
{
    return {status, QByteArrayLiteral("text/plain; charset=utf-8"), text.toUtf8()};
}

HttpResponse HttpResponse::json(QByteArray body)
{
    return {200, QByteArrayLiteral("application/json; charset=utf-8"), std::move(body)};
}

HttpResponse HttpResponse::bytes(QByteArray body)
{
    return {200, QByteArrayLiteral("application/octet-stream"), std::move(body)};
}

// Reads one request from its socket and sends its answer; lives as the socket's child.
class LanHttpServer::Connection : public QObject {
public:
    Connection(QTcpSocket *socket, LanHttpServer *server)
        : QObject(socket), m_socket(socket), m_server(server), m_limits(server->m_limits), m_peer(socket->peerAddress())
    {
        m_request.peer = m_peer;
        m_server->opened(this);
        m_timer = TimerSource::instance().make(
            [this] {
                m_socket->abort();
                release();
            },
            false);
        connect(socket, &QTcpSocket::readyRead, this, &Connection::read);
        connect(socket, &QTcpSocket::bytesWritten, this, [this](qint64 n) {
            if (m_state == State::Done)
                progressed(n);
        });
        connect(socket, &QTcpSocket::disconnected, this, &Connection::release);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // The whole head within headTime of the connect: bytes arriving meanwhile do not extend it.
        m_timer->start(m_limits.headTime);
    }
    ~Connection() override { release(); }

    const QHostAddress &peer() const { return m_peer; }
    // Nothing of a request has been read whole yet: closing it loses no work.
    bool idle() const { return m_state == State::Head; }
    // Closes it at once, unanswered.
    void drop()
    {
        m_socket->abort();
        release();
        m_socket->deleteLater();
    }

    // Sends `response` and closes the connection once it is out.
    void answer(const HttpResponse &response)
    {
        m_state = State::Done;
        m_socket->write(responseHead(response));
        m_socket->write(response.body);
        m_socket->disconnectFromHost(); // after the pending bytes are written
        if (m_socket->state() != QAbstractSocket::UnconnectedState)
            awaitProgress();
    }

private:
    enum class State { Head, Body, Serving, Done };

    // The connection no longer counts against its address once it is closed, before the socket
    // itself is gone.
    void release()
    {
        if (m_counted && m_server)
            m_server->closed(this);
        m_counted = false;
    }

    // A body or an answer under way: dropped after `idle` unless progressBytes move meanwhile.
    void awaitProgress()
    {
        m_moved = 0;
        m_timer->start(m_limits.idle);
    }
    void progressed(qint64 bytes)
    {
        m_moved += bytes;
        if (m_moved >= m_limits.progressBytes)
            awaitProgress();
    }

    void read()
    {
        if (m_state == State::Serving || m_state == State::Done) {
            m_socket->readAll(); // whatever follows the one request is not read
            return;
        }
        if (m_state == State::Head) {
            m_head += m_socket->readAll();
            const qsizetype end = m_head.indexOf("\r\n\r\n");
            if (end < 0) {
                if (m_head.size() > kMaxHead)
                    answer(HttpResponse::empty(431));
                return;
            }
            if (end > kMaxHead) {
                answer(HttpResponse::empty(431));
                return;
            }
            QByteArray rest = m_head.mid(end + 4);
            m_head.truncate(end);
            if (auto refused = parseHead()) {
                answer(*refused);
                return;
            }
            m_state = State::Body;
            awaitProgress();
            m_request.body.reserve(std::min<qint64>(m_length, qint64(16) << 20)); // grows as bytes come
            m_request.body += rest.left(m_length);
            progressed(m_request.body.size());
        } else {
            // Straight into the body, which grows by doubling up to the announced length.
            QByteArray &body = m_request.body;
            const qsizetype have = body.size();
            const qint64 take = std::min<qint64>(m_length - have, m_socket->bytesAvailable());
            if (body.capacity() < have + take)
                body.reserve(std::min<qint64>(m_length, std::max<qint64>(2 * body.capacity(), have + take)));
            body.resize(have + take);
            const qint64 got = m_socket->read(body.data() + have, take);
            body.resize(have + std::max<qint64>(got, 0));
            progressed(std::max<qint64>(got, 0));
        }
        if (m_request.body.size() >= m_length) {
            m_state = State::Serving;
            m_timer->stop(); // the handler takes the time it needs
            serve(QPointer<Connection>(this), m_server->m_handler, std::move(m_request));
        }
    }

    // Parses the request line and headers, then asks the gate; an answer refuses the request.
    std::optional<HttpResponse> parseHead()
    {
        if (auto status = LanHttpServer::parseHead(m_head, m_request))
            return HttpResponse::empty(*status);
        if (m_server->m_gate)
            if (auto answer = m_server->m_gate(m_request))
                return answer;
        if (auto status = LanHttpServer::bodyLength(m_request, m_length))
            return HttpResponse::empty(*status);
        if (m_length > 0 && m_request.header("expect").toLower() == "100-continue")
            m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
        return std::nullopt;
    }

    QTcpSocket *m_socket;
    QPointer<LanHttpServer> m_server;
    const Limits m_limits;
    const QHostAddress m_peer;
    std::unique_ptr<ServiceTimer> m_timer;
    bool m_counted = true;
    qint64 m_moved = 0; // bytes moved since the timer last started
    State m_state = State::Head;
    QByteArray m_head;
    qint64 m_length = 0;
    HttpRequest m_request;
};

LanHttpServer::LanHttpServer(Gate gate, Handler handler, QObject *parent, Limits limits)
    : QObject(parent), m_gate(std::move(gate)), m_handler(std::move(handler)), m_limits(limits)
{
    connect(&m_server, &QTcpServer::newConnection, this, &LanHttpServer::accept);
}

LanHttpServer::~LanHttpServer() { close(); }

bool LanHttpServer::listen(const QHostAddress &address, quint16 port) { return m_server.listen(address, port); }

void LanHttpServer::close()
{
    m_server.close();
    // Connections are children of the listening server; dropping them here frees them at once.
    const auto sockets = m_server.findChildren<QTcpSocket *>(Qt::FindDirectChildrenOnly);
    for (QTcpSocket *s : sockets) {
        s->abort();
        delete s;
    }
}

void LanHttpServer::accept()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        const QHostAddress peer = socket->peerAddress();
        const int held = m_open.value(peer);
        if (held >= m_limits.perPeer || (m_total >= m_limits.total && !makeRoomFor(held))) {
            // Refused at once: a held connection costs the refused side nothing here.
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            socket->write(responseHead(HttpResponse::empty(503)));
            socket->disconnectFromHost();
            continue;
        }
        new Connection(socket, this);
    }
}

bool LanHttpServer::makeRoomFor(int held)
{
    // The address holding the most gives up its oldest connection that has not sent a request
    // yet, so that a few addresses holding idle connections never lock a newcomer out.
    QHostAddress most;
    int mostHeld = 0;
    for (auto it = m_open.cbegin(); it != m_open.cend(); ++it)
        if (it.value() > mostHeld) {
            most = it.key();
            mostHeld = it.value();
        }
    if (mostHeld <= held)
        return false;
    for (Connection *c : std::as_const(m_connections))
        if (c->peer() == most && c->idle()) {
            c->drop();
            return true;
        }
    return false;
}

void LanHttpServer::opened(Connection *connection)
{
    ++m_open[connection->peer()];
    ++m_total;
    m_connections.append(connection);
}

void LanHttpServer::closed(Connection *connection)
{
    if (--m_open[connection->peer()] <= 0)
        m_open.remove(connection->peer());
    --m_total;
    m_connections.removeOne(connection);
}

QCoro::Task<> LanHttpServer::serve(QPointer<Connection> connection, Handler handler, HttpRequest request)
{
    HttpResponse response;
    try {
        auto answering = handler(std::move(request));
        response = co_await answering;
    } catch (const std::exception &e) {
        response = HttpResponse::text(500, QString::fromUtf8(e.what()));
    } catch (...) {
        response = HttpResponse::text(500, QStringLiteral("unknown error"));
    }
    if (connection)
        connection->answer(response);
}

QByteArray LanHttpServer::responseHead(const HttpResponse &response)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    if (!response.contentType.isEmpty())
        head += "Content-Type: " + response.contentType + "\r\n";
    head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\nConnection: close\r\n\r\n";
    return head;
}

QByteArray LanHttpServer::reasonPhrase(int status)
{
    switch (status) {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 411:
        return "Length Required";
    case 413:
        return "Payload Too Large";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

} // namespace vexo

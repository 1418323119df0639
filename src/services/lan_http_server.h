// A small HTTP/1.1 server for LAN sync: one request per connection, the answer closed after its
// body. A gate sees every request's head before its body is read, so a request that is refused
// (a wrong pairing code, a body over kMaxBody) costs no memory and writes nothing. Handlers are
// coroutines on the thread of the server; several requests may be in progress at once.
//
// It holds under load: one address keeps at most Limits::perPeer connections open (the server
// at most Limits::total); a connection over the first is answered 503 and closed at once. When
// the server is full, a newcomer whose address holds fewer connections than the address holding
// the most takes the place of that address's oldest connection that has not sent a whole request
// head yet; only when there is none is it answered 503. So a new peer can always pull. A
// request's head must be whole within Limits::headTime of the connect, whatever arrives
// meanwhile; a body, and the sending of an answer, is dropped after Limits::idle without
// progress, where only Limits::progressBytes moved count as progress, so a trickle of bytes
// holds no connection open. Its timers come from TimerSource, so tests drive them.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <chrono>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QTcpSocket;

namespace vexo {

struct HttpRequest {
    QByteArray method;                     // as sent: "GET", "POST", …
    QString path;                          // percent-decoded, without the query
    QByteArray query;                      // as sent, without the "?"
    QHash<QByteArray, QByteArray> headers; // names in lower case; repeated ones joined by ", "
    QByteArray body;
    QHostAddress peer;

    // The query parameter `name` decoded as a query component ("+" is a blank, %XX a byte, the
    // bytes UTF-8), or none when absent.
    std::optional<QString> queryItem(const QString &name) const;
    QByteArray header(const QByteArray &lowerName) const { return headers.value(lowerName); }
};

struct HttpResponse {
    int status = 200;
    QByteArray contentType; // none when empty
    QByteArray body;

    static HttpResponse empty(int status) { return {status, {}, {}}; }
    static HttpResponse text(int status, const QString &text);
    static HttpResponse json(QByteArray body);
    static HttpResponse bytes(QByteArray body);
};

// What one server allows its connections (LanHttpServer, above).
struct HttpLimits {
    int perPeer = 32;                                              // open connections of one address
    int total = 128;                                               // open connections in all
    std::chrono::milliseconds headTime = std::chrono::seconds(10); // from the connect to the head's end
    std::chrono::milliseconds idle = std::chrono::minutes(2);      // a body or an answer without progress
    qint64 progressBytes = 64 << 10;                               // bytes that count as progress
};

class LanHttpServer : public QObject {
    Q_OBJECT
public:
    // Sees the head of a request (no body yet); an answer ends the request there.
    using Gate = std::function<std::optional<HttpResponse>(const HttpRequest &head)>;
    // Answers a complete request; what it throws is answered 500 with the error's text.
    using Handler = std::function<QCoro::Task<HttpResponse>(HttpRequest request)>;

    static constexpr qint64 kMaxBody = qint64(512) << 20; // larger bodies get 413
    static constexpr qint64 kMaxHead = 64 << 10;          // request line and headers

    using Limits = HttpLimits;

    LanHttpServer(Gate gate, Handler handler, QObject *parent = nullptr, Limits limits = {});
    ~LanHttpServer() override;

    // Listens on `address`:`port`; false with serverError()/errorString() on failure.
    bool listen(const QHostAddress &address, quint16 port);
    QAbstractSocket::SocketError serverError() const { return m_server.serverError(); }
    QString errorString() const { return m_server.errorString(); }
    quint16 port() const { return m_server.serverPort(); }
    bool isListening() const { return m_server.isListening(); }
    // Stops listening and drops every open connection at once; answers still being worked out
    // are never sent.
    void close();
    // Connections accepted and not yet closed (refused ones not counted).
    int openConnections() const { return m_total; }

    static QByteArray reasonPhrase(int status);

    // The request line and headers of `head` (the bytes before the blank line) into `request`;
    // the status of a refusal (400) when they cannot be read.
    static std::optional<int> parseHead(const QByteArray &head, HttpRequest &request);
    // The announced body length of a parsed head into `length` (0 without one); the status of a
    // refusal: 411 for a chunked body, 400 for a length that is not a plain number, 413 over
    // kMaxBody.
    static std::optional<int> bodyLength(const HttpRequest &head, qint64 &length);

private:
    class Connection;
    void accept();
    void opened(Connection *connection);
    void closed(Connection *connection);
    // Closes an idle connection of the address holding the most, when that is more than `held`;
    // false when there is none to close.
    bool makeRoomFor(int held);
    static QCoro::Task<> serve(QPointer<Connection> connection, Handler handler, HttpRequest request);
    static QByteArray responseHead(const HttpResponse &response); // status line and headers

    Gate m_gate;
    Handler m_handler;
    Limits m_limits;
    QTcpServer m_server;
    QHash<QHostAddress, int> m_open;   // open connections by peer address
    QList<Connection *> m_connections; // open connections, oldest first
    int m_total = 0;
};

} // namespace vexo

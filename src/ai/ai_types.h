// The conversation model that the model clients, the assistant's session loop, its tools, the
// chat store and the assistant screen share: roles, messages, tool calls and their results, the
// tools offered to a model, one model reply, the error type of the clients and the provider
// interface. All are values, made once and not changed afterwards: a loop that needs a
// different message replaces it in its list.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>
#include <exception>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vexo {

// JSON that keeps its keys in the order they were parsed or written: request bodies fix their
// key order, and a model's own arguments are later listed back in the model's order.
using Json = nlohmann::ordered_json;

// Text of a JSON value where a reply field is read "as text": a string as it is, a missing or
// null value as "", anything else as its compact JSON text.
QString jsonText(const Json &value);
// The member `key` of an object, or null when `object` is no object or lacks it.
const Json &jsonField(const Json &object, const char *key);
inline Json jsonString(const QString &text) { return text.toStdString(); }

// Who speaks. The chat store keeps the name ("user", "assistant", "tool").
enum class AiRole { user, assistant, tool };
QString aiRoleName(AiRole role);
std::optional<AiRole> aiRoleFromName(const QString &name);
QString toString(AiRole role); // "AiRole." and the name

// A call a model asks for. `id` is the service's, or one the client made when it gave none;
// `input` is always a JSON object (possibly empty), its keys in the model's order.
struct AiToolCall {
    QString id;
    QString name; // the tool's wire name
    Json input = Json::object();

    friend bool operator==(const AiToolCall &, const AiToolCall &) = default;
};

// The answer to one call: plain text for the model, marked when the tool failed.
struct AiToolResult {
    QString callId;
    QString name;
    QString content;
    bool isError = false;

    friend bool operator==(const AiToolResult &, const AiToolResult &) = default;
};

// A tool offered to a model; `parameters` is a JSON Schema object.
struct AiTool {
    QString name;
    QString description;
    Json parameters = Json::object();
};

struct AiTurn;

// What one model client made of one message for its requests: the message's JSON text (for a
// tool message, several comma-separated objects; empty when it sends nothing) and whether that
// holds tool blocks.
struct AiEncoded {
    QByteArray json;
    bool toolBlocks = false;
};

// One message of a conversation, an immutable value (copies share its data):
//  - user: `text` is what goes to the model (attached documents already composed in);
//  - assistant: `text` is the visible answer, `toolCalls` the calls it asks for, `raw` the reply
//    content exactly as `rawProvider` sent it ("openai", "anthropic" or "ollama"), so that the
//    same provider is sent back its own blocks; null on replies the program makes itself;
//  - tool: one result per call of the assistant message just before it, in call order; "" text.
// A tool message always directly follows the assistant message whose calls it answers.
class AiMessage {
public:
    AiMessage(); // an empty user message

    static AiMessage user(const QString &text);
    // A reply the program makes itself (a fixed sentence, a refusal): no raw content.
    static AiMessage assistant(const QString &text, const QList<AiToolCall> &calls = {}, const QString &reasoning = {});
    // The assistant message of a model reply, keeping its raw content for replay.
    static AiMessage fromTurn(const AiTurn &turn);
    static AiMessage tool(const QList<AiToolResult> &results);
    // Any message with every field given, as the chat store reads them back.
    static AiMessage make(AiRole role, const QString &text, const QList<AiToolCall> &toolCalls,
                          const QList<AiToolResult> &toolResults, const Json &raw,
                          const std::optional<QString> &rawProvider, const QString &reasoning);

    AiRole role() const { return d->role; }
    const QString &text() const { return d->text; }
    const QList<AiToolCall> &toolCalls() const { return d->toolCalls; }
    const QList<AiToolResult> &toolResults() const { return d->toolResults; }
    const Json &raw() const { return d->raw; } // null when there is no raw content
    const std::optional<QString> &rawProvider() const { return d->rawProvider; }
    const QString &reasoning() const { return d->reasoning; }

    // True when a client named `provider` may send this message back from `raw`.
    bool replaysFor(const QString &provider) const
    {
        return d->role == AiRole::assistant && !d->raw.is_null() && d->rawProvider == provider;
    }

    // For the model clients: what client number `client` (0 to 2) makes of this message with
    // `make`, made on the first call and kept, since the message never changes. The session
    // sends its growing history again at every step; each message is encoded once.
    const AiEncoded &encoded(int client, AiEncoded (*make)(const AiMessage &)) const;

    friend bool operator==(const AiMessage &a, const AiMessage &b);

private:
    struct Data {
        AiRole role = AiRole::user;
        QString text;
        QList<AiToolCall> toolCalls;
        QList<AiToolResult> toolResults;
        Json raw;
        std::optional<QString> rawProvider;
        QString reasoning;

        // Filled on first use by the clients; a message may be read on more than one thread.
        mutable QMutex mutex;
        mutable std::optional<AiEncoded> encoded[3];
    };
    explicit AiMessage(std::shared_ptr<Data> data);
    std::shared_ptr<const Data> d;
};

// One reply of a model, made by a client from one response.
struct AiTurn {
    QString text;
    QList<AiToolCall> toolCalls; // in the order the service listed them
    // OpenAI-compatible and Ollama: the response's message object; Anthropic: its list of
    // content blocks; null on a refusal.
    Json raw;
    QString provider;
    std::optional<QString> refusal;      // a sentence for the user when the service refused
    std::optional<QString> finishReason; // the OpenAI-compatible service's, for its first choice
    QString reasoning;

    static AiTurn refused(const QString &provider, const QString &sentence);
};

// What the model clients throw for every failure the user should see: `message` is one finished
// sentence for the error bar.
class AiException : public std::exception {
public:
    explicit AiException(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// Whether the model may call one of the tools of a request. The session's wrap-up request asks
// for an answer without tools: it passes its tools with `none`. The OpenAI-compatible and Ollama
// clients then send no tools at all; the Anthropic service rejects a history with tool blocks and
// no tool definitions, so that client sends the tools with a tool choice of "none" instead.
enum class AiToolChoice { automatic, none };

// A model client. `send` posts one non-streamed request with the conversation so far (oldest
// first; never changed), the system prompt and the tools (an empty list sends no tools field),
// and gives the model's reply. A failed connection, a time-out, any status but 200 and a success
// body that is not a JSON object (whatever answered is no model service) throw AiException.
// An assistant message whose raw content came from this same client is sent back as received;
// any other is rebuilt from its text and calls, so a chat may go on with another provider.
// The provider must outlive the task; the session loop awaits each send before the next.
class AiProvider {
public:
    virtual ~AiProvider() = default;

    QCoro::Task<AiTurn> send(QList<AiMessage> history, QString systemPrompt, QList<AiTool> tools,
                             AiToolChoice choice = AiToolChoice::automatic)
    {
        return sendRequest(std::move(history), std::move(systemPrompt), std::move(tools), choice);
    }
    // Cuts short the requests on their way: each send fails at once (as a connection failure).
    virtual void abort() {}

protected:
    virtual QCoro::Task<AiTurn> sendRequest(QList<AiMessage> history, QString systemPrompt, QList<AiTool> tools,
                                            AiToolChoice choice) = 0;
};

} // namespace vexo

#include "ai/ollama_provider.h"

#include "ai/ai_http.h"
#include "ai/reply_text.h"

#include <QNetworkReply>
#include <QNetworkRequest>

namespace vexo {

namespace {
const QString kProvider = QStringLiteral("ollama");
} // namespace

OllamaProvider::OllamaProvider(const QString &base, const QString &model)
    : m_base(_trim(base)), m_model(model.trimmed().isEmpty() ? kDefaultModel : model.trimmed()),
      m_client(std::make_unique<QNetworkAccessManager>())
{
}

QString OllamaProvider::_trim(const QString &base) { return trimBase(base, kDefaultBase); }

void OllamaProvider::_encode(const AiMessage &message, Json &out)
{
    switch (message.role) {
    case AiRole::tool:
        for (const AiToolResult &r : message.toolResults)
            out.push_back(
                Json{{"role", "tool"}, {"tool_name", jsonString(r.name)}, {"content", jsonString(r.content)}});
        return;
    case AiRole::assistant: {
        if (message.replaysFor(kProvider)) {
            out.push_back(message.raw);
            return;
        }
        Json m{{"role", "assistant"}, {"content", jsonString(message.text)}};
        if (!message.toolCalls.isEmpty()) {
            Json calls = Json::array();
            for (const AiToolCall &c : message.toolCalls)
                calls.push_back(Json{{"function", {{"name", jsonString(c.name)}, {"arguments", c.input}}}});
            m["tool_calls"] = std::move(calls);
        }
        out.push_back(std::move(m));
        return;
    }
    case AiRole::user:
        out.push_back(Json{{"role", "user"}, {"content", jsonString(message.text)}});
        return;
    }
}

Json OllamaProvider::_decodeLoose(const Json &value)
{
    if (value.is_object())
        return value;
    if (value.is_null())
        return Json::object();
    const Json parsed = Json::parse(jsonText(value).toStdString(), nullptr, false);
    return parsed.is_object() ? parsed : Json::object();
}

QByteArray OllamaProvider::body(const QList<AiMessage> &history, const QString &systemPrompt,
                                const QList<AiTool> &tools, AiToolChoice choice) const
{
    Json messages = Json::array();
    messages.push_back(Json{{"role", "system"}, {"content", jsonString(systemPrompt)}});
    for (const AiMessage &m : history)
        _encode(m, messages);
    Json body{{"model", jsonString(m_model)}, {"messages", std::move(messages)}, {"stream", false}};
    if (!tools.isEmpty() && choice == AiToolChoice::automatic) {
        Json list = Json::array();
        for (const AiTool &t : tools)
            list.push_back(Json{{"type", "function"},
                                {"function",
                                 {{"name", jsonString(t.name)},
                                  {"description", jsonString(t.description)},
                                  {"parameters", t.parameters}}}});
        body["tools"] = std::move(list);
    }
    return QByteArray::fromStdString(body.dump(-1, ' ', false, Json::error_handler_t::replace));
}

AiTurn OllamaProvider::read(const QByteArray &bytes)
{
    const Json response = Json::parse(bytes.constBegin(), bytes.constEnd());
    if (!response.is_object())
        throw std::runtime_error("the reply is not a JSON object");
    const Json &messageField = jsonField(response, "message");
    const Json message = messageField.is_object() ? messageField : Json::object();

    AiTurn turn;
    turn.provider = kProvider;
    const Json &calls = jsonField(message, "tool_calls");
    if (calls.is_array()) {
        for (const Json &entry : calls) {
            if (!entry.is_object())
                continue;
            const Json &function = jsonField(entry, "function");
            AiToolCall call;
            // The server's ids are not reliable across versions: the client numbers the calls.
            call.id = QStringLiteral("ollama_%1").arg(turn.toolCalls.size());
            call.name = jsonText(jsonField(function, "name"));
            call.input = _decodeLoose(jsonField(function, "arguments"));
            turn.toolCalls << std::move(call);
        }
    }
    const ReplyText reply = ReplyText::split(jsonText(jsonField(message, "content")).trimmed());
    turn.text = reply.answer;
    turn.reasoning = reply.reasoning;
    turn.raw = message;
    return turn;
}

QCoro::Task<AiTurn> OllamaProvider::sendRequest(QList<AiMessage> history, QString systemPrompt, QList<AiTool> tools,
                                                AiToolChoice choice)
{
    QNetworkRequest request(QUrl(m_base + QStringLiteral("/api/chat")));
    request.setRawHeader("content-type", "application/json");
    HttpAnswer answer;
    try {
        auto job = awaitReply(m_client->post(request, body(history, systemPrompt, tools, choice)), m_timeout);
        answer = co_await job;
    } catch (const HttpFailure &f) {
        throw AiException(QStringLiteral("Could not reach Ollama at %1. Is it running? (%2)").arg(m_base, f.text));
    }
    if (answer.status == 404)
        throw AiException(QStringLiteral("Ollama does not have \"%1\". Run: ollama pull %1").arg(m_model));
    if (answer.status != 200)
        throw AiException(QStringLiteral("Ollama error %1: %2").arg(answer.status).arg(bodyText(answer).trimmed()));
    co_return read(answer.body);
}

} // namespace vexo

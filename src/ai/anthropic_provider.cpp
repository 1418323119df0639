#include "ai/anthropic_provider.h"

#include "ai/ai_http.h"

#include <QNetworkReply>
#include <QNetworkRequest>

namespace vexo {

namespace {

const QString kProvider = QStringLiteral("anthropic");

QString errorDetail(const QString &body)
{
    const Json parsed = Json::parse(body.toStdString(), nullptr, false);
    const Json &error = jsonField(parsed, "error");
    if (error.is_object()) {
        const Json &message = jsonField(error, "message");
        if (!message.is_null())
            return jsonText(message);
    }
    return body;
}

// True when an encoded message holds a tool_use or tool_result block.
bool holdsToolBlocks(const Json &message)
{
    const Json &content = jsonField(message, "content");
    if (!content.is_array())
        return false;
    for (const Json &block : content) {
        const Json &type = jsonField(block, "type");
        if (type == "tool_use" || type == "tool_result")
            return true;
    }
    return false;
}

} // namespace

AnthropicProvider::AnthropicProvider(QString key, const QString &model, QString endpoint)
    : m_key(std::move(key)), m_model(model.trimmed().isEmpty() ? kDefaultModel : model.trimmed()),
      m_endpoint(std::move(endpoint)), m_client(std::make_unique<QNetworkAccessManager>())
{
}

Json AnthropicProvider::_encode(const AiMessage &message)
{
    switch (message.role) {
    case AiRole::tool: {
        Json blocks = Json::array();
        for (const AiToolResult &r : message.toolResults) {
            Json block{
                {"type", "tool_result"}, {"tool_use_id", jsonString(r.callId)}, {"content", jsonString(r.content)}};
            if (r.isError)
                block["is_error"] = true;
            blocks.push_back(std::move(block));
        }
        return Json{{"role", "user"}, {"content", std::move(blocks)}};
    }
    case AiRole::user:
        return Json{{"role", "user"}, {"content", jsonString(message.text)}};
    case AiRole::assistant:
        break;
    }
    if (message.replaysFor(kProvider))
        return Json{{"role", "assistant"}, {"content", message.raw}};
    Json blocks = Json::array();
    if (!message.text.isEmpty())
        blocks.push_back(Json{{"type", "text"}, {"text", jsonString(message.text)}});
    for (const AiToolCall &c : message.toolCalls)
        blocks.push_back(
            Json{{"type", "tool_use"}, {"id", jsonString(c.id)}, {"name", jsonString(c.name)}, {"input", c.input}});
    if (blocks.empty())
        blocks.push_back(Json{{"type", "text"}, {"text", "…"}});
    return Json{{"role", "assistant"}, {"content", std::move(blocks)}};
}

QByteArray AnthropicProvider::body(const QList<AiMessage> &history, const QString &systemPrompt,
                                   const QList<AiTool> &tools, AiToolChoice choice) const
{
    Json messages = Json::array();
    bool toolBlocks = false;
    for (const AiMessage &m : history) {
        messages.push_back(_encode(m));
        toolBlocks = toolBlocks || holdsToolBlocks(messages.back());
    }
    Json body{{"model", jsonString(m_model)},
              {"max_tokens", 16000},
              {"system", jsonString(systemPrompt)},
              {"messages", std::move(messages)}};
    // The service rejects tool blocks in a request that defines no tools; a request that may
    // call none still lists them, with a tool choice that forbids calling.
    const bool sendTools = !tools.isEmpty() && (choice == AiToolChoice::automatic || toolBlocks);
    if (sendTools) {
        Json list = Json::array();
        for (const AiTool &t : tools)
            list.push_back(Json{{"name", jsonString(t.name)},
                                {"description", jsonString(t.description)},
                                {"input_schema", t.parameters}});
        body["tools"] = std::move(list);
        if (choice == AiToolChoice::none)
            body["tool_choice"] = Json{{"type", "none"}};
    }
    return QByteArray::fromStdString(body.dump(-1, ' ', false, Json::error_handler_t::replace));
}

AiTurn AnthropicProvider::read(const QByteArray &bytes)
{
    const Json response = Json::parse(bytes.constBegin(), bytes.constEnd());
    if (!response.is_object())
        throw std::runtime_error("the reply is not a JSON object");
    if (jsonField(response, "stop_reason") == "refusal")
        return AiTurn::refused(kProvider, kRefusal);

    AiTurn turn;
    turn.provider = kProvider;
    const Json &content = jsonField(response, "content");
    QString text;
    if (content.is_array()) {
        for (const Json &block : content) {
            if (!block.is_object())
                continue;
            const Json &type = jsonField(block, "type");
            if (type == "text") {
                text += jsonText(jsonField(block, "text"));
            } else if (type == "tool_use") {
                AiToolCall call;
                call.id = jsonText(jsonField(block, "id"));
                call.name = jsonText(jsonField(block, "name"));
                const Json &input = jsonField(block, "input");
                if (input.is_object())
                    call.input = input;
                turn.toolCalls << std::move(call);
            }
        }
        turn.raw = content;
    } else {
        turn.raw = Json::array();
    }
    turn.text = text.trimmed();
    return turn;
}

QString AnthropicProvider::_error(int status, const QString &body) const
{
    switch (status) {
    case 401:
        return QStringLiteral("Anthropic rejected the API key. Check it in Settings.");
    case 403:
        return QStringLiteral("That API key is not allowed to use this model.");
    case 404:
        return QStringLiteral("No such model: \"%1\". Pick another in Settings.").arg(m_model);
    case 429:
        return QStringLiteral("Rate limited by Anthropic — wait a moment and try again.");
    default:
        if (status >= 500)
            return QStringLiteral("Anthropic had a server error. Try again shortly.");
        return QStringLiteral("Anthropic error %1: %2").arg(status).arg(errorDetail(body));
    }
}

QCoro::Task<AiTurn> AnthropicProvider::sendRequest(QList<AiMessage> history, QString systemPrompt, QList<AiTool> tools,
                                                   AiToolChoice choice)
{
    QNetworkRequest request{QUrl(m_endpoint)};
    request.setRawHeader("content-type", "application/json");
    request.setRawHeader("x-api-key", m_key.toUtf8());
    request.setRawHeader("anthropic-version", "2023-06-01");
    HttpAnswer answer;
    try {
        auto job = awaitReply(m_client->post(request, body(history, systemPrompt, tools, choice)), m_timeout);
        answer = co_await job;
    } catch (const HttpFailure &f) {
        throw AiException(QStringLiteral("Could not reach Anthropic: %1").arg(f.text));
    }
    if (answer.status != 200)
        throw AiException(_error(answer.status, bodyText(answer)));
    co_return read(answer.body);
}

} // namespace vexo

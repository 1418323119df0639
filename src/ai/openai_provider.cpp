#include "ai/openai_provider.h"

#include "ai/ai_http.h"
#include "ai/json_writer.h"
#include "ai/reply_text.h"

#include <QMutex>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSet>

namespace vexo {

namespace {

const QString kProvider = QStringLiteral("openai");
constexpr int kClient = 0; // this client's slot in AiMessage::encoded

AiEncoded encodeOnce(const AiMessage &m)
{
    return AiEncoded{JsonWriter::items([&m](JsonWriter &w) { OpenAiProvider::_encode(m, w); }), false};
}

// The detail of an error body: the service's own message when it sent one.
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

// The models that asked for max_completion_tokens, by base address and name; process-wide,
// since every chat builds a client of its own.
QMutex &completionTokenMutex()
{
    static QMutex mutex;
    return mutex;
}

QSet<QString> &completionTokenModels()
{
    static QSet<QString> models;
    return models;
}

QString modelKey(const QString &base, const QString &model) { return base + QLatin1Char('\n') + model; }

} // namespace

OpenAiProvider::OpenAiProvider(QString key, const QString &base, QString model)
    : m_key(std::move(key)), m_base(_trim(base)), m_model(std::move(model)),
      m_client(std::make_unique<QNetworkAccessManager>())
{
}

QString OpenAiProvider::_trim(const QString &base) { return trimBase(base, kDefaultBase); }

void OpenAiProvider::_encode(const AiMessage &message, JsonWriter &out)
{
    switch (message.role()) {
    case AiRole::tool:
        for (const AiToolResult &r : message.toolResults())
            out.beginObject()
                .key("role")
                .value("tool")
                .key("tool_call_id")
                .value(r.callId)
                .key("content")
                .value(r.content)
                .endObject();
        return;
    case AiRole::assistant:
        if (message.replaysFor(kProvider)) {
            out.value(message.raw());
            return;
        }
        out.beginObject().key("role").value("assistant").key("content");
        if (message.text().isEmpty())
            out.null();
        else
            out.value(message.text());
        if (!message.toolCalls().isEmpty()) {
            out.key("tool_calls").beginArray();
            for (const AiToolCall &c : message.toolCalls()) {
                const QByteArray arguments = JsonWriter::text(c.input);
                out.beginObject()
                    .key("id")
                    .value(c.id)
                    .key("type")
                    .value("function")
                    .key("function")
                    .beginObject()
                    .key("name")
                    .value(c.name)
                    .key("arguments")
                    .value(std::string_view(arguments.constData(), size_t(arguments.size())))
                    .endObject()
                    .endObject();
            }
            out.endArray();
        }
        out.endObject();
        return;
    case AiRole::user:
        out.beginObject().key("role").value("user").key("content").value(message.text()).endObject();
        return;
    }
}

QByteArray OpenAiProvider::body(const QList<AiMessage> &history, const QString &systemPrompt,
                                const QList<AiTool> &tools, AiToolChoice choice) const
{
    const bool completion = usesCompletionTokens();
    const EncodedHistory encoded(history, kClient, &encodeOnce);
    JsonWriter w(encoded.bytes + systemPrompt.size() * 3 + tools.size() * 512 + 256);
    w.beginObject().key("model").value(m_model).key("messages").beginArray();
    w.beginObject().key("role").value("system").key("content").value(systemPrompt).endObject();
    w.items(encoded);
    w.endArray().key(completion ? "max_completion_tokens" : "max_tokens").value(8000);
    if (!tools.isEmpty() && choice == AiToolChoice::automatic) {
        w.key("tools").beginArray();
        for (const AiTool &t : tools)
            w.beginObject()
                .key("type")
                .value("function")
                .key("function")
                .beginObject()
                .key("name")
                .value(t.name)
                .key("description")
                .value(t.description)
                .key("parameters")
                .value(t.parameters)
                .endObject()
                .endObject();
        w.endArray();
    }
    return w.endObject().take();
}

AiTurn OpenAiProvider::read(const QByteArray &bytes)
{
    const Json response = Json::parse(bytes.constBegin(), bytes.constEnd());
    if (!response.is_object())
        throw std::runtime_error("the reply is not a JSON object");
    return readObject(response);
}

AiTurn OpenAiProvider::readObject(const Json &response)
{
    const Json &choices = jsonField(response, "choices");
    if (!choices.is_array() || choices.empty())
        throw AiException(QStringLiteral("The model returned no reply."));
    const Json &first = choices.front();
    const Json &messageField = jsonField(first, "message");
    const Json message = messageField.is_object() ? messageField : Json::object();

    AiTurn turn;
    turn.provider = kProvider;
    const Json &calls = jsonField(message, "tool_calls");
    if (calls.is_array()) {
        for (const Json &entry : calls) {
            if (!entry.is_object())
                continue;
            const Json &function = jsonField(entry, "function");
            const Json &argsField = jsonField(function, "arguments");
            const QString args = argsField.is_null() ? QStringLiteral("{}") : jsonText(argsField);
            AiToolCall call;
            const Json parsed = Json::parse(args.toStdString(), nullptr, false);
            if (parsed.is_discarded())
                call.input = Json{{"_malformed", jsonString(args)}};
            else if (parsed.is_object())
                call.input = parsed;
            // A blank id could not be told apart from another when the results go back.
            call.id = jsonText(jsonField(entry, "id"));
            if (call.id.isEmpty())
                call.id = QStringLiteral("call_%1").arg(turn.toolCalls.size());
            call.name = jsonText(jsonField(function, "name"));
            turn.toolCalls << std::move(call);
        }
    }
    const Json &reasoningField = jsonField(message, "reasoning_content");
    const std::optional<QString> reasoning =
        reasoningField.is_null() ? std::nullopt : std::optional<QString>(jsonText(reasoningField));
    const ReplyText reply = ReplyText::from(jsonText(jsonField(message, "content")), reasoning);
    turn.text = reply.answer;
    turn.reasoning = reply.reasoning;
    const Json &finish = jsonField(first, "finish_reason");
    if (!finish.is_null())
        turn.finishReason = jsonText(finish);
    turn.raw = message;
    return turn;
}

QString OpenAiProvider::_error(int status, const QString &body) const
{
    switch (status) {
    case 401:
        return QStringLiteral("The API key was rejected. Check it in Settings.");
    case 404:
        // A wrong address answers 404 as well as a missing model does: name both.
        return QStringLiteral("No such model: \"") + m_model + QStringLiteral("\" at ") + m_base +
               QStringLiteral(". Pick another in Settings, or check the address there.");
    case 429:
        return QStringLiteral("Rate limited — wait a moment and try again.");
    default:
        if (status >= 500)
            return QStringLiteral("The provider had a server error. Try again shortly.");
        return QStringLiteral("Error ") + QString::number(status) + QStringLiteral(": ") + errorDetail(body);
    }
}

bool OpenAiProvider::usesCompletionTokens() const
{
    QMutexLocker lock(&completionTokenMutex());
    return completionTokenModels().contains(modelKey(m_base, m_model));
}

bool OpenAiProvider::refusesMaxTokens(int status, const QString &body)
{
    if (status != 400)
        return false;
    const Json parsed = Json::parse(body.toStdString(), nullptr, false);
    const Json &error = jsonField(parsed, "error");
    if (!error.is_object())
        return body.contains(QLatin1String("max_completion_tokens"));
    return jsonField(error, "param") == "max_tokens" ||
           jsonText(jsonField(error, "message")).contains(QLatin1String("max_completion_tokens"));
}

QCoro::Task<AiTurn> OpenAiProvider::sendRequest(QList<AiMessage> history, QString systemPrompt, QList<AiTool> tools,
                                                AiToolChoice choice)
{
    QNetworkRequest request(QUrl(m_base + QStringLiteral("/chat/completions")));
    request.setRawHeader("content-type", "application/json");
    request.setRawHeader("authorization", "Bearer " + m_key.toUtf8());
    AiHttpAnswer answer;
    // Newer models take the reply budget only as max_completion_tokens: asked once, remembered.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const bool completion = usesCompletionTokens();
        try {
            auto job = awaitReply(m_client->post(request, body(history, systemPrompt, tools, choice)), m_timeout);
            answer = co_await job;
        } catch (const HttpFailure &f) {
            throw AiException(QStringLiteral("Could not reach ") + m_base + QStringLiteral(": ") + f.text);
        }
        if (completion || !refusesMaxTokens(answer.status, bodyText(answer)))
            break;
        QMutexLocker lock(&completionTokenMutex());
        completionTokenModels().insert(modelKey(m_base, m_model));
    }
    if (answer.status != 200)
        throw AiException(_error(answer.status, bodyText(answer)));
    co_return readObject(replyObject(answer.body, m_base));
}

void OpenAiProvider::abort() { abortReplies(*m_client); }

} // namespace vexo

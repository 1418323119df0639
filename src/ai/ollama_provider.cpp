#include "ai/ollama_provider.h"

#include "ai/ai_http.h"
#include "ai/json_writer.h"
#include "ai/reply_text.h"

#include <QNetworkReply>
#include <QNetworkRequest>

namespace vexo {

namespace {
const QString kProvider = QStringLiteral("ollama");
constexpr int kClient = 2; // this client's slot in AiMessage::encoded

AiEncoded encodeOnce(const AiMessage &m)
{
    return AiEncoded{JsonWriter::items([&m](JsonWriter &w) { OllamaProvider::_encode(m, w); }), false};
}
} // namespace

OllamaProvider::OllamaProvider(const QString &base, const QString &model)
    : m_base(_trim(base)), m_model(model.trimmed().isEmpty() ? kDefaultModel : model.trimmed()),
      m_client(std::make_unique<QNetworkAccessManager>())
{
}

QString OllamaProvider::_trim(const QString &base) { return trimBase(base, kDefaultBase); }

void OllamaProvider::_encode(const AiMessage &message, JsonWriter &out)
{
    switch (message.role()) {
    case AiRole::tool:
        for (const AiToolResult &r : message.toolResults())
            out.beginObject()
                .key("role")
                .value("tool")
                .key("tool_name")
                .value(r.name)
                .key("content")
                .value(r.content)
                .endObject();
        return;
    case AiRole::assistant:
        if (message.replaysFor(kProvider)) {
            out.value(message.raw());
            return;
        }
        out.beginObject().key("role").value("assistant").key("content").value(message.text());
        if (!message.toolCalls().isEmpty()) {
            out.key("tool_calls").beginArray();
            for (const AiToolCall &c : message.toolCalls())
                out.beginObject()
                    .key("function")
                    .beginObject()
                    .key("name")
                    .value(c.name)
                    .key("arguments")
                    .value(c.input)
                    .endObject()
                    .endObject();
            out.endArray();
        }
        out.endObject();
        return;
    case AiRole::user:
        out.beginObject().key("role").value("user").key("content").value(message.text()).endObject();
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
    const EncodedHistory encoded(history, kClient, &encodeOnce);
    JsonWriter w(encoded.bytes + systemPrompt.size() * 3 + tools.size() * 512 + 256);
    w.beginObject().key("model").value(m_model).key("messages").beginArray();
    w.beginObject().key("role").value("system").key("content").value(systemPrompt).endObject();
    w.items(encoded);
    w.endArray().key("stream").value(false);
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

AiTurn OllamaProvider::read(const QByteArray &bytes)
{
    const Json response = Json::parse(bytes.constBegin(), bytes.constEnd());
    if (!response.is_object())
        throw std::runtime_error("the reply is not a JSON object");
    return readObject(response);
}

AiTurn OllamaProvider::readObject(const Json &response)
{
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
    AiHttpAnswer answer;
    try {
        auto job = awaitReply(m_client->post(request, body(history, systemPrompt, tools, choice)), m_timeout);
        answer = co_await job;
    } catch (const HttpFailure &f) {
        throw AiException(QStringLiteral("Could not reach Ollama at ") + m_base + QStringLiteral(". Is it running? (") +
                          f.text + QLatin1Char(')'));
    }
    // A wrong address answers 404 as well as a missing model does: name both.
    if (answer.status == 404)
        throw AiException(QStringLiteral("Ollama at ") + m_base + QStringLiteral(" does not have \"") + m_model +
                          QStringLiteral("\". Run: ollama pull ") + m_model);
    if (answer.status != 200)
        throw AiException(QStringLiteral("Ollama error ") + QString::number(answer.status) + QStringLiteral(": ") +
                          bodyText(answer).trimmed());
    co_return readObject(replyObject(answer.body, m_base));
}

void OllamaProvider::abort() { abortReplies(*m_client); }

} // namespace vexo

/*
 * Translates between the app's chat turns and Ollama's chat endpoint. Going out, body() puts the
 * system prompt first, then the history, whose messages are encoded through encodeOnce and _encode
 * and kept in this client's slot, and last the tools. Coming back, the base class is given
 * readObject to turn the parsed reply into an AiTurn; read() does the same from raw bytes. The
 * address and model are fixed at construction, and _error names both when the server answers 404.
 */
#include "ai/ollama_provider.h"

#include "ai/chat_format.h"
#include "ai/json_writer.h"
#include "ai/reply_text.h"

namespace vexo {

namespace {
const QString kProvider = QStringLiteral("ollama");
constexpr int kClient = 2; // this client's slot in AiMessage::encoded

AiEncoded encodeOnce(const AiMessage &m)
{
    return AiEncoded{JsonWriter::items([&m](JsonWriter &w) { OllamaProvider::_encode(m, w); }), false};
}
} // namespace

// The base class is constructed before m_base, so the address is trimmed afresh for its arguments
// instead of being read from the member. The lambda keeps a copy of its own.
OllamaProvider::OllamaProvider(const QString &base, const QString &model)
    : HttpModelClient(kTimeout, {[base = _trim(base)](const QString &why) -> QString {
                                     return QStringLiteral("Could not reach Ollama at ") + base +
                                            QStringLiteral(". Is it running? (") + why + QLatin1Char(')');
                                 },
                                 _trim(base), true, &OllamaProvider::readObject}),
      m_base(_trim(base)), m_model(model.trimmed().isEmpty() ? kDefaultModel : model.trimmed())
{
}

QString OllamaProvider::_trim(const QString &base) { return trimBase(base, kDefaultBase); }

void OllamaProvider::_encode(const AiMessage &message, JsonWriter &out)
{
    // The arguments go out as a nested JSON object, not as a string of JSON, and the call's id is
    // not written.
    static const chat::Dialect dialect{kProvider, "tool_name", true, false, [](JsonWriter &w, const AiToolCall &c) {
                                           w.beginObject()
                                               .key("function")
                                               .beginObject()
                                               .key("name")
                                               .value(c.name)
                                               .key("arguments")
                                               .value(c.input)
                                               .endObject()
                                               .endObject();
                                       }};
    chat::writeMessage(out, message, dialect);
}

Json OllamaProvider::_decodeLoose(const Json &value)
{
    if (value.is_object())
        return value;
    if (value.is_null())
        return Json::object();
    // Parsing without exceptions gives a discarded value for bad text, which is no object either.
    // So the string {"a":1} becomes that object, while [1] or broken text becomes {}.
    const Json parsed = Json::parse(jsonText(value).toStdString(), nullptr, false);
    return parsed.is_object() ? parsed : Json::object();
}

QByteArray OllamaProvider::body(const QList<AiMessage> &history, const QString &systemPrompt,
                                const QList<AiTool> &tools, AiToolChoice choice) const
{
    const EncodedHistory encoded(history, kClient, &encodeOnce);
    // A UTF-16 unit takes at most three bytes in UTF-8; 512 a tool is an estimate, and the buffer
    // grows if it falls short. A prompt of 1000 units and two tools reserve 3000 + 1024 + 256
    // bytes beyond the history.
    JsonWriter w(encoded.bytes + systemPrompt.size() * 3 + tools.size() * 512 + 256);
    w.beginObject().key("model").value(m_model).key("messages").beginArray();
    w.beginObject().key("role").value("system").key("content").value(systemPrompt).endObject();
    w.items(encoded);
    // Without streaming the reply comes as one JSON object, which is what readObject takes.
    w.endArray().key("stream").value(false);
    if (!tools.isEmpty() && choice == AiToolChoice::automatic)
        chat::writeTools(w.key("tools"), tools);
    return w.endObject().take();
}

AiTurn OllamaProvider::read(const QByteArray &bytes) { return readObject(parseReplyObject(bytes)); }

AiTurn OllamaProvider::readObject(const Json &response)
{
    const Json message = chat::messageOf(response);

    AiTurn turn;
    turn.provider = kProvider;
    chat::forEachCall(message, [&turn](const Json &, const Json &function) {
        AiToolCall call;
        // The server's ids are not reliable across versions: the client numbers the calls.
        call.id = QStringLiteral("ollama_%1").arg(turn.toolCalls.size());
        call.name = jsonText(jsonField(function, "name"));
        call.input = _decodeLoose(jsonField(function, "arguments"));
        turn.toolCalls << std::move(call);
    });
    const ReplyText reply = ReplyText::split(jsonText(jsonField(message, "content")).trimmed());
    turn.text = reply.answer;
    turn.reasoning = reply.reasoning;
    turn.raw = message;
    return turn;
}

QNetworkRequest OllamaProvider::request() const { return QNetworkRequest(QUrl(m_base + QStringLiteral("/api/chat"))); }

QString OllamaProvider::_error(int status, const QString &body) const
{
    // A wrong address answers 404 as well as a missing model does: name both.
    if (status == 404)
        return QStringLiteral("Ollama at ") + m_base + QStringLiteral(" does not have \"") + m_model +
               QStringLiteral("\". Run: ollama pull ") + m_model;
    return QStringLiteral("Ollama error ") + QString::number(status) + QStringLiteral(": ") + body.trimmed();
}

} // namespace vexo

/*
 * Translates between the conversation values and the Anthropic Messages API. On the way out,
 * body() joins the cached encoding of each message, made by _encode, with the model, system prompt
 * and tools. On the way back, readObject() gathers the reply's blocks into text and tool calls and
 * keeps the blocks themselves for replay. Both directions use replayable(), so a reply that cannot
 * be sent back is rebuilt from its text and calls. The results of _encode are kept per message, so
 * they may depend on nothing but the message.
 */
#include "ai/anthropic_provider.h"

#include "ai/json_writer.h"

namespace vexo {

namespace {

const QString kProvider = QStringLiteral("anthropic");

// Whether the service takes `content` back as an assistant message: it refuses an empty list,
// a list of nothing but reasoning and a text block without text.
bool replayable(const Json &content)
{
    // Null, which stands for no raw content, ends here too. A list with the text "Hi" and a
    // tool_use gives true, a list with only reasoning gives false. An empty text block gives false
    // even beside a tool_use; _encode then writes the call without that block.
    if (!content.is_array())
        return false;
    bool said = false;
    for (const Json &block : content) {
        const Json &type = jsonField(block, "type");
        if (type == "text") {
            if (jsonText(jsonField(block, "text")).trimmed().isEmpty())
                return false;
            said = true;
        } else if (type == "tool_use") {
            said = true;
        }
    }
    return said;
}

// A reply of this client sent back as received; any other (and one it would refuse) is rebuilt.
bool replays(const AiMessage &m) { return m.replaysFor(kProvider) && replayable(m.raw()); }

// True when the message as sent holds a tool_use or tool_result block.
bool holdsToolBlocks(const AiMessage &m)
{
    // Has to agree with what _encode writes for the same message: body() relies on the answer to
    // decide whether a request without tool calling must still define its tools.
    if (m.role() == AiRole::tool)
        return !m.toolResults().isEmpty();
    if (m.role() != AiRole::assistant)
        return false;
    if (!replays(m))
        return !m.toolCalls().isEmpty();
    if (m.raw().is_array())
        for (const Json &block : m.raw()) {
            const Json &type = jsonField(block, "type");
            if (type == "tool_use" || type == "tool_result")
                return true;
        }
    return false;
}

constexpr int kClient = 1; // this client's slot in AiMessage::encoded

// A plain function, since AiMessage::encoded takes a function pointer. Its result is reused by
// later requests, also those of another AnthropicProvider, so nothing of a single request or
// client may enter it.
AiEncoded encodeOnce(const AiMessage &m)
{
    return AiEncoded{JsonWriter::items([&m](JsonWriter &w) { AnthropicProvider::_encode(m, w); }), holdsToolBlocks(m)};
}

} // namespace

// The base class is initialised before the members, so `endpoint` is still intact when it is
// passed on here and is moved away only afterwards. A blank model name becomes kDefaultModel.
AnthropicProvider::AnthropicProvider(QString key, const QString &model, QString endpoint)
    : HttpModelClient(
          kTimeout, {[](const QString &why) -> QString { return QStringLiteral("Could not reach Anthropic: ") + why; },
                     endpoint, false, &AnthropicProvider::readObject}),
      m_key(std::move(key)), m_model(model.trimmed().isEmpty() ? kDefaultModel : model.trimmed()),
      m_endpoint(std::move(endpoint))
{
}

void AnthropicProvider::_encode(const AiMessage &message, JsonWriter &out)
{
    switch (message.role()) {
    case AiRole::tool:
        // The Messages API has no tool role: results travel in a user message, all results of one
        // step together, each tied to its call by tool_use_id.
        out.beginObject().key("role").value("user").key("content").beginArray();
        for (const AiToolResult &r : message.toolResults()) {
            out.beginObject()
                .key("type")
                .value("tool_result")
                .key("tool_use_id")
                .value(r.callId)
                .key("content")
                .value(r.content);
            if (r.isError)
                out.key("is_error").value(true);
            out.endObject();
        }
        out.endArray().endObject();
        return;
    case AiRole::user:
        out.beginObject().key("role").value("user").key("content").value(message.text()).endObject();
        return;
    case AiRole::assistant:
        break;
    }
    out.beginObject().key("role").value("assistant").key("content");
    // The raw blocks already hold the text and the calls, so nothing is added to them. Sending
    // them unchanged also keeps blocks that AiMessage has no field for.
    if (replays(message)) {
        out.value(message.raw()).endObject();
        return;
    }
    out.beginArray();
    // Blank text is left out because the service refuses it. Text " " with one call gives a single
    // tool_use block; text " " without calls gives the "…" block below, so the list is not empty.
    const bool says = !message.text().trimmed().isEmpty();
    if (says)
        out.beginObject().key("type").value("text").key("text").value(message.text()).endObject();
    for (const AiToolCall &c : message.toolCalls())
        out.beginObject()
            .key("type")
            .value("tool_use")
            .key("id")
            .value(c.id)
            .key("name")
            .value(c.name)
            .key("input")
            .value(c.input)
            .endObject();
    if (!says && message.toolCalls().isEmpty())
        out.beginObject().key("type").value("text").key("text").value("…").endObject();
    out.endArray().endObject();
}

QByteArray AnthropicProvider::body(const QList<AiMessage> &history, const QString &systemPrompt,
                                   const QList<AiTool> &tools, AiToolChoice choice) const
{
    const EncodedHistory encoded(history, kClient, &encodeOnce);
    // A size estimate: one UTF-16 unit takes at most 3 bytes in UTF-8, and each tool is reckoned
    // at 512. A prompt of 1000 units and 2 tools give 3000 + 1024 + 256 = 4280 on top of the
    // messages. Escapes and long schemas can exceed it.
    JsonWriter w(encoded.bytes + systemPrompt.size() * 3 + tools.size() * 512 + 256);
    w.beginObject()
        .key("model")
        .value(m_model)
        .key("max_tokens")
        .value(16000)
        .key("system")
        .value(systemPrompt)
        .key("messages")
        .beginArray();
    w.items(encoded).endArray();
    // The service rejects tool blocks in a request that defines no tools; a request that may
    // call none still lists them, with a tool choice that forbids calling.
    if (!tools.isEmpty() && (choice == AiToolChoice::automatic || encoded.toolBlocks)) {
        w.key("tools").beginArray();
        for (const AiTool &t : tools)
            w.beginObject()
                .key("name")
                .value(t.name)
                .key("description")
                .value(t.description)
                .key("input_schema")
                .value(t.parameters)
                .endObject();
        w.endArray();
        // With `none`, this point is reached only when the history holds tool blocks; otherwise
        // the tools were left out altogether and no choice is needed.
        if (choice == AiToolChoice::none)
            w.key("tool_choice").beginObject().key("type").value("none").endObject();
    }
    return w.endObject().take();
}

AiTurn AnthropicProvider::read(const QByteArray &bytes) { return readObject(parseReplyObject(bytes)); }

AiTurn AnthropicProvider::readObject(const Json &response)
{
    // Checked before the content, so text that came with a refusal is dropped and kRefusal takes
    // its place.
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
                // Blocks are joined without a separator: "Hel" and "lo" become "Hello". Trimming
                // waits until the end, so spaces at the block borders survive.
                text += jsonText(jsonField(block, "text"));
            } else if (type == "tool_use") {
                AiToolCall call;
                call.id = jsonText(jsonField(block, "id"));
                call.name = jsonText(jsonField(block, "name"));
                const Json &input = jsonField(block, "input");
                // Any other input leaves the empty object that AiToolCall starts with, which keeps
                // the rule that `input` is always an object.
                if (input.is_object())
                    call.input = input;
                turn.toolCalls << std::move(call);
            }
        }
        // The whole list is kept, including block types that the loop above passes over.
        turn.raw = content;
    }
    // A reply without text or a call is kept without its blocks, so that it is sent back as the
    // placeholder text: the service refuses an assistant message with empty content.
    if (!replayable(turn.raw))
        turn.raw = nullptr;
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
        // 500 and above share one sentence; any other status shows the service's own message, so a
        // 400 reads "Anthropic error 400: " and then that text.
        if (status >= 500)
            return QStringLiteral("Anthropic had a server error. Try again shortly.");
        return QStringLiteral("Anthropic error ") + QString::number(status) + QStringLiteral(": ") + errorMessage(body);
    }
}

QNetworkRequest AnthropicProvider::request() const
{
    QNetworkRequest request{QUrl(m_endpoint)};
    request.setRawHeader("x-api-key", m_key.toUtf8());
    // The API requires this header. Its date selects the request and reply format, so a new value
    // has to go together with body() and readObject().
    request.setRawHeader("anthropic-version", "2023-06-01");
    return request;
}

} // namespace vexo

/*
 * Speaks the chat-completions protocol: body() writes the request, exchange() posts it and
 * readObject turns the reply's first choice into an AiTurn. The reply limit has two possible
 * names, and a process-wide set behind a mutex remembers which models need the newer one.
 * exchange() starts with max_tokens unless the set holds the model; on a refusal it adds the model
 * and posts again, and body() then picks the other name by asking the same set. Messages are
 * encoded once and reused, so the second body costs little more than joining them.
 */
#include "ai/openai_provider.h"

#include "ai/chat_format.h"
#include "ai/json_writer.h"
#include "ai/reply_text.h"

#include <QMutex>
#include <QSet>

namespace vexo {

namespace {

const QString kProvider = QStringLiteral("openai");
constexpr int kClient = 0; // this client's slot in AiMessage::encoded

AiEncoded encodeOnce(const AiMessage &m)
{
    return AiEncoded{JsonWriter::items([&m](JsonWriter &w) { OpenAiProvider::_encode(m, w); }), false};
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
    // Touched with completionTokenMutex held; the set itself has no locking.
    static QSet<QString> models;
    return models;
}

// The line feed keeps the two parts apart: without it, base "ab" with model "c" and base "a" with
// model "bc" would share one key.
QString modelKey(const QString &base, const QString &model) { return base + QLatin1Char('\n') + model; }

} // namespace

OpenAiProvider::OpenAiProvider(QString key, const QString &base, QString model)
    : HttpModelClient(kTimeout, {[base = _trim(base)](const QString &why) -> QString {
                                     return QStringLiteral("Could not reach ") + base + QStringLiteral(": ") + why;
                                 },
                                 _trim(base), true, &OpenAiProvider::readObject}),
      m_key(std::move(key)), m_base(_trim(base)), m_model(std::move(model))
{
}

QString OpenAiProvider::_trim(const QString &base) { return trimBase(base, kDefaultBase); }

void OpenAiProvider::_encode(const AiMessage &message, JsonWriter &out)
{
    static const chat::Dialect dialect{kProvider, "tool_call_id", false, true, [](JsonWriter &w, const AiToolCall &c) {
                                           // This protocol wants the arguments as a string holding
                                           // JSON, so {"a":1} is serialised first and then quoted
                                           // and escaped as text: "{\"a\":1}". The bytes must
                                           // outlive the view passed to value().
                                           const QByteArray arguments = JsonWriter::text(c.input);
                                           w.beginObject()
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
                                       }};
    chat::writeMessage(out, message, dialect);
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
    // The number is the same under either name; sending the one a model refuses costs a 400 and a
    // second request.
    w.endArray().key(completion ? "max_completion_tokens" : "max_tokens").value(8000);
    if (!tools.isEmpty() && choice == AiToolChoice::automatic)
        chat::writeTools(w.key("tools"), tools);
    return w.endObject().take();
}

AiTurn OpenAiProvider::read(const QByteArray &bytes) { return readObject(parseReplyObject(bytes)); }

AiTurn OpenAiProvider::readObject(const Json &response)
{
    const Json &choices = jsonField(response, "choices");
    // Checked before front(), which is undefined on an empty array.
    if (!choices.is_array() || choices.empty())
        throw AiException(QStringLiteral("The model returned no reply."));
    const Json &first = choices.front();
    const Json message = chat::messageOf(first);

    AiTurn turn;
    turn.provider = kProvider;
    chat::forEachCall(message, [&turn](const Json &entry, const Json &function) {
        const Json &argsField = jsonField(function, "arguments");
        // Missing arguments read as {}, a call without parameters. Text that does not parse is
        // kept under _malformed, so it is not lost; valid JSON that is no object, such as [1],
        // leaves the input at its default.
        const QString args = argsField.is_null() ? QStringLiteral("{}") : jsonText(argsField);
        AiToolCall call;
        const Json parsed = Json::parse(args.toStdString(), nullptr, false);
        if (parsed.is_discarded())
            call.input = Json{{"_malformed", jsonString(args)}};
        else if (parsed.is_object())
            call.input = parsed;
        // A blank id could not be told apart from another when the results go back.
        call.id = jsonText(jsonField(entry, "id"));
        // Counted before the call is added, so a blank id on the second call gives call_1.
        if (call.id.isEmpty())
            call.id = QStringLiteral("call_%1").arg(turn.toolCalls.size());
        call.name = jsonText(jsonField(function, "name"));
        turn.toolCalls << std::move(call);
    });
    const Json &reasoningField = jsonField(message, "reasoning_content");
    // A missing field stays apart from an empty one, so ReplyText::from can tell that the service
    // sent no reasoning.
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
        return QStringLiteral("Error ") + QString::number(status) + QStringLiteral(": ") + errorMessage(body);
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
    // A body that is not JSON, or whose error is plain text, has no error object and is searched
    // as a whole.
    if (!error.is_object())
        return body.contains(QLatin1String("max_completion_tokens"));
    // Either sign is enough: the error blames the max_tokens parameter, or its message names the
    // replacement.
    return jsonField(error, "param") == "max_tokens" ||
           jsonText(jsonField(error, "message")).contains(QLatin1String("max_completion_tokens"));
}

QNetworkRequest OpenAiProvider::request() const
{
    QNetworkRequest request(QUrl(m_base + QStringLiteral("/chat/completions")));
    request.setRawHeader("authorization", "Bearer " + m_key.toUtf8());
    return request;
}

// The parameters are taken by value because a coroutine can outlive its caller's arguments, and
// both attempts build their body from them.
QCoro::Task<AiHttpAnswer> OpenAiProvider::exchange(QList<AiMessage> history, QString systemPrompt, QList<AiTool> tools,
                                                   AiToolChoice choice)
{
    AiHttpAnswer answer;
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Read before sending: while this waits, another client may add the same model, and this
        // request's refusal must still lead to a second attempt.
        const bool completion = usesCompletionTokens();
        auto job = post(body(history, systemPrompt, tools, choice));
        answer = co_await job;
        // With the newer name already sent, a repeat would change nothing.
        if (completion || !refusesMaxTokens(answer.status, bodyText(answer)))
            break;
        // Taken after the wait and released at the end of the pass: usesCompletionTokens() locks
        // the same non-recursive mutex in the next one, and a lock held across co_await could
        // block other chats.
        QMutexLocker lock(&completionTokenMutex());
        completionTokenModels().insert(modelKey(m_base, m_model));
    }
    co_return answer;
}

} // namespace vexo

/*
 * Builds the conversation values that the clients and the session exchange, and reads loosely
 * shaped JSON without throwing on a missing field. The named factories go through AiMessage::make,
 * which fills a fresh Data block that is read-only from then on, so copies can share it. Only the
 * block's cache of client encodings still changes, under its mutex.
 */
#include "ai/ai_types.h"

namespace vexo {

QString jsonText(const Json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get_ref<const std::string &>());
    if (value.is_null())
        return {};
    // The `replace` handler matters: by default dump() throws on a string with invalid UTF-8.
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

const Json &jsonField(const Json &object, const char *key)
{
    // Static, so that the reference returned for a missing member stays valid. A reference to a
    // found member lives only as long as `object`.
    static const Json none;
    if (!object.is_object())
        return none;
    const auto it = object.find(key);
    return it == object.end() ? none : *it;
}

QString aiRoleName(AiRole role)
{
    switch (role) {
    case AiRole::user:
        return QStringLiteral("user");
    case AiRole::assistant:
        return QStringLiteral("assistant");
    case AiRole::tool:
        return QStringLiteral("tool");
    }
    return {};
}

std::optional<AiRole> aiRoleFromName(const QString &name)
{
    // Searches by aiRoleName, so both directions share one spelling. A new role has to join this
    // list too, or its stored name reads back as nullopt.
    for (AiRole r : {AiRole::user, AiRole::assistant, AiRole::tool})
        if (aiRoleName(r) == name)
            return r;
    return std::nullopt;
}

QString toString(AiRole role) { return QStringLiteral("AiRole.") + aiRoleName(role); }

AiMessage::AiMessage() : AiMessage(std::make_shared<Data>()) {}

AiMessage::AiMessage(std::shared_ptr<Data> data) : d(std::move(data)) {}

AiMessage AiMessage::make(AiRole role, const QString &text, const QList<AiToolCall> &toolCalls,
                          const QList<AiToolResult> &toolResults, const Json &raw,
                          const std::optional<QString> &rawProvider, const QString &reasoning)
{
    auto data = std::make_shared<Data>();
    data->role = role;
    data->text = text;
    data->toolCalls = toolCalls;
    data->toolResults = toolResults;
    data->raw = raw;
    // Without raw content the provider name is dropped, so messages that differ only in that name
    // compare equal.
    data->rawProvider = raw.is_null() ? std::nullopt : rawProvider;
    data->reasoning = reasoning;
    return AiMessage(std::move(data));
}

AiMessage AiMessage::user(const QString &text) { return make(AiRole::user, text, {}, {}, nullptr, {}, {}); }

AiMessage AiMessage::assistant(const QString &text, const QList<AiToolCall> &calls, const QString &reasoning)
{
    return make(AiRole::assistant, text, calls, {}, nullptr, {}, reasoning);
}

AiMessage AiMessage::fromTurn(const AiTurn &turn)
{
    return make(AiRole::assistant, turn.text, turn.toolCalls, {}, turn.raw, turn.provider, turn.reasoning);
}

AiMessage AiMessage::tool(const QList<AiToolResult> &results)
{
    return make(AiRole::tool, QString(), {}, results, nullptr, {}, {});
}

const AiEncoded &AiMessage::encoded(int client, AiEncoded (*make)(const AiMessage &)) const
{
    // The lock is held while `make` runs, so `make` must not ask for an encoding of the same
    // message: QMutex is not recursive. A filled slot is not written again, which keeps the
    // returned reference valid after unlocking, as long as some copy of the message lives.
    // `client` is not checked against the array's three slots.
    QMutexLocker lock(&d->mutex);
    std::optional<AiEncoded> &slot = d->encoded[client];
    if (!slot)
        slot = make(*this);
    return *slot;
}

bool operator==(const AiMessage &a, const AiMessage &b)
{
    // Copies share their data, so this skips the field-by-field comparison. The cached encodings
    // take no part in equality.
    if (a.d == b.d)
        return true;
    return a.role() == b.role() && a.text() == b.text() && a.toolCalls() == b.toolCalls() &&
           a.toolResults() == b.toolResults() && a.raw() == b.raw() && a.rawProvider() == b.rawProvider() &&
           a.reasoning() == b.reasoning();
}

AiTurn AiTurn::refused(const QString &provider, const QString &sentence)
{
    AiTurn t;
    t.provider = provider;
    t.refusal = sentence;
    return t;
}

} // namespace vexo

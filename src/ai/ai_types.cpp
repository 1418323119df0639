#include "ai/ai_types.h"

namespace vexo {

QString jsonText(const Json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get_ref<const std::string &>());
    if (value.is_null())
        return {};
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

const Json &jsonField(const Json &object, const char *key)
{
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
    for (AiRole r : {AiRole::user, AiRole::assistant, AiRole::tool})
        if (aiRoleName(r) == name)
            return r;
    return std::nullopt;
}

QString toString(AiRole role) { return QStringLiteral("AiRole.") + aiRoleName(role); }

AiMessage AiMessage::user(const QString &text)
{
    AiMessage m;
    m.role = AiRole::user;
    m.text = text;
    return m;
}

AiMessage AiMessage::assistant(const QString &text, const QList<AiToolCall> &calls, const QString &reasoning)
{
    AiMessage m;
    m.role = AiRole::assistant;
    m.text = text;
    m.toolCalls = calls;
    m.reasoning = reasoning;
    return m;
}

AiMessage AiMessage::fromTurn(const AiTurn &turn)
{
    AiMessage m = assistant(turn.text, turn.toolCalls, turn.reasoning);
    if (!turn.raw.is_null()) {
        m.raw = turn.raw;
        m.rawProvider = turn.provider;
    }
    return m;
}

AiMessage AiMessage::tool(const QList<AiToolResult> &results)
{
    AiMessage m;
    m.role = AiRole::tool;
    m.toolResults = results;
    return m;
}

AiTurn AiTurn::refused(const QString &provider, const QString &sentence)
{
    AiTurn t;
    t.provider = provider;
    t.refusal = sentence;
    return t;
}

} // namespace vexo

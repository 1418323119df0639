#include "ai/chat_format.h"

#include "ai/json_writer.h"

namespace vexo::chat {

void writeMessage(JsonWriter &out, const AiMessage &message, const Dialect &dialect)
{
    switch (message.role()) {
    case AiRole::tool:
        for (const AiToolResult &r : message.toolResults())
            out.beginObject()
                .key("role")
                .value("tool")
                .key(dialect.resultKey)
                .value(dialect.resultByName ? r.name : r.callId)
                .key("content")
                .value(r.content)
                .endObject();
        return;
    case AiRole::assistant:
        if (message.replaysFor(dialect.provider)) {
            out.value(message.raw());
            return;
        }
        out.beginObject().key("role").value("assistant").key("content");
        if (message.text().isEmpty() && dialect.nullWhenSilent)
            out.null();
        else
            out.value(message.text());
        if (!message.toolCalls().isEmpty()) {
            out.key("tool_calls").beginArray();
            for (const AiToolCall &c : message.toolCalls())
                dialect.writeCall(out, c);
            out.endArray();
        }
        out.endObject();
        return;
    case AiRole::user:
        out.beginObject().key("role").value("user").key("content").value(message.text()).endObject();
        return;
    }
}

void writeTools(JsonWriter &out, const QList<AiTool> &tools)
{
    out.beginArray();
    for (const AiTool &t : tools)
        out.beginObject()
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
    out.endArray();
}

Json messageOf(const Json &holder)
{
    const Json &field = jsonField(holder, "message");
    return field.is_object() ? field : Json::object();
}

void forEachCall(const Json &message, const std::function<void(const Json &entry, const Json &function)> &fn)
{
    const Json &calls = jsonField(message, "tool_calls");
    if (!calls.is_array())
        return;
    for (const Json &entry : calls)
        if (entry.is_object())
            fn(entry, jsonField(entry, "function"));
}

} // namespace vexo::chat

// What the two chat protocols share (OpenAI's chat completions and Ollama's chat): the messages
// of a conversation as they are sent, the tools as they are listed, and the reply's message with
// its function calls.
#pragma once

#include "ai/ai_types.h"

#include <QList>
#include <QString>
#include <functional>

namespace vexo {

class JsonWriter;

namespace chat {

// How a protocol writes what differs: the key that ties a tool result to its call ("tool_call_id"
// with the call's id, or "tool_name" with the tool's name), and one call of the assistant's.
struct Dialect {
    QString provider; // whose replies are sent back as received
    const char *resultKey;
    bool resultByName;
    bool nullWhenSilent; // an assistant message without text has content null, not ""
    void (*writeCall)(JsonWriter &out, const AiToolCall &call);
};

// One message of the history, as the items of the messages array it becomes (a tool message per
// result).
void writeMessage(JsonWriter &out, const AiMessage &message, const Dialect &dialect);

// The tools as the protocols list them ({"type": "function", "function": …}), written as the value
// of the current key.
void writeTools(JsonWriter &out, const QList<AiTool> &tools);

// The "message" object of `holder` (an empty object when there is none).
Json messageOf(const Json &holder);

// Each well-formed entry of the message's tool_calls, with its "function" object.
void forEachCall(const Json &message, const std::function<void(const Json &entry, const Json &function)> &fn);

} // namespace chat
} // namespace vexo

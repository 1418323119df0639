// Writes JSON text straight into a byte buffer, keys in the order they are written. The request
// bodies are written this way rather than built as a tree and then serialised: a long history is
// several hundred kilobytes, and building it twice cost more than sending it.
#pragma once

#include "ai/ai_types.h"

#include <QByteArray>
#include <QStringView>
#include <string_view>
#include <vector>

namespace vexo {

class JsonWriter {
public:
    explicit JsonWriter(qsizetype reserve = 0);

    JsonWriter &beginObject();
    JsonWriter &endObject();
    JsonWriter &beginArray();
    JsonWriter &endArray();
    // An object member's name; its value is whatever is written next.
    JsonWriter &key(std::string_view name);

    JsonWriter &value(QStringView text);
    JsonWriter &value(const QString &text) { return value(QStringView(text)); }
    JsonWriter &value(const char *ascii) { return value(std::string_view(ascii)); }
    JsonWriter &value(std::string_view utf8);
    JsonWriter &value(qint64 number);
    JsonWriter &value(int number) { return value(qint64(number)); }
    JsonWriter &value(bool flag);
    JsonWriter &null();
    // A whole JSON value (an object's members in their order); strings are UTF-8.
    JsonWriter &value(const Json &json);

    // The text written so far; the writer is empty afterwards.
    QByteArray take();

    // One JSON value as compact text.
    static QByteArray text(const Json &json);
    // Room for the body of a request with this history: one allocation in the common case.
    static qsizetype sizeHint(const QList<AiMessage> &history, const QString &systemPrompt);

private:
    void separate();
    void raw(std::string_view text) { m_out.append(text.data(), qsizetype(text.size())); }
    void writeJson(const Json &json);

    QByteArray m_out;
    std::vector<bool> m_hasItem; // per open container: whether it holds an item yet
    bool m_afterKey = false;
};

} // namespace vexo

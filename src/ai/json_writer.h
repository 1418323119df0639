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

// The messages of a history as one client sends them (each encoded once, see
// AiMessage::encoded), with their total size, so that a body is written into one allocation.
struct EncodedHistory {
    EncodedHistory(const QList<AiMessage> &history, int client, AiEncoded (*make)(const AiMessage &));

    std::vector<const AiEncoded *> parts; // point into the messages: valid while they live
    qsizetype bytes = 0;
    bool toolBlocks = false;
};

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
    // JSON text written before: one value, or several separated by commas inside an array.
    JsonWriter &fragment(QByteArrayView json);
    // Every message of the history, as items of the array being written.
    JsonWriter &items(const EncodedHistory &history);

    // The text written so far; the writer is empty afterwards.
    QByteArray take();

    // One JSON value as compact text.
    static QByteArray text(const Json &json);
    // What `write` writes as the items of an array, without the brackets: for fragment().
    template <typename F>
    static QByteArray items(F &&write)
    {
        JsonWriter w;
        w.m_hasItem.push_back(false); // inside an array whose brackets are not written
        write(w);
        return w.take();
    }

private:
    void separate();
    void raw(std::string_view text) { m_out.append(text.data(), qsizetype(text.size())); }
    void writeJson(const Json &json);

    QByteArray m_out;
    std::vector<bool> m_hasItem; // per open container: whether it holds an item yet
    bool m_afterKey = false;
};

} // namespace vexo

/*
 * Appends JSON text to a single buffer in call order. Commas come from m_hasItem, a stack with the
 * flag of the innermost open container on top: the public calls run separate() before they write
 * an item, and the end calls pop the flag that the begin call pushed. Calls must therefore nest as
 * the JSON itself does, with a key before a member's value, since nothing here checks it. Whole
 * Json trees go through writeJson, which places its own commas and leaves the stack alone. take()
 * hands over the text and resets the state.
 */
#include "ai/json_writer.h"

#include "core/json_text.h"

#include <charconv>
#include <cmath>

namespace vexo {

namespace {

// Text sent to a model server: a lone surrogate's escape would have the body refused.
void appendQuoted(QByteArray &out, QStringView text)
{
    json_text::appendString(out, text, json_text::LoneSurrogate::Replace);
}

void appendQuoted(QByteArray &out, std::string_view text)
{
    json_text::appendUtf8(out, QByteArrayView(text.data(), qsizetype(text.size())));
}

template <typename N>
void appendNumber(QByteArray &out, N number)
{
    // A 64-bit integer needs at most 20 characters and a double in its shortest exact form at most
    // 24, so the conversion cannot run out of room and its error code needs no look.
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, number);
    out.append(buf, r.ptr - buf);
}

} // namespace

JsonWriter::JsonWriter(qsizetype reserve)
{
    if (reserve > 0)
        m_out.reserve(reserve);
}

void JsonWriter::separate()
{
    // The key already wrote the comma and marked the member. In {"a":[1,2]} the array follows its
    // key and gets no comma; the 2 gets one, because the 1 set the array's flag.
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (!m_hasItem.empty()) {
        if (m_hasItem.back())
            m_out.append(',');
        m_hasItem.back() = true;
    }
}

JsonWriter &JsonWriter::beginObject()
{
    separate();
    m_out.append('{');
    // Pushed after separate(), which must mark the new item in the outer container and not in this
    // one.
    m_hasItem.push_back(false);
    return *this;
}

JsonWriter &JsonWriter::endObject()
{
    m_out.append('}');
    m_hasItem.pop_back();
    return *this;
}

JsonWriter &JsonWriter::beginArray()
{
    separate();
    m_out.append('[');
    m_hasItem.push_back(false);
    return *this;
}

JsonWriter &JsonWriter::endArray()
{
    m_out.append(']');
    m_hasItem.pop_back();
    return *this;
}

JsonWriter &JsonWriter::key(std::string_view name)
{
    separate();
    appendQuoted(m_out, name);
    m_out.append(':');
    m_afterKey = true;
    return *this;
}

JsonWriter &JsonWriter::value(QStringView text)
{
    separate();
    appendQuoted(m_out, text);
    return *this;
}

JsonWriter &JsonWriter::value(std::string_view utf8)
{
    separate();
    appendQuoted(m_out, utf8);
    return *this;
}

JsonWriter &JsonWriter::value(qint64 number)
{
    separate();
    appendNumber(m_out, number);
    return *this;
}

JsonWriter &JsonWriter::value(bool flag)
{
    separate();
    raw(flag ? "true" : "false");
    return *this;
}

JsonWriter &JsonWriter::null()
{
    separate();
    raw("null");
    return *this;
}

JsonWriter &JsonWriter::value(const Json &json)
{
    separate();
    writeJson(json);
    return *this;
}

void JsonWriter::writeJson(const Json &json)
{
    switch (json.type()) {
    case Json::value_t::object: {
        m_out.append('{');
        bool first = true;
        for (auto it = json.begin(); it != json.end(); ++it) {
            if (!first)
                m_out.append(',');
            first = false;
            appendQuoted(m_out, it.key());
            m_out.append(':');
            writeJson(it.value());
        }
        m_out.append('}');
        return;
    }
    case Json::value_t::array: {
        m_out.append('[');
        bool first = true;
        for (const Json &item : json) {
            if (!first)
                m_out.append(',');
            first = false;
            writeJson(item);
        }
        m_out.append(']');
        return;
    }
    case Json::value_t::string:
        appendQuoted(m_out, json.get_ref<const std::string &>());
        return;
    case Json::value_t::boolean:
        raw(json.get<bool>() ? "true" : "false");
        return;
    case Json::value_t::number_integer:
        appendNumber(m_out, json.get<std::int64_t>());
        return;
    case Json::value_t::number_unsigned:
        // Kept apart from the signed case: a value above 9223372036854775807 would turn negative
        // there.
        appendNumber(m_out, json.get<std::uint64_t>());
        return;
    case Json::value_t::number_float: {
        const double d = json.get<double>();
        if (!std::isfinite(d)) {
            raw("null"); // JSON has no spelling for these
            return;
        }
        // Marks where this number starts, so that a point or an e in earlier text does not count.
        // 1e+22 passes as it is.
        const qsizetype at = m_out.size();
        appendNumber(m_out, d);
        // Keep a float a float when it is sent back: 1.0 stays 1.0, not 1.
        const QByteArrayView written = QByteArrayView(m_out).sliced(at);
        if (!written.contains('.') && !written.contains('e'))
            raw(".0");
        return;
    }
    default: // null, and binary values, which no parsed text holds
        raw("null");
        return;
    }
}

JsonWriter &JsonWriter::fragment(QByteArrayView json)
{
    separate();
    m_out.append(json);
    return *this;
}

QByteArray JsonWriter::text(const Json &json)
{
    JsonWriter w;
    w.value(json);
    return w.take();
}

EncodedHistory::EncodedHistory(const QList<AiMessage> &history, int client, AiEncoded (*make)(const AiMessage &))
{
    parts.reserve(size_t(history.size()));
    for (const AiMessage &m : history) {
        const AiEncoded &e = m.encoded(client, make);
        parts.push_back(&e);
        // One more byte for the comma: messages of 100 and 50 bytes add up to 152.
        bytes += e.json.size() + 1;
        toolBlocks = toolBlocks || e.toolBlocks;
    }
}

JsonWriter &JsonWriter::items(const EncodedHistory &history)
{
    // An empty encoding is skipped, since fragment() would still count it as an item and leave two
    // commas in a row.
    for (const AiEncoded *e : history.parts)
        if (!e->json.isEmpty())
            fragment(e->json);
    return *this;
}

QByteArray JsonWriter::take()
{
    // Containers left open are forgotten too, so the next text starts at the top level.
    m_hasItem.clear();
    m_afterKey = false;
    return std::exchange(m_out, QByteArray());
}

} // namespace vexo

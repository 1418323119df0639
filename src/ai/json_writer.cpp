#include "ai/json_writer.h"

#include <charconv>
#include <cmath>

namespace vexo {

namespace {

constexpr char kHex[] = "0123456789abcdef";

// Writes the escape of one byte below 0x20, or of '"' or '\\'; returns the end.
char *escape(char *p, unsigned char c)
{
    *p++ = '\\';
    switch (c) {
    case '"':
        *p++ = '"';
        break;
    case '\\':
        *p++ = '\\';
        break;
    case '\n':
        *p++ = 'n';
        break;
    case '\r':
        *p++ = 'r';
        break;
    case '\t':
        *p++ = 't';
        break;
    case '\b':
        *p++ = 'b';
        break;
    case '\f':
        *p++ = 'f';
        break;
    default:
        *p++ = 'u';
        *p++ = '0';
        *p++ = '0';
        *p++ = kHex[c >> 4];
        *p++ = kHex[c & 15];
    }
    return p;
}

inline bool needsEscape(unsigned char c) { return c < 0x20 || c == '"' || c == '\\'; }

// Appends a quoted string from UTF-16, escaping as JSON requires; lone surrogates become U+FFFD.
void appendQuoted(QByteArray &out, QStringView text)
{
    constexpr qsizetype kChunk = 4096;
    out.append('"');
    const char16_t *s = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype end = std::min(n, i + kChunk);
        const qsizetype at = out.size();
        out.resize(at + (end - i) * 6 + 4); // the worst case: every unit a \u00XX escape
        char *p = out.data() + at;
        for (; i < end; ++i) {
            const char16_t c = s[i];
            if (c < 0x80) {
                if (needsEscape((unsigned char)c))
                    p = escape(p, (unsigned char)c);
                else
                    *p++ = char(c);
            } else if (c < 0x800) {
                *p++ = char(0xC0 | (c >> 6));
                *p++ = char(0x80 | (c & 0x3F));
            } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s[i + 1])) {
                // A pair may straddle the chunk's end: the spare room holds its four bytes.
                const char32_t u = QChar::surrogateToUcs4(c, s[++i]);
                *p++ = char(0xF0 | (u >> 18));
                *p++ = char(0x80 | ((u >> 12) & 0x3F));
                *p++ = char(0x80 | ((u >> 6) & 0x3F));
                *p++ = char(0x80 | (u & 0x3F));
            } else {
                const char16_t u = QChar::isSurrogate(c) ? char16_t(0xFFFD) : c;
                *p++ = char(0xE0 | (u >> 12));
                *p++ = char(0x80 | ((u >> 6) & 0x3F));
                *p++ = char(0x80 | (u & 0x3F));
            }
        }
        out.resize(p - out.constData());
    }
    out.append('"');
}

// Appends a quoted string from UTF-8 bytes, copying runs that need no escape.
void appendQuoted(QByteArray &out, std::string_view text)
{
    out.append('"');
    const char *s = text.data();
    const size_t n = text.size();
    size_t run = 0;
    for (size_t i = 0; i < n; ++i) {
        if (!needsEscape((unsigned char)s[i]))
            continue;
        out.append(s + run, qsizetype(i - run));
        char buf[8];
        out.append(buf, escape(buf, (unsigned char)s[i]) - buf);
        run = i + 1;
    }
    out.append(s + run, qsizetype(n - run));
    out.append('"');
}

template <typename N>
void appendNumber(QByteArray &out, N number)
{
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
        appendNumber(m_out, json.get<std::uint64_t>());
        return;
    case Json::value_t::number_float: {
        const double d = json.get<double>();
        if (!std::isfinite(d)) {
            raw("null"); // JSON has no spelling for these
            return;
        }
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
        bytes += e.json.size() + 1;
        toolBlocks = toolBlocks || e.toolBlocks;
    }
}

JsonWriter &JsonWriter::items(const EncodedHistory &history)
{
    for (const AiEncoded *e : history.parts)
        if (!e->json.isEmpty())
            fragment(e->json);
    return *this;
}

QByteArray JsonWriter::take()
{
    m_hasItem.clear();
    m_afterKey = false;
    return std::exchange(m_out, QByteArray());
}

} // namespace vexo

/*
 * Appends text to a byte array as a quoted JSON string, from UTF-16 or from UTF-8. appendString
 * encodes each unit into room grown in advance, while appendUtf8 copies runs of bytes that are
 * already right. At the first malformed sequence appendUtf8 undoes its output and hands the whole
 * text to appendString. Both use needsEscape and escape, so they escape the same characters.
 */
#include "core/json_text.h"

#include <QChar>
#include <QString>
#include <algorithm>

namespace vexo::json_text {

namespace {

constexpr char kHex[] = "0123456789abcdef";

// The unsigned parameter matters: as a negative signed char, a UTF-8 byte from 0x80 up would count
// as below 0x20.
inline bool needsEscape(unsigned char c) { return c < 0x20 || c == '"' || c == '\\'; }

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

} // namespace

void appendString(QByteArray &out, QStringView text, LoneSurrogate lone)
{
    // Limits the spare room to 4096 * 6 + 4 = 24580 bytes at a time instead of six times the whole
    // text.
    constexpr qsizetype kChunk = 4096;
    out.append('"');
    const char16_t *s = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype end = std::min(n, i + kChunk);
        const qsizetype at = out.size();
        out.resize(at + (end - i) * 6 + 4); // the worst case: every unit a \uXXXX escape
        // Taken afresh for each chunk, because resize() may move the buffer.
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
            } else if (QChar::isSurrogate(c) && lone == LoneSurrogate::Escape) {
                const char e[] = {'\\', 'u', kHex[c >> 12], kHex[(c >> 8) & 15], kHex[(c >> 4) & 15], kHex[c & 15]};
                p = std::copy(std::begin(e), std::end(e), p);
            } else {
                const char16_t u = QChar::isSurrogate(c) ? char16_t(0xFFFD) : c;
                *p++ = char(0xE0 | (u >> 12));
                *p++ = char(0x80 | ((u >> 6) & 0x3F));
                *p++ = char(0x80 | (u & 0x3F));
            }
        }
        // Cuts off the unused room, so the next chunk or the closing quote follows directly.
        out.resize(p - out.constData());
    }
    out.append('"');
}

// The bytes must not be a view into `out` itself, whose storage may move while it grows.
void appendUtf8(QByteArray &out, QByteArrayView utf8)
{
    const char *s = utf8.data();
    const qsizetype n = utf8.size();
    const auto *p = reinterpret_cast<const unsigned char *>(s);
    // Marks the place before the opening quote, so that undoing removes the quote as well.
    const qsizetype start = out.size();
    out.append('"');
    qsizetype i = 0;
    while (i < n) {
        const unsigned c = p[i];
        if (c < 0x80) {
            qsizetype j = i;
            while (j < n && p[j] < 0x80 && !needsEscape(p[j]))
                ++j;
            out.append(s + i, j - i);
            // The run ended at the end of the text, at a byte to escape or at a multi-byte
            // sequence; only the second is handled here.
            if (j < n && p[j] < 0x80) {
                char buf[8];
                out.append(buf, escape(buf, p[j]) - buf);
                ++j;
            }
            i = j;
            continue;
        }
        // A multi-byte sequence: copied when it is well formed.
        int len = 0;
        // `min` is the smallest code point that needs this length. It rejects overlong forms: C0
        // 80 decodes to 0, below 0x80.
        unsigned cp = 0, min = 0;
        if ((c & 0xE0) == 0xC0)
            len = 2, cp = c & 0x1F, min = 0x80;
        else if ((c & 0xF0) == 0xE0)
            len = 3, cp = c & 0x0F, min = 0x800;
        else if ((c & 0xF8) == 0xF0)
            len = 4, cp = c & 0x07, min = 0x10000;
        // A stray continuation byte leaves len at 0, and the bound keeps the loop below from
        // reading past the end.
        bool ok = len > 0 && i + len <= n;
        for (int k = 1; ok && k < len; ++k) {
            const unsigned d = p[i + k];
            ok = (d & 0xC0) == 0x80;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Also refuses encoded surrogates: ED A0 80 would be 0xD800.
        ok = ok && cp >= min && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
        if (!ok) {
            // Decoding gives every bad sequence a replacement character and no lone surrogate.
            out.truncate(start);
            appendString(out, QString::fromUtf8(s, n), LoneSurrogate::Escape);
            return;
        }
        out.append(s + i, len);
        i += len;
    }
    out.append('"');
}

} // namespace vexo::json_text

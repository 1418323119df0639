/*
 * Moves XML parts between bytes and text, judges whether they parse, and prepares new text for
 * insertion. Part bytes take one of two ways in: decodeUtf8Part yields text that rewrittenPart
 * later turns back into bytes, while utf8ReaderBytes yields bytes for a reader. Both drop the
 * leading byte-order marks through byteOrderMarksLength, so offsets from either way count from the
 * same place. Edits are gathered in a TextSplice and applied to the unedited text in one pass.
 */
#include "office/xml_text.h"

#include "office/office_error.h"

#include <QRegularExpression>
#include <algorithm>

namespace vexo {

bool isValidUtf8(const char *data, qsizetype size)
{
    const auto *p = reinterpret_cast<const unsigned char *>(data);
    const unsigned char *end = p + size;
    while (p < end) {
        // Plain ASCII, eight bytes at a time.
        while (end - p >= 8) {
            // memcpy reads the word without needing p to be aligned.
            quint64 word;
            memcpy(&word, p, 8);
            // A set top bit in one of the eight bytes means non-ASCII; the loop below then steps
            // to it byte by byte.
            if (word & 0x8080808080808080ULL)
                break;
            p += 8;
        }
        // An ASCII run can end exactly at the end, where *p would read past the data.
        if (p >= end)
            break;
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int len;
        // The smallest code point that needs this length. C0 80 decodes to 0, below 0x80, and is
        // refused as overlong.
        char32_t min;
        char32_t cp;
        if ((c & 0xE0) == 0xC0) {
            len = 2, min = 0x80, cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3, min = 0x800, cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4, min = 0x10000, cp = c & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end is refused before its missing bytes are read.
        if (end - p < len)
            return false;
        for (int i = 1; i < len; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            // Six bits per continuation byte: E2 82 AC goes from 2 to 0x82 to 0x20AC.
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        p += len;
    }
    return true;
}

qsizetype byteOrderMarksLength(QByteArrayView bytes)
{
    qsizetype n = 0;
    // Two marks give 6. The loop ends at the latest when the remaining view is empty.
    while (bytes.sliced(n).startsWith("\xEF\xBB\xBF"))
        n += 3;
    return n;
}

QString decodeUtf8Part(const QByteArray &bytes, const QString &part)
{
    // fromUtf8 would put replacement characters in place of bad bytes without reporting them, so
    // the check comes first.
    if (!isValidUtf8(bytes.constData(), bytes.size()))
        throw OfficeError(QStringLiteral("%1 is not valid UTF-8").arg(part));
    return QString::fromUtf8(QByteArrayView(bytes).sliced(byteOrderMarksLength(bytes)));
}

QByteArray utf8ReaderBytes(const QByteArray &bytes)
{
    const qsizetype marks = byteOrderMarksLength(bytes);
    const QByteArray body = QByteArray::fromRawData(bytes.constData() + marks, bytes.size() - marks);
    const qsizetype end = body.startsWith("<?xml") ? body.indexOf("?>") : -1;
    if (end < 0)
        return body;
    static const QRegularExpression encoding(QStringLiteral(R"(\sencoding\s*=\s*("[^"]*"|'[^']*'))"));
    // Latin-1 makes one character of each byte, so the match positions are byte positions in body.
    const QRegularExpressionMatch m = encoding.match(QString::fromLatin1(body.constData(), end));
    if (!m.hasMatch())
        return body;
    const QString name = m.captured(1).mid(1, m.capturedLength(1) - 2);
    if (name.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("UTF8"), Qt::CaseInsensitive) == 0)
        return body;
    // A deep copy, since body still points into the caller's bytes. The blanked range takes in the
    // space before the name: 18 bytes for an encoding of "UTF-16".
    QByteArray copy(body.constData(), body.size());
    std::fill(copy.begin() + m.capturedStart(), copy.begin() + m.capturedEnd(), ' ');
    return copy;
}

QByteArray rewrittenPart(const QByteArray &original, const QString &text)
{
    return original.left(byteOrderMarksLength(original)) + text.toUtf8();
}

void prepareReader(QXmlStreamReader &reader) { reader.setNamespaceProcessing(false); }

void throwIfXmlError(const QXmlStreamReader &reader, const QString &part)
{
    if (reader.hasError()) {
        throw OfficeError(QStringLiteral("the XML of %1 is not well-formed: %2 (line %3)")
                              .arg(part, reader.errorString())
                              .arg(reader.lineNumber()));
    }
}

bool isWellFormedXml(const QByteArray &bytes, bool namespaces)
{
    QXmlStreamReader reader(bytes);
    reader.setNamespaceProcessing(namespaces);
    bool root = false;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement)
            root = true;
    }
    return root && !reader.hasError();
}

int xmlStrictness(const QByteArray &bytes)
{
    if (isWellFormedXml(bytes, true))
        return 2;
    // Checked here so that decodeUtf8Part, which gets no part name, does not throw.
    if (!isValidUtf8(bytes.constData(), bytes.size()))
        return 0;
    QXmlStreamReader reader(decodeUtf8Part(bytes, QString()));
    prepareReader(reader);
    bool root = false;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement)
            root = true;
    }
    return root && !reader.hasError() ? 1 : 0;
}

QString escapeXmlText(const QString &text)
{
    QString out = text;
    // The ampersand goes first; done last, it would turn a finished "&lt;" into "&amp;lt;".
    out.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    out.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    out.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return out;
}

QString escapeXmlAttribute(const QString &text)
{
    QString out = escapeXmlText(text);
    out.replace(QLatin1Char('"'), QLatin1String("&quot;"));
    // Written raw, these three would come back as spaces, because parsers normalize white space in
    // attribute values.
    out.replace(QLatin1Char('\t'), QLatin1String("&#9;"));
    out.replace(QLatin1Char('\n'), QLatin1String("&#10;"));
    out.replace(QLatin1Char('\r'), QLatin1String("&#13;"));
    return out;
}

bool isXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

QString dropNonXmlChars(const QString &text)
{
    // Surrogates fail isXmlChar one by one, so they are let through here and judged as pairs
    // below.
    const auto bad = [](QChar ch) { return !isXmlChar(ch.unicode()) && !ch.isSurrogate(); };
    bool clean = std::none_of(text.begin(), text.end(), bad);
    for (qsizetype i = 0; clean && i < text.size(); ++i) {
        const QChar ch = text[i];
        if (ch.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (ch.isSurrogate())
            clean = false;
    }
    if (clean)
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (ch.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out.append(ch).append(text[i + 1]);
            ++i;
        } else if (!ch.isSurrogate() && isXmlChar(ch.unicode())) {
            out.append(ch);
        }
    }
    return out;
}

qsizetype tagStartBefore(QStringView text, qsizetype end) { return text.first(end).lastIndexOf(QLatin1Char('<')); }

QString TextSplice::apply(const QString &text) const
{
    QList<Part> parts = m_parts;
    // Stable, so insertions at one offset keep the order they were added in.
    std::stable_sort(parts.begin(), parts.end(), [](const Part &a, const Part &b) { return a.from < b.from; });
    QString out;
    out.reserve(text.size() + 64);
    qsizetype at = 0;
    for (const Part &p : parts) {
        // Ranges must not overlap, or this length turns negative. An insertion at the start of a
        // replaced range has to be added before that replacement.
        out.append(QStringView(text).sliced(at, p.from - at));
        out.append(p.with);
        at = p.to;
    }
    out.append(QStringView(text).sliced(at));
    return out;
}

} // namespace vexo

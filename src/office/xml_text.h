// The one XML layer of the office formats: QXmlStream readers set up alike, strict UTF-8 parts,
// escaping, and text splices at element offsets (so a rewrite keeps every byte it does not change).
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>
#include <QXmlStreamReader>

namespace vexo {

// The text of an XML part, without the byte-order marks it starts with (any number of them: the
// XML reader drops one more of its own, after which its offsets would no longer count from the
// text's start). Throws OfficeError naming `part` when the bytes are not valid UTF-8.
QString decodeUtf8Part(const QByteArray &bytes, const QString &part);
bool isValidUtf8(const char *data, qsizetype size);

// Parts are read as the UTF-8 they are, whatever their declaration names, and every writer that
// copies a part's bytes around its edits counts offsets from after the part's leading marks.
// How many bytes of UTF-8 byte-order marks `bytes` starts with.
qsizetype byteOrderMarksLength(QByteArrayView bytes);
// The bytes a reader that reads from bytes is given: the marks dropped, and a declaration naming
// another encoding than UTF-8 blanked out (to spaces, the same length), so that the reader decodes
// UTF-8 and its offsets, counted from after the marks, meet the bytes. A view into `bytes` when
// nothing is blanked: it lives as long as they do.
QByteArray utf8ReaderBytes(const QByteArray &bytes);
// A part rewritten from its decoded text (decodeUtf8Part): the original's leading marks, then the
// text as UTF-8, so that the part starts as it did.
QByteArray rewrittenPart(const QByteArray &original, const QString &text);

// Namespace processing is off, so that a document that uses a prefix it never declares still
// reads; the readers know names by their namespace through XmlNames (xml_names.h).
void prepareReader(QXmlStreamReader &reader);
// Throws OfficeError naming `part` when the reader stopped on malformed XML.
void throwIfXmlError(const QXmlStreamReader &reader, const QString &part);
// Whether `bytes` are one well-formed XML document; with `namespaces`, every prefix used must be
// declared too, as strict readers (office programs among them) require.
bool isWellFormedXml(const QByteArray &bytes, bool namespaces);
// How strictly `bytes` read as XML: 2 as strict readers need (its declared encoding, every prefix
// declared); 1 only as this program reads parts (UTF-8 whatever the declaration says, prefixes
// as written); 0 not at all.
int xmlStrictness(const QByteArray &bytes);

// "&", "<" and ">" escaped, in that order; quotes are left alone.
QString escapeXmlText(const QString &text);
// Escaped for a double-quoted attribute value.
QString escapeXmlAttribute(const QString &text);
// Without the characters XML 1.0 does not allow (controls other than tab, line feed and carriage
// return, lone surrogates, U+FFFE and U+FFFF).
QString dropNonXmlChars(const QString &text);
bool isXmlChar(char32_t c);

// Where the tag that ends at `end` begins: the last "<" before it. A start or end tag holds exactly
// one "<" (attribute values cannot hold it unescaped).
qsizetype tagStartBefore(QStringView text, qsizetype end);

// Replacements of ranges of one text, applied together.
class TextSplice {
public:
    void replace(qsizetype from, qsizetype to, const QString &with) { m_parts.append({from, to, with}); }
    bool isEmpty() const { return m_parts.isEmpty(); }
    QString apply(const QString &text) const;

private:
    struct Part {
        qsizetype from;
        qsizetype to;
        QString with;
    };
    QList<Part> m_parts;
};

} // namespace vexo

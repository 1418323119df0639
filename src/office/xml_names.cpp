/*
 * Resolves XML prefixes to XmlNs values while a QXmlStreamReader runs, by keeping a stack of the
 * xmlns declarations in force. Entering an element raises the depth and pushes its declarations,
 * and leaving pops them, so calls must pair up as the tags do. Lookups search that stack from the
 * innermost declaration outwards, then fall back to the conventional prefixes or the namespace
 * given for unprefixed names. The last answer is cached until a binding is added or removed.
 */
#include "office/xml_names.h"

#include <array>
#include <utility>

namespace vexo {

namespace {

using namespace Qt::StringLiterals;

// Matched by exact comparison, so a URI that differs in one character counts as Other. The array's
// length is part of its type and has to grow with a new row.
const std::array<std::pair<QLatin1StringView, XmlNs>, 25> uris = {{
    {"http://schemas.openxmlformats.org/wordprocessingml/2006/main"_L1, XmlNs::Word},
    {"http://purl.oclc.org/ooxml/wordprocessingml/main"_L1, XmlNs::Word},
    {"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"_L1, XmlNs::WordDrawing},
    {"http://purl.oclc.org/ooxml/drawingml/wordprocessingDrawing"_L1, XmlNs::WordDrawing},
    {"http://schemas.microsoft.com/office/word/2010/wordprocessingShape"_L1, XmlNs::WordShape},
    {"http://schemas.microsoft.com/office/word/2010/wordprocessingGroup"_L1, XmlNs::WordGroup},
    {"http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas"_L1, XmlNs::WordCanvas},
    {"http://schemas.openxmlformats.org/drawingml/2006/main"_L1, XmlNs::Drawing},
    {"http://purl.oclc.org/ooxml/drawingml/main"_L1, XmlNs::Drawing},
    {"http://schemas.openxmlformats.org/drawingml/2006/picture"_L1, XmlNs::Picture},
    {"http://purl.oclc.org/ooxml/drawingml/picture"_L1, XmlNs::Picture},
    {"http://schemas.openxmlformats.org/drawingml/2006/chart"_L1, XmlNs::Chart},
    {"http://purl.oclc.org/ooxml/drawingml/chart"_L1, XmlNs::Chart},
    {"http://schemas.openxmlformats.org/officeDocument/2006/math"_L1, XmlNs::Math},
    {"http://purl.oclc.org/ooxml/officeDocument/math"_L1, XmlNs::Math},
    {"http://schemas.openxmlformats.org/officeDocument/2006/relationships"_L1, XmlNs::Relationships},
    {"http://purl.oclc.org/ooxml/officeDocument/relationships"_L1, XmlNs::Relationships},
    {"http://schemas.openxmlformats.org/package/2006/relationships"_L1, XmlNs::PackageRels},
    {"http://schemas.openxmlformats.org/package/2006/content-types"_L1, XmlNs::ContentTypes},
    {"http://schemas.openxmlformats.org/markup-compatibility/2006"_L1, XmlNs::MarkupCompat},
    {"http://schemas.openxmlformats.org/spreadsheetml/2006/main"_L1, XmlNs::Spreadsheet},
    {"http://purl.oclc.org/ooxml/spreadsheetml/main"_L1, XmlNs::Spreadsheet},
    {"http://schemas.openxmlformats.org/presentationml/2006/main"_L1, XmlNs::Presentation},
    {"http://purl.oclc.org/ooxml/presentationml/main"_L1, XmlNs::Presentation},
    {"urn:schemas-microsoft-com:vml"_L1, XmlNs::Vml},
}};

// The prefixes office programs bind these namespaces to, for files that use one undeclared.
const std::array<std::pair<QLatin1StringView, XmlNs>, 14> conventional = {{
    {"w"_L1, XmlNs::Word},
    {"wp"_L1, XmlNs::WordDrawing},
    {"wps"_L1, XmlNs::WordShape},
    {"wpg"_L1, XmlNs::WordGroup},
    {"wpc"_L1, XmlNs::WordCanvas},
    {"a"_L1, XmlNs::Drawing},
    {"pic"_L1, XmlNs::Picture},
    {"c"_L1, XmlNs::Chart},
    {"m"_L1, XmlNs::Math},
    {"r"_L1, XmlNs::Relationships},
    {"mc"_L1, XmlNs::MarkupCompat},
    {"x"_L1, XmlNs::Spreadsheet},
    {"p"_L1, XmlNs::Presentation},
    {"v"_L1, XmlNs::Vml},
}};

} // namespace

XmlNs xmlNsOfUri(QStringView uri)
{
    if (uri.isEmpty())
        return XmlNs::None; // xmlns="" undeclares the default namespace
    for (const auto &[u, ns] : uris)
        if (uri == u)
            return ns;
    return XmlNs::Other;
}

QXmlStreamReader::TokenType XmlNames::next(QXmlStreamReader &reader)
{
    // The pop owed for the previous end tag happens here, before the reader moves on. Popping when
    // the end tag was returned would lose a prefix declared on that same element while the caller
    // may still ask about it.
    if (std::exchange(m_leaving, false))
        leave();
    const auto token = reader.readNext();
    if (token == QXmlStreamReader::StartElement)
        enter(reader);
    else if (token == QXmlStreamReader::EndElement)
        m_leaving = true;
    return token;
}

void XmlNames::enter(const QXmlStreamReader &reader)
{
    // Raised before the declarations are stored, so the root's bindings carry depth 1 and leave()
    // finds them by the current depth.
    ++m_depth;
    const QXmlStreamAttributes attributes = reader.attributes();
    for (const QXmlStreamAttribute &a : attributes) {
        const QStringView q = a.qualifiedName();
        if (!q.startsWith(u"xmlns"))
            continue;
        // Testing the length first keeps q[5] in range. "xmlns" binds the empty prefix, "xmlns:w"
        // binds "w", and a name such as "xmlnsfoo" is no declaration.
        if (q.size() == 5)
            m_bindings.append({QString(), xmlNsOfUri(a.value()), m_depth});
        else if (q[5] == u':')
            m_bindings.append({q.sliced(6).toString(), xmlNsOfUri(a.value()), m_depth});
        else
            continue;
        m_cached = false;
    }
}

void XmlNames::leave()
{
    // Bindings lie in order of depth, so those of the closing element are at the back. Leaving
    // depth 3 drops entries of depth 3 and stops at the first of depth 2.
    while (!m_bindings.isEmpty() && m_bindings.back().depth >= m_depth) {
        m_bindings.removeLast();
        m_cached = false;
    }
    if (m_depth > 0)
        --m_depth;
}

void XmlNames::skip(QXmlStreamReader &reader)
{
    // The reader consumes the whole subtree itself, without enter() for the children, so one
    // leave() balances the enter() of the skipped element.
    reader.skipCurrentElement();
    leave();
}

QString XmlNames::readElementText(QXmlStreamReader &reader, QXmlStreamReader::ReadElementTextBehaviour behaviour)
{
    QString text = reader.readElementText(behaviour);
    // A reader that stopped on an error is not on the end tag, and the element then stays open
    // here.
    if (reader.isEndElement())
        leave();
    return text;
}

XmlNs XmlNames::ns(QStringView prefix) const
{
    if (m_cached && prefix == m_lastPrefix)
        return m_lastNs;
    XmlNs found = prefix.isEmpty() ? m_unprefixed : XmlNs::Other;
    bool bound = false;
    // Backwards, so an inner redeclaration hides an outer one.
    for (qsizetype i = m_bindings.size() - 1; i >= 0; --i) {
        if (m_bindings[i].prefix == prefix) {
            found = m_bindings[i].ns;
            bound = true;
            break;
        }
    }
    // A prefix declared with an unknown URI is bound to Other and stays so: "w" bound elsewhere is
    // not taken for Word.
    if (!bound && !prefix.isEmpty()) {
        for (const auto &[p, ns] : conventional)
            if (prefix == p)
                found = ns;
    }
    m_lastPrefix = prefix.toString();
    m_lastNs = found;
    m_cached = true;
    return found;
}

QStringView XmlNames::attribute(const QXmlStreamReader &reader, XmlNs ns, QLatin1StringView local) const
{
    const QXmlStreamAttributes attributes = reader.attributes();
    QStringView unprefixed;
    for (const QXmlStreamAttribute &a : attributes) {
        if (a.name() != local)
            continue;
        // An unprefixed match is only remembered, as a prefixed one in `ns` wins even when it
        // comes later in the tag. Declarations are passed over, or asking for "w" could return the
        // URI of xmlns:w.
        if (a.prefix().isEmpty()) {
            if (a.qualifiedName() != u"xmlns")
                unprefixed = a.value();
        } else if (a.prefix() != u"xmlns" && this->ns(a.prefix()) == ns) {
            return a.value();
        }
    }
    return element(reader) == ns ? unprefixed : QStringView();
}

} // namespace vexo

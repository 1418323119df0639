// Names by namespace. The readers run with namespace processing off (a part that uses a prefix it
// never declares still reads), so they follow the declarations themselves: an element is Word's
// "p" because its prefix is bound to WordprocessingML's namespace, whether the file writes it
// w:p, ns0:p or p under a default namespace. A prefix the file never declares stands for the
// namespace OOXML conventionally binds it to (w, a, r, …), as these readers have always read it.
#pragma once

#include <QLatin1StringView>
#include <QString>
#include <QStringView>
#include <QVarLengthArray>
#include <QXmlStreamReader>

namespace vexo {

// The namespaces the office readers know; each under its transitional and its strict URI.
enum class XmlNs : quint8 {
    None,  // no namespace
    Other, // one these readers do not read
    Word,
    WordDrawing,
    WordShape,
    WordGroup,
    WordCanvas,
    Drawing,
    Picture,
    Chart,
    Math,
    Relationships, // relationship ids in a part (r:embed, r:id)
    PackageRels,   // the relationships parts themselves
    ContentTypes,
    MarkupCompat,
    Spreadsheet,
    Presentation,
    Vml,
};

XmlNs xmlNsOfUri(QStringView uri);

class XmlNames {
public:
    // `unprefixed`: the namespace of a name without prefix where the file declares no default
    // namespace (a sheet written without any declaration still reads as a sheet).
    explicit XmlNames(XmlNs unprefixed = XmlNs::None) : m_unprefixed(unprefixed) {}

    // Reads the reader's next token and follows it: a start tag's declarations hold from it on,
    // an end tag's until the next token, so the names of either can be asked about.
    QXmlStreamReader::TokenType next(QXmlStreamReader &reader);
    // Or follows a reader read by hand: enter() on every StartElement it gives (before asking
    // about its names), leave() on every EndElement. skip() skips the element the reader stands on.
    void enter(const QXmlStreamReader &reader);
    void leave();
    void skip(QXmlStreamReader &reader);
    // Reads the text of the element the reader stands on, as QXmlStreamReader::readElementText.
    QString readElementText(QXmlStreamReader &reader, QXmlStreamReader::ReadElementTextBehaviour behaviour);

    XmlNs ns(QStringView prefix) const;
    // The namespace of the element the reader stands on.
    XmlNs element(const QXmlStreamReader &reader) const { return ns(reader.prefix()); }
    bool is(const QXmlStreamReader &reader, XmlNs ns, QLatin1StringView local) const
    {
        return reader.name() == local && element(reader) == ns;
    }
    // The value of the attribute named `local` in namespace `ns` of the element the reader stands
    // on; empty when there is none. An attribute without a prefix has no namespace, but on an
    // element of `ns` it counts too: some writers leave the prefix off (ElementTree under a
    // default namespace writes val= for w:val=).
    QStringView attribute(const QXmlStreamReader &reader, XmlNs ns, QLatin1StringView local) const;

private:
    struct Binding {
        QString prefix; // empty for the default namespace
        XmlNs ns;
        int depth;
    };
    XmlNs m_unprefixed;
    QVarLengthArray<Binding, 32> m_bindings;
    int m_depth = 0;
    bool m_leaving = false; // next() gave an end tag
    // The last prefix looked up, while no binding changed: sheets ask about millions of cells.
    mutable QString m_lastPrefix;
    mutable XmlNs m_lastNs = XmlNs::None;
    mutable bool m_cached = false;
};

} // namespace vexo

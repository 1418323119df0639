#include "office/docx_body.h"

#include "office/xml_names.h"
#include "office/xml_text.h"

#include <QXmlStreamReader>
#include <algorithm>

namespace vexo::docx {

using namespace Qt::StringLiterals;

namespace {

constexpr QChar lineBreak = QChar(0x2028);

bool isOneOf(QStringView name, std::initializer_list<QLatin1StringView> names)
{
    return std::any_of(names.begin(), names.end(), [&](QLatin1StringView n) { return name == n; });
}

// A name the writer can write after a prefix: the readers run without namespace processing, so a
// name may hold a colon or start as no name under a namespace may.
bool isXmlLocalName(QStringView name)
{
    return !name.isEmpty() && !name.contains(u':') && (name.front().isLetter() || name.front() == u'_');
}

int headingFromStyle(QStringView style, int current)
{
    if (style == "Title"_L1)
        return 1;
    if (!style.startsWith("Heading"_L1))
        return current;
    bool ok = false;
    const qint64 n = style.sliced(7).trimmed().toLongLong(&ok);
    return ok ? int(std::clamp<qint64>(n, 1, 3)) : 1;
}

// The paragraph styles a save writes back as they were: the editor's own headings, and none.
bool keptStyle(QStringView style) { return isOneOf(style, {"Normal"_L1, "Heading1"_L1, "Heading2"_L1, "Heading3"_L1}); }

// The run size (half-points) the editor gives a heading of a level, and back.
int headingRunSize(int level) { return level == 1 ? 36 : level == 2 ? 30 : level == 3 ? 26 : 0; }
int levelOfRunSize(int size) { return size == 36 ? 1 : size == 30 ? 2 : size == 26 ? 3 : 0; }

bool isOff(QStringView val) { return val == "0"_L1 || val == "false"_L1 || val == "none"_L1; }

// Run properties that change how text looks; the editor keeps none of them (but its own heading runs).
bool isFormatting(QStringView name)
{
    return isOneOf(name, {"b"_L1, "i"_L1, "u"_L1, "strike"_L1, "dstrike"_L1, "color"_L1, "sz"_L1, "highlight"_L1,
                          "rFonts"_L1, "vertAlign"_L1, "caps"_L1, "smallCaps"_L1});
}

bool isTrackedChange(QStringView name)
{
    return isOneOf(name, {"ins"_L1, "del"_L1, "moveFrom"_L1, "moveTo"_L1, "rPrChange"_L1, "pPrChange"_L1,
                          "sectPrChange"_L1, "tblPrChange"_L1, "tcPrChange"_L1, "trPrChange"_L1, "tblGridChange"_L1,
                          "numberingChange"_L1, "cellIns"_L1, "cellDel"_L1, "cellMerge"_L1});
}

// The namespaces whose elements this reader reads, or knows to hold nothing it shows.
bool understood(XmlNs ns)
{
    switch (ns) {
    case XmlNs::Word:
    case XmlNs::WordDrawing:
    case XmlNs::WordShape:
    case XmlNs::WordGroup:
    case XmlNs::WordCanvas:
    case XmlNs::Drawing:
    case XmlNs::Picture:
    case XmlNs::Relationships:
    case XmlNs::MarkupCompat:
        return true;
    default:
        return false;
    }
}

// The drawings whose pictures and text the reader takes: pictures, shapes (text boxes), their groups.
bool readableGraphic(XmlNs ns)
{
    return ns == XmlNs::Picture || ns == XmlNs::WordShape || ns == XmlNs::WordGroup || ns == XmlNs::WordCanvas;
}

// One pass over the main part: paragraphs, their pictures, and what a save would lose.
class BodyReader {
public:
    BodyReader(const QString &xml, const QString &part, const QHash<QString, QByteArray> &pictures)
        : m_reader(xml), m_part(part), m_rels(pictures), m_choices(alternateChoices(xml))
    {
        prepareReader(m_reader);
    }

    BodyRead read()
    {
        while (!m_reader.atEnd()) {
            const auto token = m_reader.readNext();
            if (token == QXmlStreamReader::StartElement)
                start();
            else if (token == QXmlStreamReader::EndElement)
                end();
            else if (token == QXmlStreamReader::Characters)
                characters();
        }
        throwIfXmlError(m_reader, m_part);
        // Nothing read where the part holds elements this reader does not know: a body in a
        // namespace it cannot place. Saved from the empty text, all of it would go.
        const bool nothingRead =
            m_doc.pictures.isEmpty() && std::all_of(m_doc.paragraphs.begin(), m_doc.paragraphs.end(),
                                                    [](const DocxPara &p) { return p.text.isEmpty(); });
        if (m_unplaced || (nothingRead && m_unknown > 0))
            m_losses |= lossUnread;
        keepFinalSection();
        return {std::move(m_doc), m_losses};
    }

private:
    // What an open element is to the reader, undone when it ends.
    enum class Role : quint8 { Plain, Text, Paragraph, ParaProps, RunProps, RunProp, Quiet, Anchor, Alternate };

    // The state of a paragraph while it is read, beside its DocxPara.
    struct Shape {
        int styleLevel = 0;    // from its style
        int runs = 0;          // its own runs (not those of paragraphs inside it)
        QList<int> editorRuns; // the sizes of its runs shaped as the editor writes headings
    };

    struct Alternate {
        qsizetype depth; // m_stack's size with the alternate content on it
        int chosen;
        int next = 0;
    };

    // Section properties as the writer writes them back.
    struct Section {
        QString xml;
        QStringList layout; // its children but the type of break that starts it, to compare sections by
        bool breaksParagraph;
    };

    DocxPara &para() { return m_doc.paragraphs[m_open.last()]; }
    Shape &shape() { return m_shapes[m_open.last()]; }

    void push(Role role)
    {
        switch (role) {
        case Role::Text:
            ++m_inText;
            break;
        case Role::Paragraph:
            m_open.append(int(m_doc.paragraphs.size()));
            m_doc.paragraphs.append(DocxPara());
            m_shapes.append(Shape());
            break;
        case Role::ParaProps:
            ++m_inParaProps;
            break;
        case Role::RunProps:
            m_inRunProps = 1;
            m_runProps.clear();
            break;
        case Role::RunProp:
            ++m_inRunProps;
            break;
        case Role::Anchor:
            ++m_inAnchor;
            ++m_quiet;
            break;
        case Role::Quiet:
            ++m_quiet;
            break;
        case Role::Plain:
        case Role::Alternate:
            break;
        }
        m_stack.append(role);
    }

    void start()
    {
        m_names.enter(m_reader);
        const XmlNs ns = m_names.element(m_reader);
        const QStringView local = m_reader.name();
        if (m_stack.size() == m_bodyLevel)
            m_final = -1; // section properties followed by more of the body are not its last ones
        if (m_inText > 0)
            return push(Role::Text);
        if (ns == XmlNs::MarkupCompat)
            return alternate(local);
        if (m_inRunProps > 0)
            return runProp(ns, local);
        switch (ns) {
        case XmlNs::Word:
            return word(local);
        case XmlNs::Drawing:
            drawing(local);
            break;
        case XmlNs::WordDrawing:
            if (local == "anchor"_L1)
                return push(Role::Anchor);
            if (local == "inline"_L1)
                return push(Role::Quiet);
            break;
        case XmlNs::Math:
            if (local == "oMath"_L1 || local == "oMathPara"_L1) {
                m_losses |= lossEquations;
                return push(Role::Quiet);
            }
            break;
        case XmlNs::Vml:
            if (local == "imagedata"_L1)
                m_losses |= lossDrawings;
            break;
        case XmlNs::Chart:
            m_losses |= lossDrawings;
            break;
        case XmlNs::None:
        case XmlNs::Other:
            if (m_quiet == 0)
                ++m_unknown;
            break;
        default:
            break;
        }
        push(Role::Plain);
    }

    // Alternate content: of its forms, the one alternateChoices picked is read, the others skipped.
    void alternate(QStringView local)
    {
        if (local == "AlternateContent"_L1) {
            push(Role::Alternate);
            m_alternates.append({m_stack.size(), m_choices.value(m_reader.characterOffset(), -1)});
            return;
        }
        if ((local == "Choice"_L1 || local == "Fallback"_L1) && !m_alternates.isEmpty() &&
            m_alternates.last().depth == m_stack.size()) {
            Alternate &a = m_alternates.last();
            if (a.next++ != a.chosen)
                return m_names.skip(m_reader);
        }
        push(Role::Plain);
    }

    void runProp(XmlNs ns, QStringView local)
    {
        const bool word = ns == XmlNs::Word;
        m_runProps.append(
            {word ? local.toString() : QString(), m_names.attribute(m_reader, XmlNs::Word, "val"_L1).toString()});
        if (word && isTrackedChange(local))
            m_losses |= lossTracked;
        else if (word && local == "rStyle"_L1)
            m_losses |= lossStyles;
        push(Role::RunProp);
    }

    void word(QStringView local)
    {
        if (local == "t"_L1)
            return push(Role::Text);
        if (local == "p"_L1)
            return push(Role::Paragraph);
        if (local == "pPr"_L1)
            return push(Role::ParaProps);
        if (local == "rPr"_L1)
            return push(Role::RunProps);
        if (local == "body"_L1 && m_bodyLevel < 0) {
            push(Role::Plain);
            m_bodyLevel = m_stack.size();
            return;
        }
        if (local == "sectPr"_L1)
            return section();
        if (local == "instrText"_L1) {
            m_losses |= lossFields;
            return push(Role::Quiet);
        }
        if (local == "delText"_L1 || local == "delInstrText"_L1)
            return push(Role::Quiet); // the deletion counts as a tracked change
        if (local == "sdtPr"_L1 || local == "sdtEndPr"_L1) {
            m_losses |= lossContentControls;
            return m_names.skip(m_reader); // the control's settings, not its content
        }
        if (local == "object"_L1) {
            m_losses |= lossDrawings;
            return push(Role::Quiet);
        }
        if (local == "pict"_L1)
            return push(Role::Quiet);
        if (local == "sdt"_L1)
            m_losses |= lossContentControls;
        else if (local == "hyperlink"_L1)
            m_losses |= lossHyperlinks;
        else if (local == "fldSimple"_L1 || local == "fldChar"_L1)
            m_losses |= lossFields;
        else if (local == "tbl"_L1)
            m_losses |= lossTables;
        else if (local == "txbxContent"_L1)
            m_losses |= lossTextBoxes;
        else if (local == "sym"_L1)
            m_losses |= lossSymbols;
        else if (local == "footnoteReference"_L1 || local == "endnoteReference"_L1)
            m_losses |= lossNotes;
        else if (local == "commentReference"_L1)
            m_losses |= lossComments;
        else if (isTrackedChange(local))
            m_losses |= lossTracked;
        else if (!m_open.isEmpty())
            inParagraph(local);
        push(Role::Plain);
    }

    QStringView val() const { return m_names.attribute(m_reader, XmlNs::Word, "val"_L1); }

    void inParagraph(QStringView local)
    {
        if (local == "r"_L1) {
            ++shape().runs;
        } else if (local == "pStyle"_L1) {
            const QStringView style = val();
            shape().styleLevel = headingFromStyle(style, shape().styleLevel);
            if (!keptStyle(style))
                m_losses |= lossStyles;
        } else if (local == "numPr"_L1) {
            para().bullet = true;
        } else if (local == "numId"_L1) {
            if (val() != "0"_L1)
                m_losses |= lossNumbering;
        } else if (m_inParaProps > 0) {
            if (local == "jc"_L1 && !isOneOf(val(), {"left"_L1, "start"_L1}))
                m_losses |= lossAlignment;
            else if (local == "ind"_L1 || local == "spacing"_L1)
                m_losses |= lossIndents;
            else if (local == "pageBreakBefore"_L1 && !isOff(val()))
                m_losses |= lossPageBreaks;
            else if (local == "pBdr"_L1 || local == "shd"_L1)
                m_losses |= lossFormatting;
        } else if (local == "tab"_L1 || local == "ptab"_L1) {
            para().text += QLatin1Char('\t');
        } else if (local == "br"_L1 || local == "cr"_L1) {
            const QStringView type = m_names.attribute(m_reader, XmlNs::Word, "type"_L1);
            if (type == "page"_L1 || type == "column"_L1)
                m_losses |= lossPageBreaks;
            para().text += lineBreak;
        } else if (local == "noBreakHyphen"_L1) {
            para().text += QChar(0x2011);
        } else if (local == "softHyphen"_L1) {
            para().text += QChar(0x00AD);
        }
    }

    void drawing(QStringView local)
    {
        const QXmlStreamAttributes a = m_reader.attributes();
        if (local == "graphicData"_L1) {
            const QStringView uri = a.value("uri"_L1);
            if (!uri.isEmpty() && !readableGraphic(xmlNsOfUri(uri)))
                m_losses |= lossDrawings; // a chart, a diagram
            return;
        }
        if (local != "blip"_L1 || m_open.isEmpty())
            return;
        if (!m_names.attribute(m_reader, XmlNs::Relationships, "link"_L1).isEmpty())
            m_losses |= lossLinkedPictures;
        const QString id = m_names.attribute(m_reader, XmlNs::Relationships, "embed"_L1).toString();
        const auto bytes = m_rels.constFind(id);
        if (bytes == m_rels.constEnd())
            return;
        if (m_inAnchor > 0)
            m_losses |= lossFloatingPictures; // written back in line with the text
        auto it = m_pictureOfRel.constFind(id);
        if (it == m_pictureOfRel.constEnd()) {
            it = m_pictureOfRel.insert(id, int(m_doc.pictures.size()));
            m_doc.pictures.append(*bytes);
        }
        para().imageIndexes.append(*it);
    }

    // Section properties, read whole: the body's last child sets the page of the document, one in
    // a paragraph's properties ends a section there (a section break).
    void section()
    {
        const bool last = m_stack.size() == m_bodyLevel;
        Section s{QString(), {}, m_inParaProps > 0};
        s.xml = sectionXml(&s.layout);
        if (last)
            m_final = int(m_sections.size());
        m_sections.append(std::move(s));
    }

    // The w:sectPr the reader stands on, as the writer writes it: Word's elements and attributes
    // under the prefix w (unprefixed attributes of Word's elements count as Word's), and nothing
    // that names another part (header and footer references, printer settings, any r: attribute)
    // or needs a namespace the written document does not declare. A tracked change of the section
    // is dropped with the other tracked changes. Leaves the reader on its end tag.
    QString sectionXml(QStringList *layout)
    {
        QString out = sectionTag();
        QStringList open = {m_reader.name().toString()};
        QList<bool> filled = {false};
        qsizetype childAt = 0;
        bool childIsType = false;
        while (!open.isEmpty() && !m_reader.atEnd()) {
            const auto token = m_reader.readNext();
            if (token == QXmlStreamReader::StartElement) {
                m_names.enter(m_reader);
                const QStringView local = m_reader.name();
                if (m_names.element(m_reader) != XmlNs::Word || !isXmlLocalName(local) ||
                    isOneOf(local,
                            {"headerReference"_L1, "footerReference"_L1, "printerSettings"_L1, "sectPrChange"_L1})) {
                    if (local == "sectPrChange"_L1)
                        m_losses |= lossTracked;
                    m_names.skip(m_reader);
                    continue;
                }
                if (!std::exchange(filled.last(), true))
                    out += QLatin1Char('>');
                if (open.size() == 1) {
                    childAt = out.size();
                    childIsType = local == "type"_L1;
                }
                open.append(local.toString());
                filled.append(false);
                out += sectionTag();
            } else if (token == QXmlStreamReader::EndElement) {
                m_names.leave();
                const QString name = open.takeLast();
                out += filled.takeLast() ? QStringLiteral("</w:") + name + QLatin1Char('>') : QStringLiteral("/>");
                if (open.size() == 1 && !childIsType)
                    layout->append(out.sliced(childAt));
            } else if (token == QXmlStreamReader::Characters && !m_reader.isWhitespace()) {
                m_unplaced = true;
            }
        }
        return out;
    }

    // "<w:" and the name of the element the reader stands on, with its Word attributes.
    QString sectionTag() const
    {
        QString tag = QStringLiteral("<w:") + m_reader.name().toString();
        QVarLengthArray<QStringView, 8> written;
        const QXmlStreamAttributes attributes = m_reader.attributes();
        for (const QXmlStreamAttribute &a : attributes) {
            const QStringView prefix = a.prefix();
            const QStringView name = a.name();
            if (prefix == "xmlns"_L1 || a.qualifiedName() == "xmlns"_L1 || !isXmlLocalName(name) ||
                (!prefix.isEmpty() && m_names.ns(prefix) != XmlNs::Word) ||
                std::find(written.begin(), written.end(), name) != written.end())
                continue;
            written.append(name);
            tag += QStringLiteral(" w:%1=\"%2\"").arg(name, escapeXmlAttribute(a.value().toString()));
        }
        return tag;
    }

    // The last section properties of the body are kept; what the others held is lost.
    void keepFinalSection()
    {
        const Section *kept = m_final >= 0 ? &m_sections[m_final] : nullptr;
        for (qsizetype i = 0; i < m_sections.size(); ++i) {
            if (i == m_final)
                continue;
            if (m_sections[i].breaksParagraph)
                m_losses |= lossSectionBreaks;
            if (m_sections[i].layout != (kept ? kept->layout : QStringList()))
                m_losses |= lossPageSetup; // its pages look other than the document's last ones
        }
        if (kept)
            m_doc.section = kept->xml;
    }

    void characters()
    {
        if (m_inText > 0 && !m_open.isEmpty())
            para().text += m_reader.text();
        else if (!m_reader.isWhitespace() && (m_inText > 0 || m_quiet == 0))
            m_unplaced = true; // text outside any paragraph, or in an element this reader does not know
    }

    void end()
    {
        if (m_stack.isEmpty())
            return;
        switch (m_stack.takeLast()) {
        case Role::Text:
            --m_inText;
            break;
        case Role::Paragraph:
            endParagraph();
            m_open.removeLast();
            break;
        case Role::ParaProps:
            --m_inParaProps;
            break;
        case Role::RunProps:
            m_inRunProps = 0;
            endRunProps();
            break;
        case Role::RunProp:
            --m_inRunProps;
            break;
        case Role::Anchor:
            --m_inAnchor;
            --m_quiet;
            break;
        case Role::Quiet:
            --m_quiet;
            break;
        case Role::Alternate:
            m_alternates.removeLast();
            break;
        case Role::Plain:
            break;
        }
        m_names.leave();
    }

    // Run properties: the editor's own heading run (bold, then the size of a heading) is judged
    // with its paragraph; any other formatting is lost on saving.
    void endRunProps()
    {
        const bool ofRun = m_inParaProps == 0 && !m_open.isEmpty();
        if (ofRun && m_runProps.size() == 2 && m_runProps[0].first == "b"_L1 && !isOff(m_runProps[0].second) &&
            m_runProps[1].first == "sz"_L1 && levelOfRunSize(m_runProps[1].second.toInt()) > 0) {
            shape().editorRuns.append(m_runProps[1].second.toInt());
            return;
        }
        for (const auto &[prop, val] : std::as_const(m_runProps))
            if (isFormatting(prop) && !isOff(val))
                m_losses |= lossFormatting;
    }

    void endParagraph()
    {
        DocxPara &p = para();
        const Shape &s = shape();
        p.headingLevel = s.styleLevel;
        // A heading the editor wrote before it named heading styles: one bold run of a heading's size.
        if (p.headingLevel == 0 && s.runs == 1 && s.editorRuns.size() == 1 && !p.text.isEmpty())
            p.headingLevel = levelOfRunSize(s.editorRuns.first());
        for (int size : s.editorRuns)
            if (size != headingRunSize(p.headingLevel))
                m_losses |= lossFormatting;
    }

    QXmlStreamReader m_reader;
    XmlNames m_names;
    QString m_part;
    const QHash<QString, QByteArray> &m_rels;
    const QHash<qint64, int> m_choices;
    DocxDoc m_doc;
    QList<Shape> m_shapes;
    QHash<QString, int> m_pictureOfRel;
    QList<Role> m_stack;           // the open elements
    QList<int> m_open;             // paragraphs enclosing the reader's position, outermost first
    QList<Alternate> m_alternates; // open alternate contents
    QList<Section> m_sections;     // in document order
    int m_final = -1;              // the section that is the body's last child
    qsizetype m_bodyLevel = -1;    // m_stack's size while w:body is open
    QList<std::pair<QString, QString>> m_runProps;
    int m_inText = 0;      // depth inside w:t
    int m_inParaProps = 0; // depth of w:pPr
    int m_inRunProps = 0;  // depth inside w:rPr
    int m_inAnchor = 0;    // floating drawings open
    int m_quiet = 0;       // open elements whose character data is no text (field codes, drawings' positions)
    int m_unknown = 0;     // elements of namespaces this reader does not know, outside those
    bool m_unplaced = false;
    quint32 m_losses = 0;
};

} // namespace

QStringList lossWords(quint32 losses)
{
    static const std::pair<Loss, const char *> words[] = {
        {lossTables, "tables"},
        {lossFormatting, "text formatting"},
        {lossStyles, "styles"},
        {lossAlignment, "alignment"},
        {lossIndents, "indents and spacing"},
        {lossTextBoxes, "text boxes"},
        {lossNumbering, "list numbering"},
        {lossHyperlinks, "hyperlinks"},
        {lossFields, "fields"},
        {lossContentControls, "content controls"},
        {lossTracked, "tracked changes"},
        {lossFloatingPictures, "floating pictures"},
        {lossLinkedPictures, "linked pictures"},
        {lossDrawings, "drawings and objects"},
        {lossEquations, "equations"},
        {lossSymbols, "symbols"},
        {lossPageBreaks, "page breaks"},
        {lossSectionBreaks, "section breaks"},
        {lossPageSetup, "page setup"},
        {lossHeaders, "headers or footers"},
        {lossNotes, "footnotes"},
        {lossComments, "comments"},
        {lossUnread, "unrecognised content"},
    };
    QStringList out;
    for (const auto &[bit, word] : words)
        if (losses & bit)
            out.append(QString::fromLatin1(word));
    return out;
}

QHash<qint64, int> alternateChoices(const QString &xml)
{
    QHash<qint64, int> out;
    if (!xml.contains("AlternateContent"_L1))
        return out;
    struct Branch {
        bool fallback;
        bool understood;
        bool carries = false;
    };
    struct Frame {
        qint64 at;
        int depth;
        QList<Branch> branches;
        int open = -1; // the branch being read
    };
    QXmlStreamReader reader(xml);
    prepareReader(reader);
    XmlNames names;
    QList<Frame> frames;
    int depth = 0;
    int textDepth = 0; // the depth of an open w:t, 0 outside one
    const auto carries = [&] {
        for (Frame &f : frames)
            if (f.open >= 0)
                f.branches[f.open].carries = true;
    };
    while (!reader.atEnd()) {
        const auto token = names.next(reader);
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            const XmlNs ns = names.element(reader);
            const QStringView local = reader.name();
            if (ns == XmlNs::MarkupCompat && local == "AlternateContent"_L1) {
                frames.append({reader.characterOffset(), depth, {}});
            } else if (ns == XmlNs::MarkupCompat && (local == "Choice"_L1 || local == "Fallback"_L1) &&
                       !frames.isEmpty() && frames.last().depth == depth - 1) {
                Branch b{local == "Fallback"_L1, true};
                if (!b.fallback)
                    for (QStringView prefix :
                         reader.attributes().value("Requires"_L1).tokenize(u' ', Qt::SkipEmptyParts))
                        b.understood = b.understood && understood(names.ns(prefix));
                frames.last().branches.append(b);
                frames.last().open = int(frames.last().branches.size()) - 1;
            } else if (ns == XmlNs::Word && local == "t"_L1 && textDepth == 0) {
                textDepth = depth;
            } else if (ns == XmlNs::Drawing && local == "blip"_L1 &&
                       !names.attribute(reader, XmlNs::Relationships, "embed"_L1).isEmpty()) {
                carries();
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (depth == textDepth)
                textDepth = 0;
            if (!frames.isEmpty() && frames.last().depth == depth) {
                const QList<Branch> &b = frames.last().branches;
                const auto first = [&](auto pick) {
                    const auto it = std::find_if(b.begin(), b.end(), pick);
                    return it == b.end() ? -1 : int(it - b.begin());
                };
                int chosen = first([](const Branch &x) { return !x.fallback && x.understood && x.carries; });
                if (chosen < 0)
                    chosen = first([](const Branch &x) { return x.fallback; });
                if (chosen < 0)
                    chosen = first([](const Branch &x) { return x.understood; });
                out.insert(frames.last().at, chosen);
                frames.removeLast();
            } else if (!frames.isEmpty() && frames.last().depth == depth - 1) {
                frames.last().open = -1;
            }
            --depth;
        } else if (token == QXmlStreamReader::Characters && textDepth > 0) {
            carries();
        }
    }
    return out;
}

BodyRead readBody(const QString &xml, const QString &part, const QHash<QString, QByteArray> &pictures)
{
    return BodyReader(xml, part, pictures).read();
}

} // namespace vexo::docx

#include "office/docx_body.h"

#include "office/xml_names.h"
#include "office/xml_text.h"

#include <QStringDecoder>
#include <QXmlStreamReader>
#include <algorithm>
#include <functional>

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

// The elements of Word's that hold what the reader reads, or nothing a save could lose: Word's
// marks of where proofing and the last layout stood, and the bookmark it keeps for "go back".
bool carriedWord(QStringView local)
{
    return isOneOf(local, {"document"_L1, "body"_L1, "drawing"_L1, "sdtContent"_L1, "tr"_L1, "tc"_L1, "proofErr"_L1,
                           "lastRenderedPageBreak"_L1, "bookmarkEnd"_L1});
}

// A table's own settings, rows' and cells' ones: all of them go with the table.
bool tableSettings(QStringView local)
{
    return isOneOf(local, {"tblPr"_L1, "tblGrid"_L1, "trPr"_L1, "tcPr"_L1, "tblPrEx"_L1});
}

// The run size (half-points) the editor gives a heading of a level, and back.
int headingRunSize(int level) { return level == 1 ? 36 : level == 2 ? 30 : level == 3 ? 26 : 0; }
int levelOfRunSize(int size) { return size == 36 ? 1 : size == 30 ? 2 : size == 26 ? 3 : 0; }

bool isOff(QStringView val) { return val == "0"_L1 || val == "false"_L1 || val == "none"_L1; }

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

// "<w:" and the name of the element the reader stands on, with its Word attributes (unprefixed
// attributes of Word's elements count as Word's); none that names a part (r:id) or needs a
// namespace the written document does not declare.
QString wordTag(const QXmlStreamReader &reader, const XmlNames &names)
{
    QString tag = QStringLiteral("<w:") + reader.name().toString();
    QVarLengthArray<QStringView, 8> written;
    const QXmlStreamAttributes attributes = reader.attributes();
    for (const QXmlStreamAttribute &a : attributes) {
        const QStringView prefix = a.prefix();
        const QStringView name = a.name();
        if (prefix == "xmlns"_L1 || a.qualifiedName() == "xmlns"_L1 || !isXmlLocalName(name) ||
            (!prefix.isEmpty() && names.ns(prefix) != XmlNs::Word) ||
            std::find(written.begin(), written.end(), name) != written.end())
            continue;
        written.append(name);
        tag += QStringLiteral(" w:%1=\"%2\"").arg(name, escapeXmlAttribute(a.value().toString()));
    }
    return tag;
}

struct WordCopy {
    QString xml;
    QList<std::pair<QString, QString>> children; // each direct child kept: its name and XML
    bool text = false;                           // it held text, which the copy leaves out
};

// The element the reader stands on, as the writer writes it back: Word's elements and attributes
// under the prefix w, whatever the file bound; of Word's elements those `keep` takes, and no
// element of another namespace. Leaves the reader on its end tag.
WordCopy copyWordElement(QXmlStreamReader &reader, XmlNames &names, const std::function<bool(QStringView)> &keep)
{
    WordCopy out;
    out.xml = wordTag(reader, names);
    QStringList open = {reader.name().toString()};
    QList<bool> filled = {false};
    qsizetype childAt = 0;
    while (!open.isEmpty() && !reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            names.enter(reader);
            const QStringView local = reader.name();
            if (names.element(reader) != XmlNs::Word || !isXmlLocalName(local) || !keep(local)) {
                names.skip(reader);
                continue;
            }
            if (!std::exchange(filled.last(), true))
                out.xml += QLatin1Char('>');
            if (open.size() == 1)
                childAt = out.xml.size();
            open.append(local.toString());
            filled.append(false);
            out.xml += wordTag(reader, names);
        } else if (token == QXmlStreamReader::EndElement) {
            names.leave();
            const QString name = open.takeLast();
            out.xml += filled.takeLast() ? QStringLiteral("</w:") + name + QLatin1Char('>') : QStringLiteral("/>");
            if (open.size() == 1)
                out.children.append({name, out.xml.sliced(childAt)});
        } else if (token == QXmlStreamReader::Characters && !reader.isWhitespace()) {
            out.text = true;
        }
    }
    return out;
}

QString decodeText(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8));
    return decoder(bytes);
}

// One pass over the main part: paragraphs, their pictures, and what a save would lose.
class BodyReader {
public:
    BodyReader(const QString &xml, const QString &part, const QHash<QString, QByteArray> &pictures,
               const Styles &styles, const QHash<QString, Chunk> &chunks)
        : m_reader(xml), m_part(part), m_rels(pictures), m_styles(styles), m_chunks(chunks),
          m_choices(alternateChoices(xml))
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
        if (m_unplaced || !m_unknown.isEmpty())
            m_losses |= lossUnread;
        keepFinalSection();
        return {std::move(m_doc), m_losses, m_unknown};
    }

private:
    // What an open element is to the reader, undone when it ends.
    enum class Role : quint8 {
        Plain,
        Text,
        Paragraph,
        ParaProps,
        RunProps,
        RunProp,
        Quiet,
        Anchor,
        Alternate,
        Unknown,
        Ruby,
        Reading,
        RubyBase
    };

    // The state of a paragraph while it is read, beside its DocxPara.
    struct Shape {
        int styleLevel = 0;    // from its style
        int outlineLevel = -1; // w:outlineLvl of its own: 0 for a heading 1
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
            m_paraPropsDepth = m_stack.size() + 1;
            break;
        case Role::Unknown:
            ++m_inUnknown;
            break;
        case Role::Ruby:
            ++m_inRuby;
            m_reading.clear();
            m_rubyStart = -1;
            break;
        case Role::Reading:
            ++m_inReading;
            break;
        case Role::RubyBase:
            if (!m_open.isEmpty())
                m_rubyStart = para().text.size();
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
            return unknown();
        default:
            break;
        }
        push(Role::Plain);
    }

    // An element the reader does not know: named once, with what it holds; its text is still read.
    void unknown()
    {
        if (m_quiet == 0 && m_inUnknown == 0) {
            const QString name = m_reader.qualifiedName().toString();
            if (!m_unknown.contains(name) && m_unknown.size() < 5)
                m_unknown.append(name);
            if (m_unknown.size() == 5 && !m_unknown.contains(name) && !m_unknown.endsWith(u"…"_s))
                m_unknown.append(u"…"_s);
        }
        push(Role::Unknown);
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

    // A property of a run (or of a paragraph's mark): kept, named, or text formatting.
    void runProp(XmlNs ns, QStringView local)
    {
        const bool word = ns == XmlNs::Word;
        if (m_inRunProps == 1) {
            if (word && isTrackedChange(local)) {
                m_losses |= lossTracked;
                return m_names.skip(m_reader); // the formatting before the change
            }
            if (word && local == "rStyle"_L1)
                m_losses |= lossStyles;
            else
                m_runProps.append({word ? local.toString() : m_reader.qualifiedName().toString(), val().toString()});
        }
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
        if (local == "ruby"_L1)
            return push(Role::Ruby);
        if (local == "rt"_L1 && m_inRuby > 0)
            return push(Role::Reading);
        if (local == "rubyBase"_L1 && m_inRuby > 0)
            return push(Role::RubyBase);
        if (local == "rubyPr"_L1 || (m_inTable > 0 && tableSettings(local)))
            return m_names.skip(m_reader); // the reading's size and place; a table's layout
        if (local == "altChunk"_L1)
            return altChunk();
        if (m_inParaProps > 0 && m_stack.size() == m_paraPropsDepth && !m_open.isEmpty()) {
            if (!paraProp(local))
                return;
        } else if (local == "sdt"_L1) {
            m_losses |= lossContentControls;
        } else if (local == "hyperlink"_L1) {
            m_losses |= lossHyperlinks;
        } else if (local == "fldSimple"_L1 || local == "fldChar"_L1) {
            m_losses |= lossFields;
        } else if (local == "tbl"_L1) {
            m_losses |= lossTables;
            ++m_inTable;
        } else if (local == "txbxContent"_L1) {
            m_losses |= lossTextBoxes;
        } else if (local == "sym"_L1) {
            m_losses |= lossSymbols;
        } else if (local == "footnoteReference"_L1 || local == "endnoteReference"_L1) {
            m_losses |= lossNotes;
        } else if (isOneOf(local, {"commentReference"_L1, "commentRangeStart"_L1, "commentRangeEnd"_L1})) {
            m_losses |= lossComments;
        } else if (isTrackedChange(local) || local.startsWith("moveFromRange"_L1) ||
                   local.startsWith("moveToRange"_L1)) {
            m_losses |= lossTracked;
        } else if (local == "bookmarkStart"_L1) {
            if (m_names.attribute(m_reader, XmlNs::Word, "name"_L1) != "_GoBack"_L1)
                m_losses |= lossBookmarks;
        } else if (m_inParaProps > 0) {
            if (local == "numId"_L1 && val() != "0"_L1)
                m_losses |= lossNumbering;
        } else if (!carriedWord(local) && !(!m_open.isEmpty() && inParagraph(local))) {
            return unknown();
        }
        push(Role::Plain);
    }

    // A direct child of a paragraph's properties; false when it was skipped.
    bool paraProp(QStringView local)
    {
        if (local == "pStyle"_L1) {
            const QStringView style = val();
            const auto level = m_styles.headingLevels.constFind(style.toString());
            if (level != m_styles.headingLevels.constEnd())
                shape().styleLevel = *level;
            else
                shape().styleLevel = headingFromStyle(style, shape().styleLevel);
            if (!keptStyle(style) && level == m_styles.headingLevels.constEnd())
                m_losses |= lossStyles;
        } else if (local == "numPr"_L1) {
            para().bullet = true;
        } else if (local == "bidi"_L1) {
            para().rightToLeft = !isOff(val());
        } else if (local == "outlineLvl"_L1) {
            bool ok = false;
            const int level = val().toInt(&ok);
            if (ok)
                shape().outlineLevel = level;
        } else if (local == "jc"_L1) {
            if (!isOneOf(val(), {"left"_L1, "start"_L1}))
                m_losses |= lossAlignment;
        } else if (local == "ind"_L1 || local == "spacing"_L1) {
            m_losses |= lossIndents;
        } else if (local == "pageBreakBefore"_L1) {
            if (!isOff(val()))
                m_losses |= lossPageBreaks;
        } else if (local == "pBdr"_L1 || local == "shd"_L1) {
            m_losses |= lossFormatting;
        } else if (local == "pPrChange"_L1) {
            m_losses |= lossTracked;
            m_names.skip(m_reader);
            return false;
        } else if (local != "tabs"_L1) {
            m_losses |= lossParagraphSettings;
            m_names.skip(m_reader);
            return false;
        }
        return true;
    }

    // An imported chunk: HTML and plain text read as paragraphs in its place; any other kind this
    // reader cannot show, and a save would lose its text.
    void altChunk()
    {
        const QString id = m_names.attribute(m_reader, XmlNs::Relationships, "id"_L1).toString();
        m_names.skip(m_reader);
        const auto chunk = m_chunks.constFind(id);
        if (chunk == m_chunks.constEnd()) {
            m_doc.unreadable.append(id.isEmpty() ? u"an imported part"_s : id);
            return;
        }
        if (chunk->html) {
            m_doc.paragraphs += htmlParagraphs(chunk->bytes);
            m_losses |= lossImported;
        } else if (chunk->text) {
            for (const QString &line : textLinesOf(chunk->bytes)) {
                DocxPara p;
                p.text = line;
                m_doc.paragraphs.append(std::move(p));
            }
        } else {
            m_doc.unreadable.append(chunk->part);
            return;
        }
        m_shapes.resize(m_doc.paragraphs.size());
    }

    static QStringList textLinesOf(const QByteArray &bytes)
    {
        QString text = decodeText(bytes);
        text.replace(u"\r\n"_s, u"\n"_s).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        if (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
        return text.split(QLatin1Char('\n'));
    }

    QStringView val() const { return m_names.attribute(m_reader, XmlNs::Word, "val"_L1); }

    // Known in a paragraph: its runs and what stands in their text.
    bool inParagraph(QStringView local)
    {
        if (local == "r"_L1) {
            ++shape().runs;
            m_runHidden = false;
            m_runRightToLeft = false;
        } else if (local == "tab"_L1 || local == "ptab"_L1) {
            addText(u"\t"_s);
        } else if (local == "br"_L1 || local == "cr"_L1) {
            const QStringView type = m_names.attribute(m_reader, XmlNs::Word, "type"_L1);
            if (type == "page"_L1 || type == "column"_L1)
                m_losses |= lossPageBreaks;
            addText(QString(lineBreak));
        } else if (local == "noBreakHyphen"_L1) {
            addText(QString(QChar(0x2011)));
        } else if (local == "softHyphen"_L1) {
            addText(QString(QChar(0x00AD)));
        } else {
            return false;
        }
        return true;
    }

    // Text of the paragraph: a ruby's reading, hidden text, or the text shown (a right-to-left
    // run's marked as such).
    void addText(const QString &text)
    {
        if (m_open.isEmpty() || text.isEmpty())
            return;
        DocxPara &p = para();
        if (m_inReading > 0) {
            m_reading += text;
        } else if (m_runHidden) {
            if (p.hidden.isEmpty() || p.hidden.last().at != p.text.size())
                p.hidden.append({p.text.size(), QString()});
            p.hidden.last().text += text;
        } else {
            if (m_runRightToLeft && m_inRuby == 0) {
                if (p.marks.isEmpty() || !p.marks.last().rightToLeft || !p.marks.last().reading.isEmpty() ||
                    p.marks.last().start + p.marks.last().text.size() != p.text.size())
                    p.marks.append({p.text.size(), QString(), true, QString()});
                p.marks.last().text += text;
            }
            p.text += text;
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

    // The w:sectPr the reader stands on, as the writer writes it (copyWordElement), without what
    // names another part (header and footer references, printer settings). A tracked change of the
    // section is dropped with the other tracked changes. Leaves the reader on its end tag.
    QString sectionXml(QStringList *layout)
    {
        const WordCopy copy = copyWordElement(m_reader, m_names, [this](QStringView local) {
            if (local == "sectPrChange"_L1)
                m_losses |= lossTracked;
            return !isOneOf(local,
                            {"headerReference"_L1, "footerReference"_L1, "printerSettings"_L1, "sectPrChange"_L1});
        });
        if (copy.text)
            m_unplaced = true;
        for (const auto &[name, xml] : copy.children)
            if (name != "type"_L1)
                layout->append(xml);
        return copy.xml;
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
            addText(m_reader.text().toString());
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
        case Role::Unknown:
            --m_inUnknown;
            break;
        case Role::Ruby:
            --m_inRuby;
            endRuby();
            break;
        case Role::Reading:
            --m_inReading;
            break;
        case Role::RubyBase:
        case Role::Plain:
            if (m_inTable > 0 && m_reader.name() == "tbl"_L1 && m_names.element(m_reader) == XmlNs::Word)
                --m_inTable;
            break;
        }
        m_names.leave();
    }

    // Run properties: hidden and right-to-left runs are kept; the editor's own heading run (bold,
    // then the size of a heading) is judged with its paragraph; any other property is formatting
    // a save drops.
    void endRunProps()
    {
        const bool ofRun = m_inParaProps == 0 && !m_open.isEmpty();
        QList<std::pair<QString, QString>> rest;
        for (const auto &[prop, value] : std::as_const(m_runProps)) {
            if (prop == "vanish"_L1 && ofRun)
                m_runHidden = !isOff(value);
            else if (prop == "rtl"_L1)
                m_runRightToLeft = ofRun && !isOff(value); // of a paragraph's mark, it shows nothing
            else
                rest.append({prop, value});
        }
        if (ofRun && rest.size() == 2 && rest[0].first == "b"_L1 && !isOff(rest[0].second) &&
            rest[1].first == "sz"_L1 && levelOfRunSize(rest[1].second.toInt()) > 0) {
            shape().editorRuns.append(rest[1].second.toInt());
            return;
        }
        for (const auto &[prop, value] : std::as_const(rest))
            if (!isOff(value))
                m_losses |= lossFormatting;
    }

    void endRuby()
    {
        if (m_open.isEmpty() || m_rubyStart < 0)
            return;
        DocxPara &p = para();
        const QString base = p.text.sliced(std::min(m_rubyStart, p.text.size()));
        if (!base.isEmpty() && !m_reading.isEmpty())
            p.marks.append({m_rubyStart, base, false, m_reading});
        m_rubyStart = -1;
    }

    void endParagraph()
    {
        DocxPara &p = para();
        const Shape &s = shape();
        p.headingLevel = s.styleLevel;
        if (p.headingLevel == 0 && s.outlineLevel >= 0 && s.outlineLevel < 9)
            p.headingLevel = std::min(s.outlineLevel + 1, 3);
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
    const Styles &m_styles;
    const QHash<QString, Chunk> &m_chunks;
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
    int m_inUnknown = 0;   // open elements this reader does not know
    int m_inTable = 0;
    qsizetype m_paraPropsDepth = -1; // m_stack's size with the innermost w:pPr on it
    bool m_runHidden = false;        // the run being read is hidden
    bool m_runRightToLeft = false;   // the run being read is right to left
    int m_inRuby = 0;
    int m_inReading = 0;
    qsizetype m_rubyStart = -1; // where the ruby's base text begins in its paragraph's text
    QString m_reading;          // the ruby's reading
    QStringList m_unknown;      // the names of the elements this reader does not know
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
        {lossParagraphSettings, "paragraph settings"},
        {lossTextBoxes, "text boxes"},
        {lossNumbering, "list numbering"},
        {lossHyperlinks, "hyperlinks"},
        {lossBookmarks, "bookmarks"},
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
        {lossImported, "the formatting of imported text"},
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

Styles readStyles(const QString &xml, const QString &part)
{
    struct Style {
        int level = 0;    // by its name
        int outline = -1; // its own outline level
        QString basedOn;
    };
    QHash<QString, Style> styles;
    Styles out;
    QXmlStreamReader reader(xml);
    prepareReader(reader);
    XmlNames names;
    QString id; // the paragraph style being read
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::EndElement) {
            if (names.is(reader, XmlNs::Word, "style"_L1))
                id.clear();
            names.leave();
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        names.enter(reader);
        if (names.element(reader) != XmlNs::Word)
            continue;
        const QStringView local = reader.name();
        const QStringView val = names.attribute(reader, XmlNs::Word, "val"_L1);
        if (local == "docDefaults"_L1 && out.defaults.isEmpty()) {
            out.defaults = copyWordElement(reader, names, [](QStringView) { return true; }).xml;
        } else if (local == "style"_L1) {
            const bool paragraph = names.attribute(reader, XmlNs::Word, "type"_L1) == "paragraph"_L1;
            id = paragraph ? names.attribute(reader, XmlNs::Word, "styleId"_L1).toString() : QString();
            if (!paragraph)
                names.skip(reader);
        } else if (!id.isEmpty() && local == "name"_L1) {
            // Word writes its built-in names in English whatever the language of its ids.
            const QString name = val.toString().toLower().simplified();
            if (name == "title"_L1) {
                styles[id].level = 1;
            } else if (name.startsWith("heading "_L1)) {
                bool ok = false;
                const int n = QStringView(name).sliced(8).toInt(&ok);
                if (ok && n >= 1)
                    styles[id].level = std::min(n, 3);
            }
        } else if (!id.isEmpty() && local == "basedOn"_L1) {
            styles[id].basedOn = val.toString();
        } else if (!id.isEmpty() && local == "outlineLvl"_L1) {
            bool ok = false;
            const int n = val.toInt(&ok);
            if (ok)
                styles[id].outline = n;
        } else if (!id.isEmpty() && local == "rPr"_L1) {
            names.skip(reader);
        }
    }
    throwIfXmlError(reader, part);
    for (auto it = styles.cbegin(); it != styles.cend(); ++it) {
        // Its own name or outline level, else those of the style it is based on (a few steps).
        const Style *s = &it.value();
        for (int step = 0; s && step < 8; ++step) {
            if (s->level > 0 || s->outline >= 0) {
                const int level = s->level > 0 ? s->level : s->outline < 9 ? std::min(s->outline + 1, 3) : 0;
                if (level > 0)
                    out.headingLevels.insert(it.key(), level);
                break;
            }
            const auto base = styles.constFind(s->basedOn);
            s = base == styles.cend() ? nullptr : &base.value();
        }
    }
    return out;
}

QList<DocxPara> htmlParagraphs(const QByteArray &bytes)
{
    QStringDecoder decoder = QStringDecoder::decoderForHtml(bytes);
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringConverter::Latin1);
    const QString html = decoder(bytes);
    QList<DocxPara> out;
    DocxPara current;
    int level = 0;
    bool bullet = false;
    bool pre = false;
    const auto flush = [&] {
        while (!pre && current.text.endsWith(u' '))
            current.text.chop(1);
        if (!current.text.trimmed().isEmpty()) {
            current.headingLevel = level;
            current.bullet = bullet;
            out.append(std::move(current));
        }
        current = DocxPara();
    };
    const qsizetype n = html.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = html[i];
        if (c == u'<') {
            if (QStringView(html).sliced(i).startsWith("<!--"_L1)) {
                const qsizetype end = html.indexOf("-->"_L1, i + 4);
                i = end < 0 ? n : end + 3;
                continue;
            }
            const qsizetype end = html.indexOf(u'>', i + 1);
            if (end < 0)
                break;
            const QStringView tag = QStringView(html).sliced(i + 1, end - i - 1).trimmed();
            i = end + 1;
            const bool closing = tag.startsWith(u'/');
            QStringView name = closing ? tag.sliced(1) : tag;
            qsizetype len = 0;
            while (len < name.size() && (name[len].isLetterOrNumber() || name[len] == u':'))
                ++len;
            const QString lower = name.first(len).toString().toLower();
            if (!closing && isOneOf(lower, {"script"_L1, "style"_L1, "title"_L1, "head"_L1})) {
                const qsizetype close = html.indexOf(QStringLiteral("</") + lower, i, Qt::CaseInsensitive);
                const qsizetype closeEnd = close < 0 ? -1 : html.indexOf(u'>', close);
                i = closeEnd < 0 ? n : closeEnd + 1;
                continue;
            }
            if (lower == "br"_L1) {
                current.text += lineBreak;
            } else if (lower == "td"_L1 || lower == "th"_L1) {
                if (closing)
                    current.text += u'\t';
            } else if (isOneOf(lower, {"p"_L1, "div"_L1, "h1"_L1, "h2"_L1, "h3"_L1, "h4"_L1, "h5"_L1, "h6"_L1, "li"_L1,
                                       "tr"_L1, "table"_L1, "ul"_L1, "ol"_L1, "blockquote"_L1, "pre"_L1, "hr"_L1,
                                       "dt"_L1, "dd"_L1, "body"_L1})) {
                flush();
                level = 0;
                bullet = false;
                pre = false;
                if (!closing && lower.size() == 2 && lower[0] == u'h' && lower[1] >= u'1' && lower[1] <= u'6')
                    level = std::min(lower[1].unicode() - u'0', 3);
                bullet = !closing && lower == "li"_L1;
                pre = !closing && lower == "pre"_L1;
            }
            continue;
        }
        if (c == u'&') {
            const qsizetype semi = html.indexOf(u';', i);
            if (semi > i && semi - i <= 10) {
                const QStringView entity = QStringView(html).sliced(i + 1, semi - i - 1);
                char32_t code = 0;
                if (entity.startsWith(u'#')) {
                    bool ok = false;
                    const bool hex = entity.size() > 1 && (entity[1] == u'x' || entity[1] == u'X');
                    const uint v = entity.sliced(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
                    if (ok && v > 0 && v <= 0x10FFFF && (v < 0xD800 || v > 0xDFFF))
                        code = v;
                } else {
                    static const std::pair<QLatin1StringView, char32_t> named[] = {
                        {"amp"_L1, U'&'},         {"lt"_L1, U'<'},         {"gt"_L1, U'>'},
                        {"quot"_L1, U'"'},        {"apos"_L1, U'\''},      {"nbsp"_L1, U'\u00A0'},
                        {"copy"_L1, U'\u00A9'},   {"ndash"_L1, U'\u2013'}, {"mdash"_L1, U'\u2014'},
                        {"hellip"_L1, U'\u2026'}, {"euro"_L1, U'\u20AC'}};
                    for (const auto &[word, value] : named)
                        if (entity == word)
                            code = value;
                }
                if (code != 0) {
                    current.text += QString::fromUcs4(&code, 1);
                    i = semi + 1;
                    continue;
                }
            }
        }
        ++i;
        if (!pre && (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f')) {
            // Runs of white space show as one blank, none at a line's start.
            if (!current.text.isEmpty() && !current.text.endsWith(u' ') && !current.text.endsWith(lineBreak))
                current.text += u' ';
            continue;
        }
        current.text += c;
    }
    flush();
    return out;
}

BodyRead readBody(const QString &xml, const QString &part, const QHash<QString, QByteArray> &pictures,
                  const Styles &styles, const QHash<QString, Chunk> &chunks)
{
    return BodyReader(xml, part, pictures, styles, chunks).read();
}

} // namespace vexo::docx

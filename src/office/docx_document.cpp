#include "office/docx_document.h"

#include "office/office_error.h"
#include "office/opc_package.h"
#include "office/xml_text.h"
#include "office/zip_archive.h"

#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace vexo {

using namespace Qt::StringLiterals;

namespace {

const QString defaultMainPart = QStringLiteral("word/document.xml");
constexpr QChar lineBreak = QChar(0x2028);

// The picture an image relationship of the main part names; none when it names no entry.
std::optional<QString> pictureEntry(ZipReader &zip, const OpcRelationship &r, const QString &rawTarget)
{
    // As the editor has always looked them up ("../" dropped once, under word/, then as written),
    // then resolved against the main part's folder.
    QString target = rawTarget;
    const qsizetype up = target.indexOf(QLatin1String("../"));
    if (up >= 0)
        target.remove(up, 3);
    if (!target.contains(QLatin1String("media/")))
        return std::nullopt;
    for (const QString &entry : {QStringLiteral("word/") + target, target, r.target})
        if (!entry.isEmpty() && zip.contains(entry))
            return entry;
    return std::nullopt;
}

struct MainRelationships {
    QHash<QString, QByteArray> pictures; // relationship id to the picture's bytes
    QStringList types;                   // the type of every relationship, as "header"
    bool linkedPicture = false;          // a picture the document only links to
};

MainRelationships mainRelationships(ZipReader &zip, const QString &mainPart, bool loadPictures)
{
    MainRelationships out;
    const QString relsPart = opcRelsPartOf(mainPart);
    if (!zip.contains(relsPart))
        return out;
    const QString xml = decodeUtf8Part(zip.read(relsPart), relsPart);
    // The raw targets, for the editor's own way of finding pictures.
    QHash<QString, QString> rawTargets;
    {
        QXmlStreamReader reader(xml);
        prepareReader(reader);
        while (!reader.atEnd()) {
            if (reader.readNext() == QXmlStreamReader::StartElement &&
                localName(reader.qualifiedName()) == QLatin1String("Relationship")) {
                const QXmlStreamAttributes a = reader.attributes();
                rawTargets.insert(a.value(QLatin1String("Id")).toString(), a.value(QLatin1String("Target")).toString());
            }
        }
    }
    const QString dir = opcPartDir(mainPart);
    for (const OpcRelationship &r : parseOpcRels(xml, relsPart, dir)) {
        out.types.append(r.type);
        if (r.type != QLatin1String("image"))
            continue;
        if (r.external) {
            out.linkedPicture = true;
            continue;
        }
        if (!loadPictures)
            continue;
        if (const auto entry = pictureEntry(zip, r, rawTargets.value(r.id)))
            out.pictures.insert(r.id, zip.read(*entry));
    }
    return out;
}

int headingFromStyle(const QString &style, int current)
{
    if (style == QLatin1String("Title"))
        return 1;
    if (!style.startsWith(QLatin1String("Heading")))
        return current;
    bool ok = false;
    const qint64 n = QStringView(style).sliced(7).trimmed().toLongLong(&ok);
    return ok ? int(std::clamp<qint64>(n, 1, 3)) : 1;
}

// The run size (half-points) the editor gives a heading of a level, and back.
int headingRunSize(int level) { return level == 1 ? 36 : level == 2 ? 30 : level == 3 ? 26 : 0; }
int levelOfRunSize(int size) { return size == 36 ? 1 : size == 30 ? 2 : size == 26 ? 3 : 0; }

bool isOff(QStringView val)
{
    return val == QLatin1String("0") || val == QLatin1String("false") || val == QLatin1String("none");
}

bool isOneOf(QStringView name, std::initializer_list<QLatin1StringView> names)
{
    return std::any_of(names.begin(), names.end(), [&](QLatin1StringView n) { return name == n; });
}

// Run properties that change how text looks; the editor keeps none of them (but its own heading runs).
bool isFormatting(QStringView name)
{
    return isOneOf(name, {"w:b"_L1, "w:i"_L1, "w:u"_L1, "w:strike"_L1, "w:dstrike"_L1, "w:color"_L1, "w:sz"_L1,
                          "w:highlight"_L1, "w:rFonts"_L1, "w:vertAlign"_L1, "w:caps"_L1, "w:smallCaps"_L1});
}

bool isTrackedChange(QStringView name)
{
    return isOneOf(name,
                   {"w:ins"_L1, "w:del"_L1, "w:moveFrom"_L1, "w:moveTo"_L1, "w:rPrChange"_L1, "w:pPrChange"_L1,
                    "w:sectPrChange"_L1, "w:tblPrChange"_L1, "w:tcPrChange"_L1, "w:trPrChange"_L1, "w:tblGridChange"_L1,
                    "w:numberingChange"_L1, "w:cellIns"_L1, "w:cellDel"_L1, "w:cellMerge"_L1});
}

// What the editor's text cannot hold, in the order the question names them.
enum Loss : quint16 {
    lossTables = 1 << 0,
    lossFormatting = 1 << 1,
    lossTextBoxes = 1 << 2,
    lossNumbering = 1 << 3,
    lossTracked = 1 << 4,
    lossLinkedPictures = 1 << 5,
    lossPageBreaks = 1 << 6,
    lossHeaders = 1 << 7,
    lossNotes = 1 << 8,
    lossComments = 1 << 9,
};

QStringList lossWords(quint16 losses)
{
    static const std::pair<Loss, const char *> words[] = {
        {lossTables, "tables"},           {lossFormatting, "text formatting"},
        {lossTextBoxes, "text boxes"},    {lossNumbering, "list numbering"},
        {lossTracked, "tracked changes"}, {lossLinkedPictures, "linked pictures"},
        {lossPageBreaks, "page breaks"},  {lossHeaders, "headers or footers"},
        {lossNotes, "footnotes"},         {lossComments, "comments"},
    };
    QStringList out;
    for (const auto &[bit, word] : words)
        if (losses & bit)
            out.append(QString::fromLatin1(word));
    return out;
}

// One pass over the main part: paragraphs, their pictures, and what a save would lose.
class BodyReader {
public:
    BodyReader(const QString &xml, const QString &part, const QHash<QString, QByteArray> &pictures)
        : m_reader(xml), m_part(part), m_rels(pictures)
    {
        prepareReader(m_reader);
    }

    DocxDoc read()
    {
        while (!m_reader.atEnd()) {
            const auto token = m_reader.readNext();
            if (token == QXmlStreamReader::StartElement)
                start();
            else if (token == QXmlStreamReader::EndElement)
                end();
            else if (token == QXmlStreamReader::Characters && m_inText > 0 && !m_open.isEmpty())
                para().text += m_reader.text();
        }
        throwIfXmlError(m_reader, m_part);
        return std::move(m_doc);
    }

    quint16 losses() const { return m_losses; }

private:
    // The state of a paragraph while it is read, beside its DocxPara.
    struct Shape {
        int styleLevel = 0;    // from its style
        int runs = 0;          // its own runs (not those of paragraphs inside it)
        QList<int> editorRuns; // the sizes of its runs shaped as the editor writes headings
    };

    DocxPara &para() { return m_doc.paragraphs[m_open.last()]; }
    Shape &shape() { return m_shapes[m_open.last()]; }

    void start()
    {
        const QStringView name = m_reader.qualifiedName();
        if (m_inText > 0 || name == QLatin1String("w:t")) {
            ++m_inText;
            return;
        }
        const QStringView local = localName(name);
        // Alternate content holds one thing in several forms (a text box as a drawing and again
        // as a VML shape): the first form is read, the others skipped.
        if (local == QLatin1String("AlternateContent")) {
            m_alternates.append(false);
            return;
        }
        if ((local == QLatin1String("Choice") || local == QLatin1String("Fallback")) && !m_alternates.isEmpty()) {
            if (m_alternates.last())
                m_reader.skipCurrentElement();
            else
                m_alternates.last() = true;
            return;
        }
        if (m_inRunProps > 0) {
            ++m_inRunProps;
            m_runProps.append({name.toString(), m_reader.attributes().value(QLatin1String("w:val")).toString()});
            if (isTrackedChange(name))
                m_losses |= lossTracked;
            return;
        }
        if (name == QLatin1String("w:p")) {
            m_open.append(int(m_doc.paragraphs.size()));
            m_doc.paragraphs.append(DocxPara());
            m_shapes.append(Shape());
        } else if (name == QLatin1String("w:pPr")) {
            ++m_inParaProps;
        } else if (name == QLatin1String("w:rPr")) {
            m_inRunProps = 1;
            m_runProps.clear();
        } else if (m_open.isEmpty()) {
            if (name == QLatin1String("w:tbl"))
                m_losses |= lossTables;
            else if (isTrackedChange(name))
                m_losses |= lossTracked;
        } else {
            inParagraph(name);
        }
    }

    void inParagraph(QStringView name)
    {
        const QXmlStreamAttributes a = m_reader.attributes();
        if (name == QLatin1String("w:r")) {
            ++shape().runs;
        } else if (name == QLatin1String("w:pStyle")) {
            shape().styleLevel = headingFromStyle(a.value(QLatin1String("w:val")).toString(), shape().styleLevel);
        } else if (name == QLatin1String("w:numPr")) {
            para().bullet = true;
        } else if (name == QLatin1String("w:numId")) {
            if (a.value(QLatin1String("w:val")) != QLatin1String("0"))
                m_losses |= lossNumbering;
        } else if (name == QLatin1String("w:txbxContent")) {
            m_losses |= lossTextBoxes;
        } else if (name == QLatin1String("w:tbl")) {
            m_losses |= lossTables;
        } else if (isTrackedChange(name)) {
            m_losses |= lossTracked;
        } else if (m_inParaProps > 0) {
            return; // tab stops and the like
        } else if (name == QLatin1String("w:tab") || name == QLatin1String("w:ptab")) {
            para().text += QLatin1Char('\t');
        } else if (name == QLatin1String("w:br") || name == QLatin1String("w:cr")) {
            const QStringView type = a.value(QLatin1String("w:type"));
            if (type == QLatin1String("page") || type == QLatin1String("column"))
                m_losses |= lossPageBreaks;
            para().text += lineBreak;
        } else if (name == QLatin1String("w:noBreakHyphen")) {
            para().text += QChar(0x2011);
        } else if (name == QLatin1String("w:softHyphen")) {
            para().text += QChar(0x00AD);
        } else if (name == QLatin1String("a:blip")) {
            if (!attributeByLocalName(a, QLatin1String("link")).isEmpty())
                m_losses |= lossLinkedPictures;
            const QString id = a.value(QLatin1String("r:embed")).toString();
            const auto bytes = m_rels.constFind(id);
            if (bytes == m_rels.constEnd())
                return;
            auto it = m_pictureOfRel.constFind(id);
            if (it == m_pictureOfRel.constEnd()) {
                it = m_pictureOfRel.insert(id, int(m_doc.pictures.size()));
                m_doc.pictures.append(*bytes);
            }
            para().imageIndexes.append(*it);
        }
    }

    void end()
    {
        const QStringView name = m_reader.qualifiedName();
        if (m_inText > 0) {
            --m_inText;
            return;
        }
        if (localName(name) == QLatin1String("AlternateContent") && !m_alternates.isEmpty()) {
            m_alternates.removeLast();
            return;
        }
        if (m_inRunProps > 0) {
            if (--m_inRunProps == 0)
                endRunProps();
            return;
        }
        if (name == QLatin1String("w:pPr")) {
            --m_inParaProps;
        } else if (name == QLatin1String("w:p") && !m_open.isEmpty()) {
            endParagraph();
            m_open.removeLast();
        }
    }

    // Run properties: the editor's own heading run (bold, then the size of a heading) is judged
    // with its paragraph; any other formatting is lost on saving.
    void endRunProps()
    {
        const bool ofRun = m_inParaProps == 0 && !m_open.isEmpty();
        if (ofRun && m_runProps.size() == 2 && m_runProps[0].first == QLatin1String("w:b") &&
            !isOff(m_runProps[0].second) && m_runProps[1].first == QLatin1String("w:sz") &&
            levelOfRunSize(m_runProps[1].second.toInt()) > 0) {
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
    QString m_part;
    const QHash<QString, QByteArray> &m_rels;
    DocxDoc m_doc;
    QList<Shape> m_shapes;
    QHash<QString, int> m_pictureOfRel;
    QList<int> m_open;        // paragraphs enclosing the reader's position, outermost first
    QList<bool> m_alternates; // open alternate contents: whether one form was read
    QList<std::pair<QString, QString>> m_runProps;
    int m_inText = 0;      // depth inside w:t
    int m_inParaProps = 0; // depth of w:pPr
    int m_inRunProps = 0;  // depth inside w:rPr
    quint16 m_losses = 0;
};

DocxDoc readDocx(const QByteArray &bytes, bool loadPictures, bool *hasMain)
{
    ZipReader zip(bytes);
    const QString main = opcMainPart(zip, defaultMainPart);
    *hasMain = zip.contains(main);
    if (!*hasMain)
        return {};
    const MainRelationships rels = mainRelationships(zip, main, loadPictures);
    BodyReader body(decodeUtf8Part(zip.read(main), main), main, rels.pictures);
    DocxDoc doc = body.read();
    quint16 losses = body.losses();
    if (rels.linkedPicture)
        losses |= lossLinkedPictures;
    static const QRegularExpression headerPart(QStringLiteral("^word/(header|footer)\\d*\\.xml$"));
    static const QRegularExpression notesPart(QStringLiteral("^word/(footnotes|endnotes)\\.xml$"));
    for (const QString &name : zip.names()) {
        if (headerPart.match(name).hasMatch())
            losses |= lossHeaders;
        else if (notesPart.match(name).hasMatch())
            losses |= lossNotes;
        else if (name == QLatin1String("word/comments.xml"))
            losses |= lossComments;
    }
    for (const QString &type : rels.types) {
        if (type == QLatin1String("header") || type == QLatin1String("footer"))
            losses |= lossHeaders;
        else if (type == QLatin1String("footnotes") || type == QLatin1String("endnotes"))
            losses |= lossNotes;
        else if (type == QLatin1String("comments"))
            losses |= lossComments;
    }
    doc.dropped = lossWords(losses);
    return doc;
}

} // namespace

DocxDoc parseDocx(const QByteArray &bytes)
{
    bool hasMain = false;
    DocxDoc doc = readDocx(bytes, true, &hasMain);
    if (!hasMain)
        throw OfficeError(office_errors::notDocx);
    return doc;
}

QStringList docxParagraphTexts(const QByteArray &bytes)
{
    bool hasMain = false;
    QStringList out;
    for (const DocxPara &p : readDocx(bytes, false, &hasMain).paragraphs)
        out.append(p.text);
    return out;
}

QString docToEditorText(const DocxDoc &doc)
{
    QStringList lines;
    for (const DocxPara &p : doc.paragraphs) {
        QString line;
        if (p.headingLevel > 0 && !p.text.isEmpty()) {
            line = QString(p.headingLevel, QLatin1Char('#')) + QLatin1Char(' ') + p.text;
        } else if (p.bullet && !p.text.isEmpty()) {
            static const QRegularExpression leadingBullet(QStringLiteral("^•\\s*"),
                                                          QRegularExpression::UseUnicodePropertiesOption);
            line = QStringLiteral("- ") + QString(p.text).remove(leadingBullet);
        } else {
            line = p.text;
        }
        if (!line.isEmpty() || (p.imageIndexes.isEmpty() && p.headingLevel == 0))
            lines.append(line);
        for (int index : p.imageIndexes)
            lines.append(docxPictureLine(index + 1));
    }
    return lines.join(QLatin1Char('\n'));
}

bool docxOpensInViewMode(const DocxDoc &doc)
{
    if (!doc.pictures.isEmpty())
        return true;
    return std::any_of(doc.paragraphs.begin(), doc.paragraphs.end(),
                       [](const DocxPara &p) { return !p.text.trimmed().isEmpty(); });
}

QString docxPictureLine(int number) { return QStringLiteral("[img:%1]").arg(number); }

std::optional<int> docxPictureNumber(const QString &line, qsizetype pictureCount)
{
    static const QRegularExpression marker(QStringLiteral("^\\[img:([0-9]+)\\]$"));
    const auto m = marker.match(line.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 n = m.capturedView(1).toLongLong(&ok);
    if (!ok || n < 1 || n > pictureCount)
        return std::nullopt;
    return int(n);
}

DocxLine classifyDocxLine(const QString &line, qsizetype pictureCount)
{
    if (const auto n = docxPictureNumber(line, pictureCount))
        return {DocxLineKind::Picture, QString(), *n};
    if (line.startsWith(QLatin1String("# ")))
        return {DocxLineKind::Heading1, line.mid(2)};
    if (line.startsWith(QLatin1String("## ")))
        return {DocxLineKind::Heading2, line.mid(3)};
    if (line.startsWith(QLatin1String("### ")))
        return {DocxLineKind::Heading3, line.mid(4)};
    if (line.startsWith(QLatin1String("- ")))
        return {DocxLineKind::Bullet, line.mid(2)};
    return {DocxLineKind::Body, line};
}

} // namespace vexo

#include "office/docx_document.h"

#include "office/office_error.h"
#include "office/xml_text.h"
#include "office/zip_archive.h"

#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace vexo {

namespace {

const QString documentPart = QStringLiteral("word/document.xml");
const QString relsPart = QStringLiteral("word/_rels/document.xml.rels");

// Relationship id to the bytes of the picture it points at.
QHash<QString, QByteArray> pictureRelationships(ZipReader &zip)
{
    QHash<QString, QByteArray> out;
    if (!zip.contains(relsPart))
        return out;
    QXmlStreamReader reader(decodeUtf8Part(zip.read(relsPart), relsPart));
    prepareReader(reader);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement ||
            localName(reader.qualifiedName()) != QLatin1String("Relationship"))
            continue;
        const QXmlStreamAttributes attrs = reader.attributes();
        QString target = attrs.value(QLatin1String("Target")).toString();
        const qsizetype up = target.indexOf(QLatin1String("../"));
        if (up >= 0)
            target.remove(up, 3);
        if (!target.contains(QLatin1String("media/")))
            continue;
        QString entry = QStringLiteral("word/") + target;
        if (!zip.contains(entry))
            entry = target;
        if (!zip.contains(entry))
            continue;
        out.insert(attrs.value(QLatin1String("Id")).toString(), zip.read(entry));
    }
    throwIfXmlError(reader, relsPart);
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

// Every w:p in document order; a paragraph nested in another is listed after it and its text
// also counts in the outer one's.
DocxDoc readParagraphs(const QString &xml, const QHash<QString, QByteArray> &rels)
{
    DocxDoc doc;
    QHash<QString, int> pictureOfRel;
    QList<int> open; // paragraphs enclosing the reader's position, outermost first
    int inText = 0;  // depth inside w:t
    QXmlStreamReader reader(xml);
    prepareReader(reader);
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = reader.qualifiedName();
            if (inText > 0 || name == QLatin1String("w:t")) {
                ++inText;
            } else if (name == QLatin1String("w:p")) {
                open.append(int(doc.paragraphs.size()));
                doc.paragraphs.append(DocxPara());
            } else if (name == QLatin1String("w:pStyle")) {
                const QString style = reader.attributes().value(QLatin1String("w:val")).toString();
                for (int p : open)
                    doc.paragraphs[p].headingLevel = headingFromStyle(style, doc.paragraphs[p].headingLevel);
            } else if (name == QLatin1String("w:numPr")) {
                for (int p : open)
                    doc.paragraphs[p].bullet = true;
            } else if (name == QLatin1String("a:blip") && !open.isEmpty()) {
                const QString id = reader.attributes().value(QLatin1String("r:embed")).toString();
                const auto bytesIt = rels.constFind(id);
                if (bytesIt == rels.constEnd())
                    continue;
                auto it = pictureOfRel.constFind(id);
                if (it == pictureOfRel.constEnd()) {
                    it = pictureOfRel.insert(id, int(doc.pictures.size()));
                    doc.pictures.append(*bytesIt);
                }
                for (int p : open)
                    doc.paragraphs[p].imageIndexes.append(*it);
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (inText > 0)
                --inText;
            else if (reader.qualifiedName() == QLatin1String("w:p") && !open.isEmpty())
                open.removeLast();
        } else if (token == QXmlStreamReader::Characters && inText > 0) {
            for (int p : open)
                doc.paragraphs[p].text += reader.text();
        }
    }
    throwIfXmlError(reader, documentPart);
    return doc;
}

} // namespace

DocxDoc parseDocx(const QByteArray &bytes)
{
    ZipReader zip(bytes);
    if (!zip.contains(documentPart))
        throw OfficeError(office_errors::notDocx);
    const QHash<QString, QByteArray> rels = pictureRelationships(zip);
    return readParagraphs(decodeUtf8Part(zip.read(documentPart), documentPart), rels);
}

QStringList docxParagraphTexts(const QByteArray &bytes)
{
    ZipReader zip(bytes);
    QStringList out;
    if (!zip.contains(documentPart))
        return out;
    for (const DocxPara &p : readParagraphs(decodeUtf8Part(zip.read(documentPart), documentPart), {}).paragraphs)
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

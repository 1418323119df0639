/*
 * Turns the bytes of a DOCX package into a DocxDoc and converts between its paragraphs and the
 * marked-up lines of the editor. Reading goes through readDocx, which finds the main part, follows
 * its relationships to styles, pictures and imported chunks, hands these to docx::readBody and
 * then gathers what a save would lose into the document's `dropped` words. In the other direction
 * docxEditorLines writes headings, bullets and pictures as line markers, and classifyDocxLine
 * recognises those same markers, so the two must change together. No state outlives a call except
 * the compiled patterns.
 */
#include "office/docx_document.h"

#include "office/docx_body.h"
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

// The picture an image relationship of the main part names; none when it names no entry.
std::optional<QString> pictureEntry(ZipReader &zip, const OpcRelationship &r)
{
    // As the editor has always looked them up ("../" dropped once, under word/, then as written),
    // then resolved against the main part's folder.
    QString target = r.written;
    // Only the first "../" goes: "../media/a.png" becomes "media/a.png", which the loop below
    // tries first as "word/media/a.png".
    const qsizetype up = target.indexOf(QLatin1String("../"));
    if (up >= 0)
        target.remove(up, 3);
    if (!target.contains(QLatin1String("media/"))) // lint: not a table (package folder)
        return std::nullopt;
    // The first name the archive holds wins, so the order decides when several would match.
    for (const QString &entry : {QStringLiteral("word/") + target, target, r.target})
        if (!entry.isEmpty() && zip.contains(entry))
            return entry;
    return std::nullopt;
}

struct MainRelationships {
    QHash<QString, QByteArray> pictures; // relationship id to the picture's bytes
    QHash<QString, docx::Chunk> chunks;  // relationship id to an imported chunk
    QStringList types;                   // the type of every relationship, as "header"
    QString styles;                      // the styles part, when there is one
    bool linkedPicture = false;          // a picture the document only links to
};

// An imported chunk, known as HTML or plain text by its name or, for HTML, its first tag.
docx::Chunk chunkOf(ZipReader &zip, const QString &part)
{
    // A part absent from the archive comes back with no bytes and both flags false, so it still
    // has an entry under its relationship id.
    docx::Chunk c{part, {}};
    if (!zip.contains(part))
        return c;
    c.bytes = zip.read(part);
    const QString suffix = part.section(QLatin1Char('.'), -1).toLower();
    // The first 512 bytes are enough to see an opening tag; min keeps first() within a shorter
    // part, and lower case makes the tag test ignore case.
    const QByteArray head = c.bytes.first(std::min<qsizetype>(c.bytes.size(), 512)).trimmed().toLower();
    // The suffix settles it first; the opening tag serves parts with other names, but never mht or
    // mhtml. A page named "chunk.dat" that starts with "<HTML>" counts as HTML.
    c.html = suffix == QLatin1String("htm") || suffix == QLatin1String("html") || suffix == QLatin1String("xhtml") ||
             (suffix != QLatin1String("mht") && suffix != QLatin1String("mhtml") &&
              (head.startsWith("<!doctype html") || head.startsWith("<html")));
    c.text = !c.html && suffix == QLatin1String("txt");
    return c;
}

// A main part without a relationships part gives an empty result, not an error.
MainRelationships mainRelationships(ZipReader &zip, const QString &mainPart, bool loadPictures)
{
    MainRelationships out;
    const QString relsPart = opcRelsPartOf(mainPart);
    if (!zip.contains(relsPart))
        return out;
    const QString xml = decodeUtf8Part(zip.read(relsPart), relsPart);
    const QString dir = opcPartDir(mainPart);
    for (const OpcRelationship &r : parseOpcRels(xml, relsPart, dir)) {
        // Recorded before any filter, since readDocx looks here for headers, notes and comments.
        out.types.append(r.type);
        // The first internal styles relationship is kept and later ones are ignored.
        if (r.type == QLatin1String("styles") && !r.external && out.styles.isEmpty())
            out.styles = r.target;
        if (r.type == QLatin1String("aFChunk") && !r.external)
            out.chunks.insert(r.id, chunkOf(zip, r.target));
        if (r.type != QLatin1String("image"))
            continue;
        // Tested before loadPictures, so a linked picture is reported even when picture bytes are
        // not wanted.
        if (r.external) {
            out.linkedPicture = true;
            continue;
        }
        if (!loadPictures)
            continue;
        if (const auto entry = pictureEntry(zip, r))
            out.pictures.insert(r.id, zip.read(*entry));
    }
    return out;
}

// `hasMain` must not be null: it tells a package without a main part from an empty document, as
// both return an empty DocxDoc.
DocxDoc readDocx(const QByteArray &bytes, bool loadPictures, bool *hasMain)
{
    ZipReader zip(bytes);
    const QString main = opcMainPart(zip, defaultMainPart);
    *hasMain = zip.contains(main);
    if (!*hasMain)
        return {};
    const MainRelationships rels = mainRelationships(zip, main, loadPictures);
    docx::Styles styles;
    quint32 losses = 0;
    if (!rels.styles.isEmpty() && zip.contains(rels.styles)) {
        // Only the styles part may fail quietly. `styles` then stays empty, whereas an error in
        // the main part reaches the caller.
        try {
            styles = docx::readStyles(decodeUtf8Part(zip.read(rels.styles), rels.styles), rels.styles);
        } catch (const OfficeError &) {
            losses |= docx::lossStyles; // the text still reads; what the styles said is not kept
        }
    }
    docx::BodyRead body =
        docx::readBody(decodeUtf8Part(zip.read(main), main), main, rels.pictures, styles, rels.chunks);
    DocxDoc doc = std::move(body.doc);
    doc.defaults = styles.defaults;
    losses |= body.losses;
    if (rels.linkedPicture)
        losses |= docx::lossLinkedPictures;
    static const QRegularExpression headerPart(QStringLiteral("^word/(header|footer)\\d*\\.xml$"));
    static const QRegularExpression notesPart(QStringLiteral("^word/(footnotes|endnotes)\\.xml$"));
    // Headers, notes and comments are sought by entry name here and by relationship type below;
    // either is enough, so a header part with an unusual name still counts. Setting a bit twice
    // does no harm.
    for (const QString &name : zip.names()) {
        if (headerPart.match(name).hasMatch())
            losses |= docx::lossHeaders;
        else if (notesPart.match(name).hasMatch())
            losses |= docx::lossNotes;
        else if (name == QLatin1String("word/comments.xml"))
            losses |= docx::lossComments;
    }
    for (const QString &type : rels.types) {
        if (type == QLatin1String("header") || type == QLatin1String("footer"))
            losses |= docx::lossHeaders;
        else if (type == QLatin1String("footnotes") || type == QLatin1String("endnotes"))
            losses |= docx::lossNotes;
        else if (type == QLatin1String("comments"))
            losses |= docx::lossComments;
    }
    doc.dropped = docx::lossWords(losses);
    // The general words give way to ones that list the elements, as in "unrecognised content (w:a,
    // w:b)".
    if (!body.unknown.isEmpty())
        doc.dropped.replace(doc.dropped.indexOf(QLatin1String("unrecognised content")),
                            QStringLiteral("unrecognised content (%1)").arg(body.unknown.join(QLatin1String(", "))));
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

// Picture bytes are not loaded, as only the text is returned. Unlike parseDocx, a package without
// a main part gives an empty list instead of an error.
QStringList docxParagraphTexts(const QByteArray &bytes)
{
    bool hasMain = false;
    QStringList out;
    for (const DocxPara &p : readDocx(bytes, false, &hasMain).paragraphs)
        out.append(p.text);
    return out;
}

// `paragraphOf`, when given, grows in step with the lines: entry k is the paragraph index of line
// k, or -1 for a picture line. It is appended to, not cleared, so pass an empty list.
QStringList docxEditorLines(const DocxDoc &doc, QList<qsizetype> *paragraphOf)
{
    QStringList lines;
    for (qsizetype i = 0; i < doc.paragraphs.size(); ++i) {
        const DocxPara &p = doc.paragraphs[i];
        QString line;
        if (p.headingLevel > 0 && !p.text.isEmpty()) {
            // A level 2 heading "Plan" becomes "## Plan".
            line = QString(p.headingLevel, QLatin1Char('#')) + QLatin1Char(' ') + p.text;
        } else if (p.bullet && !p.text.isEmpty()) {
            static const QRegularExpression leadingBullet(QStringLiteral("^•\\s*"),
                                                          QRegularExpression::UseUnicodePropertiesOption);
            // The bullet sign in the text is replaced by the marker, so "•  milk" becomes "- milk"
            // and not "- •  milk".
            line = QStringLiteral("- ") + QString(p.text).remove(leadingBullet);
        } else {
            line = p.text;
        }
        // An empty plain paragraph keeps its blank line. One that holds only pictures gives just
        // their markers, and an empty heading gives no line of its own.
        if (!line.isEmpty() || (p.imageIndexes.isEmpty() && p.headingLevel == 0)) {
            lines.append(line);
            if (paragraphOf)
                paragraphOf->append(i);
        }
        for (int index : p.imageIndexes) {
            // Indexes count from 0 and markers from 1, so index 0 is written "[img:1]".
            lines.append(docxPictureLine(index + 1));
            if (paragraphOf)
                paragraphOf->append(-1);
        }
    }
    return lines;
}

QString docToEditorText(const DocxDoc &doc) { return docxEditorLines(doc).join(QLatin1Char('\n')); }

// A document of blank paragraphs without pictures gives false.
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
    // A number too long for 64 bits clears `ok`, so it is refused like one out of range.
    const qint64 n = m.capturedView(1).toLongLong(&ok);
    // With 3 pictures "[img:3]" is accepted, while "[img:0]" and "[img:4]" are not and
    // classifyDocxLine goes on to treat them as text. The check also keeps number - 1 a valid
    // picture index.
    if (!ok || n < 1 || n > pictureCount)
        return std::nullopt;
    return int(n);
}

// The space in each prefix keeps the levels apart: "## Plan" does not match "# ". A line such as
// "#### Plan" or "#Plan" stays body text, unchanged.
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

#include "office/docx_writer.h"

#include "office/docx_document.h"
#include "office/office_error.h"
#include "office/opc_package.h"
#include "office/worker_task.h"
#include "office/xml_text.h"
#include "office/zip_archive.h"

#include <QBuffer>
#include <QImageReader>

namespace vexo {

namespace {

constexpr qint64 emuPerPixel = 9525;
constexpr int maxWidthPx = 480;

const QString declaration = QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)");
const QString relNs = QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");
const QString relTypeBase = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/");

QString contentTypes()
{
    return declaration +
           QStringLiteral(
               R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
               R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
               R"(<Default Extension="xml" ContentType="application/xml"/>)"
               R"(<Default Extension="png" ContentType="image/png"/>)"
               R"(<Default Extension="jpeg" ContentType="image/jpeg"/>)"
               R"(<Override PartName="/word/document.xml" )"
               R"(ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
               R"(<Override PartName="/word/styles.xml" )"
               R"(ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/>)"
               R"(</Types>)");
}

QString packageRels()
{
    return declaration + QStringLiteral(R"(<Relationships xmlns="%1"><Relationship Id="rId1" Type="%2officeDocument" )"
                                        R"(Target="word/document.xml"/></Relationships>)")
                             .arg(relNs, relTypeBase);
}

// The styles the paragraphs name: Normal, and the three headings as Word defines them, so that
// other programs show the headings as headings (in their outline too) and not as Normal text;
// first the document defaults the document was read with.
QString stylesPart(const QString &defaults)
{
    QString headings;
    for (int level = 1; level <= 3; ++level)
        headings += QStringLiteral(R"(<w:style w:type="paragraph" w:styleId="Heading%1"><w:name w:val="heading %1"/>)"
                                   R"(<w:basedOn w:val="Normal"/><w:next w:val="Normal"/><w:uiPriority w:val="9"/>)"
                                   R"(<w:qFormat/><w:pPr><w:keepNext/><w:outlineLvl w:val="%2"/></w:pPr>)"
                                   R"(<w:rPr><w:b/><w:sz w:val="%3"/></w:rPr></w:style>)")
                        .arg(level)
                        .arg(level - 1)
                        .arg(level == 1   ? 36
                             : level == 2 ? 30
                                          : 26);
    return declaration +
           QStringLiteral(R"(<w:styles xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)"
                          R"(%1<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/>)"
                          R"(<w:qFormat/></w:style>%2</w:styles>)")
               .arg(defaults, headings);
}

// Without section properties of its own, a document takes the page its reader defaults to.
QString writtenSection(const QString &section) { return section.isEmpty() ? QStringLiteral("<w:sectPr/>") : section; }

QString extensionOf(const QByteArray &picture)
{
    return isPng(picture) ? QStringLiteral("png") : QStringLiteral("jpeg");
}

// A line of editor text as a paragraph: its heading level (0 for none) and its text.
std::pair<int, QString> lineParts(const QString &line)
{
    if (line.startsWith(QLatin1String("### ")))
        return {3, line.mid(4)};
    if (line.startsWith(QLatin1String("## ")))
        return {2, line.mid(3)};
    if (line.startsWith(QLatin1String("# ")))
        return {1, line.mid(2)};
    if (line.startsWith(QLatin1String("- ")))
        return {0, QStringLiteral("\u2022 ") + line.mid(2)};
    return {0, line};
}

// The run content of a text: tabs and line breaks as their own elements, the rest in w:t.
QString runContent(const QString &text)
{
    // Characters XML 1.0 forbids would make the part unreadable everywhere; a bare carriage
    // return would read back as a line feed.
    const QString clean = dropNonXmlChars(text);
    const auto textElement = [](QStringView piece) {
        return QStringLiteral("<w:t xml:space=\"preserve\">%1</w:t>")
            .arg(escapeXmlText(piece.toString()).replace(QLatin1Char('\r'), QLatin1String("&#13;")));
    };
    QString out;
    qsizetype from = 0;
    for (qsizetype i = 0; i < clean.size(); ++i) {
        const QChar c = clean[i];
        if (c != u'\t' && c != QChar(0x2028))
            continue;
        if (i > from)
            out += textElement(QStringView(clean).sliced(from, i - from));
        out += c == u'\t' ? QStringLiteral("<w:tab/>") : QStringLiteral("<w:br/>");
        from = i + 1;
    }
    if (from < clean.size() || out.isEmpty())
        out += textElement(QStringView(clean).sliced(from));
    return out;
}

// A run of `text` with its properties: hidden, right to left, and the editor's heading run.
QString run(const QString &text, int level, bool hidden, bool rightToLeft)
{
    QString props;
    if (level > 0)
        props += QStringLiteral("<w:b/>");
    if (hidden)
        props += QStringLiteral("<w:vanish/>");
    if (level > 0)
        props += QStringLiteral("<w:sz w:val=\"%1\"/>").arg(level == 1 ? 36 : level == 2 ? 30 : 26);
    if (rightToLeft)
        props += QStringLiteral("<w:rtl/>");
    return QStringLiteral("<w:r>%1%2</w:r>")
        .arg(props.isEmpty() ? QString() : QStringLiteral("<w:rPr>") + props + QStringLiteral("</w:rPr>"),
             runContent(text));
}

// The ruby Word writes for Japanese: the reading above the base text, in half its size.
QString rubyRun(const QString &base, const QString &reading, int level, bool rightToLeft)
{
    return QStringLiteral("<w:r><w:ruby><w:rubyPr><w:rubyAlign w:val=\"distributeSpace\"/><w:hps w:val=\"10\"/>"
                          "<w:hpsRaise w:val=\"18\"/><w:hpsBaseText w:val=\"21\"/><w:lid w:val=\"ja-JP\"/>"
                          "</w:rubyPr><w:rt>%1</w:rt><w:rubyBase>%2</w:rubyBase></w:ruby></w:r>")
        .arg(run(reading, 0, false, false), run(base, level, false, rightToLeft));
}

// Where the marks and hidden text of a paragraph read lie in the text written from its line: as
// read when the text is the same, else each mark where its text is found next, and hidden text at
// the same position (or the end).
struct Placed {
    QList<std::pair<qsizetype, const DocxMark *>> marks;
    QList<std::pair<qsizetype, const DocxHidden *>> hidden;
};

Placed place(const QString &text, const DocxPara &from)
{
    Placed out;
    const bool same = text == from.text;
    qsizetype cursor = 0;
    for (const DocxMark &m : from.marks) {
        const qsizetype at = same ? m.start : text.indexOf(m.text, cursor);
        if (at < 0 || m.text.isEmpty())
            continue;
        out.marks.append({at, &m});
        cursor = at + m.text.size();
    }
    for (const DocxHidden &h : from.hidden)
        out.hidden.append({std::min(h.at, text.size()), &h});
    return out;
}

// Headings name their heading style, so they read back as headings here and show as headings in
// the outline of other programs, and carry the bold, larger run that shows them as such in readers
// that ignore styles. `from` is the paragraph the line was read from, if any.
QString textParagraph(const QString &line, const DocxPara *from, bool rightToLeft)
{
    // Plain names rather than a structured binding: clang 14 cannot capture a binding in a lambda.
    const std::pair<int, QString> parts = lineParts(line);
    const int level = parts.first;
    const QString &text = parts.second;
    QString props;
    if (level > 0)
        props += QStringLiteral("<w:pStyle w:val=\"Heading%1\"/>").arg(level);
    if (rightToLeft)
        props += QStringLiteral("<w:bidi/>");
    QString out = QStringLiteral("<w:p>");
    if (!props.isEmpty())
        out += QStringLiteral("<w:pPr>") + props + QStringLiteral("</w:pPr>");
    const Placed placed = from ? place(text, *from) : Placed();
    const qsizetype head = out.size();
    qsizetype at = 0;
    qsizetype h = 0; // the next hidden text
    const auto hiddenUpTo = [&](qsizetype pos) {
        for (; h < placed.hidden.size() && placed.hidden[h].first <= pos; ++h)
            out += run(placed.hidden[h].second->text, level, true, false);
    };
    // The text up to `end` in plain runs, cut where hidden text stands.
    const auto plainUpTo = [&](qsizetype end) {
        for (;;) {
            hiddenUpTo(at);
            if (at >= end)
                return;
            const qsizetype stop = h < placed.hidden.size() ? std::min(end, placed.hidden[h].first) : end;
            out += run(text.sliced(at, stop - at), level, false, false);
            at = stop;
        }
    };
    for (const auto &[start, mark] : placed.marks) {
        if (start < at)
            continue;
        plainUpTo(start);
        out += mark->reading.isEmpty() ? run(mark->text, level, false, mark->rightToLeft)
                                       : rubyRun(mark->text, mark->reading, level, mark->rightToLeft);
        at = start + mark->text.size();
    }
    plainUpTo(text.size());
    if (out.size() == head)
        out += run(text, level, false, false); // an empty line: one run with an empty text
    return out + QStringLiteral("</w:p>");
}

// For each line, the paragraph it was read from: the same line where the lines agree, else an
// edited line in the place of one that is gone.
QList<const DocxPara *> matchKept(const QStringList &lines, const DocxKept &kept)
{
    constexpr qsizetype window = 256; // how far ahead a moved or kept line is looked for
    QList<const DocxPara *> out(lines.size(), nullptr);
    const QStringList &read = kept.lines;
    qsizetype j = 0;
    const auto findIn = [&](const QStringList &list, const QString &what, qsizetype from) -> qsizetype {
        for (qsizetype k = from; k < list.size() && k < from + window; ++k)
            if (list[k] == what)
                return k;
        return -1;
    };
    for (qsizetype i = 0; i < lines.size() && j < read.size(); ++i) {
        const qsizetype same = findIn(read, lines[i], j);
        if (same >= 0) {
            out[i] = &kept.paragraphs[same];
            j = same + 1;
        } else if (findIn(lines, read[j], i + 1) < 0) {
            out[i] = &kept.paragraphs[j]; // the line read, edited
            ++j;
        }
    }
    return out;
}

// `drawingId` is unique in the document: office programs refuse a file whose drawings share one.
QString pictureParagraph(int n, int drawingId, QSize px)
{
    const QString cx = QString::number(px.width() * emuPerPixel);
    const QString cy = QString::number(px.height() * emuPerPixel);
    const QString num = QString::number(n);
    return QStringLiteral(
               R"(<w:p><w:r><w:drawing><wp:inline distT="0" distB="0" distL="0" distR="0">)"
               R"(<wp:extent cx="%1" cy="%2"/><wp:docPr id="%3" name="image%4"/>)"
               R"(<a:graphic xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main">)"
               R"(<a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture">)"
               R"(<pic:pic xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture">)"
               R"(<pic:nvPicPr><pic:cNvPr id="%4" name="image%4"/><pic:cNvPicPr/></pic:nvPicPr>)"
               R"(<pic:blipFill><a:blip r:embed="rIdImg%4"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>)"
               R"(<pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="%1" cy="%2"/></a:xfrm>)"
               R"(<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></pic:spPr>)"
               R"(</pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>)")
        .arg(cx, cy, QString::number(drawingId), num);
}

} // namespace

bool isPng(const QByteArray &bytes)
{
    return bytes.size() > 4 && uchar(bytes[0]) == 0x89 && uchar(bytes[1]) == 0x50 && uchar(bytes[2]) == 0x4E;
}

QSize docxPicturePixels(const QByteArray &picture)
{
    QByteArray copy = picture;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QSize px = reader.size();
    if (!px.isValid() || px.isEmpty())
        px = reader.read().size();
    if (!px.isValid() || px.isEmpty())
        px = QSize(480, 320);
    if (px.width() > maxWidthPx) {
        // Halves round away from zero.
        const qint64 h = (2LL * px.height() * maxWidthPx + px.width()) / (2LL * px.width());
        px = QSize(maxWidthPx, int(h));
    }
    return px;
}

DocxKept docxKept(const DocxDoc &doc)
{
    DocxKept kept{doc.section, doc.defaults, {}, {}, doc.unreadable};
    QList<qsizetype> paragraphOf;
    kept.lines = docxEditorLines(doc, &paragraphOf);
    for (qsizetype p : paragraphOf)
        kept.paragraphs.append(p >= 0 ? doc.paragraphs[p] : DocxPara());
    return kept;
}

QByteArray buildDocx(const QStringList &lines, const QList<QByteArray> &images, const DocxKept &kept)
{
    QList<QSize> sizes;
    sizes.reserve(images.size());
    for (const QByteArray &picture : images)
        sizes.append(docxPicturePixels(picture));

    const QList<const DocxPara *> from = matchKept(lines, kept);
    QList<int> used; // picture numbers in order of first use
    int nextDrawingId = int(images.size()) + 1;
    QString body;
    bool rightToLeft = false; // of the line before
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        if (const auto n = docxPictureNumber(line, images.size())) {
            int drawingId = *n;
            if (used.contains(*n))
                drawingId = nextDrawingId++;
            else
                used.append(*n);
            body += pictureParagraph(*n, drawingId, sizes[*n - 1]);
        } else {
            if (from[i])
                rightToLeft = from[i]->rightToLeft;
            body += textParagraph(line, from[i], rightToLeft);
        }
    }

    QList<ZipEntry> entries;
    QString rels;
    for (int n : used) {
        const QString target = QStringLiteral("media/image%1.%2").arg(n).arg(extensionOf(images[n - 1]));
        entries.append({QStringLiteral("word/") + target, images[n - 1]});
        rels += QStringLiteral(R"(<Relationship Id="rIdImg%1" Type="%2image" Target="%3"/>)")
                    .arg(n)
                    .arg(relTypeBase, target);
    }
    entries.append({QStringLiteral("[Content_Types].xml"), contentTypes().toUtf8()});
    entries.append({QStringLiteral("_rels/.rels"), packageRels().toUtf8()});
    rels += QStringLiteral(R"(<Relationship Id="rIdStyles" Type="%1styles" Target="styles.xml"/>)").arg(relTypeBase);
    entries.append(
        {QStringLiteral("word/_rels/document.xml.rels"),
         (declaration + QStringLiteral(R"(<Relationships xmlns="%1">%2</Relationships>)").arg(relNs, rels)).toUtf8()});
    entries.append({QStringLiteral("word/styles.xml"), stylesPart(kept.defaults).toUtf8()});
    const QString document =
        declaration +
        QStringLiteral(R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
                       R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" )"
                       R"(xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing">)"
                       R"(<w:body>%1%2</w:body></w:document>)")
            .arg(body, writtenSection(kept.section));
    entries.append({QStringLiteral("word/document.xml"), document.toUtf8()});
    return writeZip(entries);
}

void checkDocx(const QByteArray &package, const QStringList &lines, qsizetype pictureCount, const DocxKept &kept)
{
    checkRewrittenXmlParts(package, [](const QString &) { return nullptr; });
    DocxDoc doc;
    try {
        doc = parseDocx(package);
    } catch (const OfficeError &e) {
        throw OfficeError(
            office_errors::notSaved(QStringLiteral("the written document does not open: ") + e.message()));
    }
    bool same = doc.paragraphs.size() == lines.size();
    for (qsizetype i = 0; same && i < lines.size(); ++i) {
        const DocxPara &p = doc.paragraphs[i];
        if (docxPictureNumber(lines[i], pictureCount)) {
            same = p.text.isEmpty() && p.imageIndexes.size() == 1;
        } else {
            const auto [level, text] = lineParts(lines[i]);
            same = p.text == dropNonXmlChars(text) && p.headingLevel == level && p.imageIndexes.isEmpty();
        }
    }
    if (!same)
        throw OfficeError(office_errors::notSaved(QStringLiteral("the written document does not read back as edited")));
    if (doc.section != writtenSection(kept.section))
        throw OfficeError(office_errors::notSaved(QStringLiteral("the written page setup does not read back")));
    if (doc.defaults != kept.defaults)
        throw OfficeError(office_errors::notSaved(QStringLiteral("the written document defaults do not read back")));
}

QCoro::Task<> writeDocx(QString path, QStringList lines, QList<QByteArray> images, DocxKept kept)
{
    if (!kept.unreadable.isEmpty())
        throw OfficeError(office_errors::notSaved(
            QStringLiteral("this document holds text this editor cannot show (%1), which saving here would lose")
                .arg(kept.unreadable.join(QLatin1String(", ")))));
    auto job = onWorker([path, lines, images, kept] {
        const QByteArray package = buildDocx(lines, images, kept);
        checkDocx(package, lines, images.size(), kept);
        saveFileBytes(path, package);
    });
    co_await job;
}

QCoro::Task<> writeSimpleDocx(QString path, QStringList lines)
{
    auto job = writeDocx(std::move(path), std::move(lines), {});
    co_await job;
}

} // namespace vexo

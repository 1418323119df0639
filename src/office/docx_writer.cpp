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
// other programs show the headings as headings (in their outline too) and not as Normal text.
QString stylesPart()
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
                          R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/>)"
                          R"(<w:qFormat/></w:style>%1</w:styles>)")
               .arg(headings);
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

// Headings name their heading style, so they read back as headings here and show as headings in
// the outline of other programs, and carry the bold, larger run that shows them as such in readers
// that ignore styles.
QString textParagraph(const QString &line)
{
    const auto [level, text] = lineParts(line);
    QString props;
    if (level > 0) {
        props = QStringLiteral("<w:pPr><w:pStyle w:val=\"Heading%1\"/></w:pPr>").arg(level);
        props += QStringLiteral("<w:r><w:rPr><w:b/><w:sz w:val=\"%1\"/></w:rPr>")
                     .arg(level == 1   ? 36
                          : level == 2 ? 30
                                       : 26);
    } else {
        props = QStringLiteral("<w:r>");
    }
    return QStringLiteral("<w:p>%1%2</w:r></w:p>").arg(props, runContent(text));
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

QByteArray buildDocx(const QStringList &lines, const QList<QByteArray> &images, const QString &section)
{
    QList<QSize> sizes;
    sizes.reserve(images.size());
    for (const QByteArray &picture : images)
        sizes.append(docxPicturePixels(picture));

    QList<int> used; // picture numbers in order of first use
    int nextDrawingId = int(images.size()) + 1;
    QString body;
    for (const QString &line : lines) {
        if (const auto n = docxPictureNumber(line, images.size())) {
            int drawingId = *n;
            if (used.contains(*n))
                drawingId = nextDrawingId++;
            else
                used.append(*n);
            body += pictureParagraph(*n, drawingId, sizes[*n - 1]);
        } else {
            body += textParagraph(line);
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
    entries.append({QStringLiteral("word/styles.xml"), stylesPart().toUtf8()});
    const QString document =
        declaration +
        QStringLiteral(R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
                       R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" )"
                       R"(xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing">)"
                       R"(<w:body>%1%2</w:body></w:document>)")
            .arg(body, writtenSection(section));
    entries.append({QStringLiteral("word/document.xml"), document.toUtf8()});
    return writeZip(entries);
}

void checkDocx(const QByteArray &package, const QStringList &lines, qsizetype pictureCount, const QString &section)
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
    if (doc.section != writtenSection(section))
        throw OfficeError(office_errors::notSaved(QStringLiteral("the written page setup does not read back")));
}

QCoro::Task<> writeDocx(QString path, QStringList lines, QList<QByteArray> images, QString section)
{
    auto job = onWorker([path, lines, images, section] {
        const QByteArray package = buildDocx(lines, images, section);
        checkDocx(package, lines, images.size(), section);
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

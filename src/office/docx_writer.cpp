#include "office/docx_writer.h"

#include "office/docx_document.h"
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
               R"(</Types>)");
}

QString packageRels()
{
    return declaration + QStringLiteral(R"(<Relationships xmlns="%1"><Relationship Id="rId1" Type="%2officeDocument" )"
                                        R"(Target="word/document.xml"/></Relationships>)")
                             .arg(relNs, relTypeBase);
}

QString extensionOf(const QByteArray &picture)
{
    return isPng(picture) ? QStringLiteral("png") : QStringLiteral("jpeg");
}

QString textParagraph(const QString &line)
{
    QString props;
    QString text = line;
    if (line.startsWith(QLatin1String("### "))) {
        props = QStringLiteral("<w:rPr><w:b/><w:sz w:val=\"26\"/></w:rPr>"), text = line.mid(4);
    } else if (line.startsWith(QLatin1String("## "))) {
        props = QStringLiteral("<w:rPr><w:b/><w:sz w:val=\"30\"/></w:rPr>"), text = line.mid(3);
    } else if (line.startsWith(QLatin1String("# "))) {
        props = QStringLiteral("<w:rPr><w:b/><w:sz w:val=\"36\"/></w:rPr>"), text = line.mid(2);
    } else if (line.startsWith(QLatin1String("- "))) {
        text = QStringLiteral("• ") + line.mid(2);
    }
    // Characters XML 1.0 forbids would make the part unreadable everywhere.
    return QStringLiteral("<w:p><w:r>%1<w:t xml:space=\"preserve\">%2</w:t></w:r></w:p>")
        .arg(props, escapeXmlText(dropNonXmlChars(text)));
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

QByteArray buildDocx(const QStringList &lines, const QList<QByteArray> &images)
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
    entries.append(
        {QStringLiteral("word/_rels/document.xml.rels"),
         (declaration + QStringLiteral(R"(<Relationships xmlns="%1">%2</Relationships>)").arg(relNs, rels)).toUtf8()});
    const QString document =
        declaration +
        QStringLiteral(R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
                       R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" )"
                       R"(xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing">)"
                       R"(<w:body>%1<w:sectPr/></w:body></w:document>)")
            .arg(body);
    entries.append({QStringLiteral("word/document.xml"), document.toUtf8()});
    return writeZip(entries);
}

QCoro::Task<> writeDocx(QString path, QStringList lines, QList<QByteArray> images)
{
    auto job = onWorker([path, lines, images] { saveFileBytes(path, buildDocx(lines, images)); });
    co_await job;
}

QCoro::Task<> writeSimpleDocx(QString path, QStringList lines)
{
    auto job = writeDocx(std::move(path), std::move(lines), {});
    co_await job;
}

} // namespace vexo

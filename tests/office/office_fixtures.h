// Small packages built in memory for the office tests: each holds just what a test looks at.
#pragma once

#include "office/xlsx_value.h"
#include "office/zip_archive.h"

#include <QBuffer>
#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QtEndian>
#include <gtest/gtest.h>

namespace vexo {

// Cell values in failure messages as the editor shows them, with their kind.
inline void PrintTo(const XlsxValue &v, std::ostream *os) { *os << int(v.kind()) << ':' << cellText(v).toStdString(); }

} // namespace vexo

namespace vexo::test {

// An XML declaration is valid only at the very start of a part, so the builders put this before
// anything else.
inline const QString kXmlHead = QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)");
inline const QString kMainNs = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
// The namespace of the elements in a .rels part. The next constant is for their Type attributes,
// and the two are not interchangeable.
inline const QString kRelNs = QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");
// Ends in a slash so that a kind can follow directly: with "worksheet" appended it is the full
// type of a sheet relationship.
inline const QString kRelType = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/");
inline const QString kWordNs = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
inline const QString kDrawingNs = QStringLiteral("http://schemas.openxmlformats.org/drawingml/2006/main");

// Encoded as UTF-8, the encoding that kXmlHead declares.
inline ZipEntry entry(const QString &name, const QString &text) { return {name, text.toUtf8()}; }

// A DOCX package whose body is `body` (the inside of w:body) and whose document relationships are
// `rels` (Relationship elements), with extra entries such as pictures.
inline QByteArray docxPackage(const QString &body, const QString &rels = {}, const QList<ZipEntry> &extra = {})
{
    // Only the document and its relationships are here, with no content types and no package
    // relationships, so a reader must find the document by its usual path. The body may use the
    // prefixes w, r and a; any other would be undeclared. The namespace and the body are filled in
    // by one arg() call, which does not search inserted text again, so a percent sign with a digit
    // in the body stays as it is.
    QList<ZipEntry> entries = {
        entry(QStringLiteral("word/document.xml"),
              kXmlHead +
                  QStringLiteral(R"(<w:document xmlns:w="%1" )"
                                 R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" )"
                                 R"(xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main">)"
                                 R"(<w:body>%2</w:body></w:document>)")
                      .arg(kWordNs, body)),
        entry(QStringLiteral("word/_rels/document.xml.rels"),
              kXmlHead + QStringLiteral(R"(<Relationships xmlns="%1">%2</Relationships>)").arg(kRelNs, rels)),
    };
    entries += extra;
    return writeZip(entries);
}

// A DOCX package as Word writes one: the namespaces it declares on the document, content types,
// package relationships naming `mainPart`, and the main part's relationships (`rels`).
inline QByteArray wordPackage(const QString &body, const QString &rels = {},
                              const QString &mainPart = QStringLiteral("word/document.xml"),
                              const QList<ZipEntry> &extra = {})
{
    // The relationships of a part live in a _rels folder beside it, under the part's name with
    // .rels added: word/document.xml gives word/_rels/document.xml.rels. mainPart therefore needs
    // a folder and no leading slash.
    const QString relsPart = mainPart.section(QLatin1Char('/'), 0, -2) + QStringLiteral("/_rels/") +
                             mainPart.section(QLatin1Char('/'), -1) + QStringLiteral(".rels");
    // Content types and the package relationship name the main part with a leading slash, which
    // the templates add, while the zip entry goes without. A different mainPart thus moves the
    // document consistently, and a reader has to follow the relationship to find it. The Ignorable
    // attribute lists prefixes, so w14 and wp14 must stay declared. The section follows the given
    // body because it has to be the last element there; its page size is A4 in twentieths of a
    // point.
    QList<ZipEntry> entries = {
        entry(
            QStringLiteral("[Content_Types].xml"),
            kXmlHead +
                QStringLiteral(
                    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
                    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
                    R"(<Default Extension="xml" ContentType="application/xml"/>)"
                    R"(<Default Extension="png" ContentType="image/png"/>)"
                    R"(<Override PartName="/%1" ContentType="application/vnd.openxmlformats-officedocument.)"
                    R"(wordprocessingml.document.main+xml"/></Types>)")
                    .arg(mainPart)),
        entry(QStringLiteral("_rels/.rels"),
              kXmlHead + QStringLiteral(R"(<Relationships xmlns="%1"><Relationship Id="rId1" Type="%2officeDocument" )"
                                        R"(Target="/%3"/></Relationships>)")
                             .arg(kRelNs, kRelType, mainPart)),
        entry(mainPart,
              kXmlHead +
                  QStringLiteral(
                      R"(<w:document xmlns:wpc="http://schemas.microsoft.com/office/word/2010/wordprocessingCanvas" )"
                      R"(xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006" )"
                      R"(xmlns:o="urn:schemas-microsoft-com:office:office" )"
                      R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" )"
                      R"(xmlns:m="http://schemas.openxmlformats.org/officeDocument/2006/math" )"
                      R"(xmlns:v="urn:schemas-microsoft-com:vml" )"
                      R"(xmlns:wp14="http://schemas.microsoft.com/office/word/2010/wordprocessingDrawing" )"
                      R"(xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" )"
                      R"(xmlns:w10="urn:schemas-microsoft-com:office:word" xmlns:w="%1" )"
                      R"(xmlns:w14="http://schemas.microsoft.com/office/word/2010/wordml" )"
                      R"(xmlns:wps="http://schemas.microsoft.com/office/word/2010/wordprocessingShape" )"
                      R"(xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" )"
                      R"(xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture" )"
                      R"(mc:Ignorable="w14 wp14"><w:body>%2<w:sectPr><w:pgSz w:w="11906" w:h="16838"/></w:sectPr>)"
                      R"(</w:body></w:document>)")
                      .arg(kWordNs, body)),
        entry(relsPart, kXmlHead + QStringLiteral(R"(<Relationships xmlns="%1">%2</Relationships>)").arg(kRelNs, rels)),
    };
    // Extra parts get no Override of their own. Only the extensions rels, xml and png have a
    // default content type above, so a part of another kind would be undeclared.
    entries += extra;
    return writeZip(entries);
}

// A text box as Word writes it: a drawing, and the same box again as a VML shape for older
// readers, each holding the box's paragraph.
inline QString wordTextBox(const QString &text)
{
    // The text goes in as XML, so the caller escapes ampersands and angle brackets.
    const QString inner =
        QStringLiteral("<w:txbxContent><w:p><w:r><w:t>%1</w:t></w:r></w:p></w:txbxContent>").arg(text);
    // The template has the marker twice, so one arg() call puts the same paragraph into the
    // drawing and into the fallback. A reader that took both branches would show the text twice.
    // The result is a run and belongs inside a paragraph. It uses the prefixes mc, wp, wps, v and
    // o, which wordPackage declares and docxPackage does not.
    return QStringLiteral(
               R"(<w:r><mc:AlternateContent><mc:Choice Requires="wps"><w:drawing><wp:anchor distT="0" distB="0" )"
               R"(distL="114300" distR="114300" simplePos="0" relativeHeight="251659264" behindDoc="0" locked="0" )"
               R"(layoutInCell="1" allowOverlap="1"><wp:simplePos x="0" y="0"/><wp:positionH relativeFrom="column">)"
               R"(<wp:posOffset>0</wp:posOffset></wp:positionH><wp:positionV relativeFrom="paragraph">)"
               R"(<wp:posOffset>0</wp:posOffset></wp:positionV><wp:extent cx="2360930" cy="1404620"/>)"
               R"(<wp:effectExtent l="0" t="0" r="0" b="0"/><wp:wrapSquare wrapText="bothSides"/>)"
               R"(<wp:docPr id="217" name="Text Box 2"/><wp:cNvGraphicFramePr/><a:graphic>)"
               R"(<a:graphicData uri="http://schemas.microsoft.com/office/word/2010/wordprocessingShape"><wps:wsp>)"
               R"(<wps:cNvSpPr txBox="1"><a:spLocks noChangeArrowheads="1"/></wps:cNvSpPr><wps:spPr/>)"
               R"(<wps:txbx>%1</wps:txbx><wps:bodyPr rot="0" vert="horz"/></wps:wsp></a:graphicData></a:graphic>)"
               R"(</wp:anchor></w:drawing></mc:Choice><mc:Fallback><w:pict><v:shapetype id="_x0000_t202" )"
               R"(coordsize="21600,21600" o:spt="202" path="m,l,21600r21600,l21600,xe"/><v:shape id="Text Box 2" )"
               R"(o:spid="_x0000_s1026" type="#_x0000_t202" style="width:185.9pt;height:110.6pt"><v:textbox>%1)"
               R"(</v:textbox></v:shape></w:pict></mc:Fallback></mc:AlternateContent></w:r>)")
        .arg(inner);
}

inline QString para(const QString &text, const QString &props = {})
{
    // Properties must be the first child of a paragraph, hence their place before the run. They
    // are left out altogether when props is empty, while an empty text still gives a run with an
    // empty text element. Both arguments are inserted as XML, unescaped.
    return QStringLiteral("<w:p>%1<w:r><w:t>%2</w:t></w:r></w:p>")
        .arg(props.isEmpty() ? QString() : QStringLiteral("<w:pPr>%1</w:pPr>").arg(props), text);
}

inline QString styled(const QString &text, const QString &style)
{
    // The value is a style's id. Neither package builder adds a styles part, so a test that needs
    // the style's definition passes one in extra.
    return para(text, QStringLiteral(R"(<w:pStyle w:val="%1"/>)").arg(style));
}

// Just the picture reference, without the drawing that normally surrounds it. To lead to an image,
// rid must match the Id of a relationship given in rels, and that relationship's target must be
// among the extra entries.
inline QString blip(const QString &rid) { return QStringLiteral(R"(<w:r><a:blip r:embed="%1"/></w:r>)").arg(rid); }

// Despite the name, another format that Qt can write may be asked for.
inline QByteArray pngBytes(int w, int h, const char *format = "PNG")
{
    QImage img(w, h, QImage::Format_RGB32);
    // A new QImage has undefined pixels; filling it gives the picture a known content.
    img.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    // The result is not checked: a format without a writer, or a size of zero, gives an empty
    // array.
    img.save(&buf, format);
    return bytes;
}

// A PPTX-like package: slides with the given a:t texts (raw XML inside a:t), plus other entries.
inline QString slideXml(const QStringList &runs)
{
    // The runs share one paragraph, so each string is a separate text element but not a separate
    // paragraph. An empty list gives a paragraph without runs.
    QString body;
    for (const QString &r : runs)
        body += QStringLiteral("<a:r><a:t>%1</a:t></a:r>").arg(r);
    return kXmlHead + QStringLiteral(R"(<p:sld xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" )"
                                     R"(xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main">)"
                                     R"(<p:cSld><p:spTree><p:sp><p:txBody><a:p>%1</a:p></p:txBody></p:sp>)"
                                     R"(</p:spTree></p:cSld></p:sld>)")
                          .arg(body);
}

// A workbook the way office programs write one: shared strings, styles (bold, a date format),
// two sheets, merged ranges, a formula shared by two cells, a calculation chain and a part no
// reader here knows. Sheet1 rows 1-4:
//   A1 "Name" (bold)  B1 "Amount" (bold)
//   A2 "Milk"         B2 2.5            C2 =B2*2 (shared, master)  D2 TRUE
//   A3 inline "Bread" B3 4              C3 (shares C2's formula)   D3 date 45000 (2023-03-15)
//   A4 "Total"        B4 =SUM(B2:B3)
inline QList<ZipEntry> workbookEntries()
{
    // In a cell of type s the value is an index into the shared strings: 0 Name, 1 Amount, 2 Milk,
    // 3 Total. The s attribute is an index into cellXfs of the styles: 1 is bold, 2 the date
    // format. Both break if those lists are reordered. C3 carries only the shared formula's
    // number, so a reader must take the text from C2 and shift it one row to B3*2, which gives the
    // stored 8. The merged range E1:F2 lies outside the used cells.
    const QString sheet1 =
        kXmlHead +
        QStringLiteral(
            R"(<worksheet xmlns="%1" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
            R"(<dimension ref="A1:D4"/><sheetViews><sheetView workbookViewId="0"/></sheetViews>)"
            R"(<cols><col min="1" max="1" width="20" customWidth="1"/></cols><sheetData>)"
            R"(<row r="1" spans="1:4"><c r="A1" s="1" t="s"><v>0</v></c><c r="B1" s="1" t="s"><v>1</v></c></row>)"
            R"(<row r="2" spans="1:4"><c r="A2" t="s"><v>2</v></c><c r="B2"><v>2.5</v></c>)"
            R"(<c r="C2"><f t="shared" ref="C2:C3" si="0">B2*2</f><v>5</v></c><c r="D2" t="b"><v>1</v></c></row>)"
            R"(<row r="3" spans="1:4"><c r="A3" t="inlineStr"><is><t>Bread</t></is></c><c r="B3"><v>4</v></c>)"
            R"(<c r="C3"><f t="shared" si="0"/><v>8</v></c><c r="D3" s="2"><v>45000</v></c></row>)"
            R"(<row r="4" spans="1:4"><c r="A4" t="s"><v>3</v></c><c r="B4"><f>SUM(B2:B3)</f><v>6.5</v></c></row>)"
            R"(</sheetData><mergeCells count="1"><mergeCell ref="E1:F2"/></mergeCells>)"
            R"(<pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/></worksheet>)")
            .arg(kMainNs);
    // The sheet starts at row 2 and column B with nothing before them, so a reader that counted
    // elements instead of reading the addresses would put the 7 in A1.
    const QString sheet2 =
        kXmlHead + QStringLiteral(R"(<worksheet xmlns="%1"><sheetData><row r="2"><c r="B2"><v>7</v></c>)"
                                  R"(</row></sheetData></worksheet>)")
                       .arg(kMainNs);
    // The common start of the content types; the template adds endings such as worksheet+xml after
    // the final dot.
    const QString mime = QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.");
    // Returned as a list, so a test can change, drop or add a part before zipping. The sheets'
    // targets are written both ways, relative to the xl folder and absolute. "Milk" is split into
    // two runs, which must be joined, and has a phonetic hint "x" that is no part of its text. The
    // date format's hyphens are escaped with backslashes. The calculation chain names the three
    // formula cells C2, C3 and B4, so it goes stale when a formula is added or removed.
    return {
        entry(
            QStringLiteral("[Content_Types].xml"),
            kXmlHead +
                QStringLiteral(
                    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
                    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
                    R"(<Default Extension="xml" ContentType="application/xml"/>)"
                    R"(<Override PartName="/xl/workbook.xml" ContentType="%1sheet.main+xml"/>)"
                    R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="%1worksheet+xml"/>)"
                    R"(<Override PartName="/xl/worksheets/sheet2.xml" ContentType="%1worksheet+xml"/>)"
                    R"(<Override PartName="/xl/styles.xml" ContentType="%1styles+xml"/>)"
                    R"(<Override PartName="/xl/sharedStrings.xml" ContentType="%1sharedStrings+xml"/>)"
                    R"(<Override PartName="/xl/calcChain.xml" ContentType="%1calcChain+xml"/>)"
                    R"(</Types>)")
                    .arg(mime)),
        entry(QStringLiteral("_rels/.rels"),
              kXmlHead + QStringLiteral(R"(<Relationships xmlns="%1"><Relationship Id="rId1" Type="%2officeDocument" )"
                                        R"(Target="xl/workbook.xml"/></Relationships>)")
                             .arg(kRelNs, kRelType)),
        entry(
            QStringLiteral("xl/workbook.xml"),
            kXmlHead +
                QStringLiteral(
                    R"(<workbook xmlns="%1" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
                    R"(<workbookPr/><sheets><sheet name="Data" sheetId="1" r:id="rId1"/>)"
                    R"(<sheet name="Other" sheetId="2" r:id="rId2"/></sheets></workbook>)")
                    .arg(kMainNs)),
        entry(QStringLiteral("xl/_rels/workbook.xml.rels"),
              kXmlHead +
                  QStringLiteral(R"(<Relationships xmlns="%1">)"
                                 R"(<Relationship Id="rId1" Type="%2worksheet" Target="worksheets/sheet1.xml"/>)"
                                 R"(<Relationship Id="rId2" Type="%2worksheet" Target="/xl/worksheets/sheet2.xml"/>)"
                                 R"(<Relationship Id="rId3" Type="%2styles" Target="styles.xml"/>)"
                                 R"(<Relationship Id="rId4" Type="%2sharedStrings" Target="sharedStrings.xml"/>)"
                                 R"(<Relationship Id="rId5" Type="%2calcChain" Target="calcChain.xml"/>)"
                                 R"(</Relationships>)")
                      .arg(kRelNs, kRelType)),
        entry(
            QStringLiteral("xl/styles.xml"),
            kXmlHead +
                QStringLiteral(
                    R"(<styleSheet xmlns="%1"><numFmts count="1"><numFmt numFmtId="164" formatCode="yyyy\-mm\-dd"/></numFmts>)"
                    R"(<fonts count="2"><font><sz val="11"/><name val="Calibri"/></font><font><b/><sz val="11"/>)"
                    R"(<name val="Calibri"/></font></fonts><fills count="2"><fill><patternFill patternType="none"/></fill>)"
                    R"(<fill><patternFill patternType="gray125"/></fill></fills><borders count="1"><border><left/><right/>)"
                    R"(<top/><bottom/><diagonal/></border></borders><cellStyleXfs count="1"><xf numFmtId="0" fontId="0" )"
                    R"(fillId="0" borderId="0"/></cellStyleXfs><cellXfs count="3"><xf numFmtId="0" fontId="0" fillId="0" )"
                    R"(borderId="0" xfId="0"/><xf numFmtId="0" fontId="1" fillId="0" borderId="0" xfId="0" applyFont="1"/>)"
                    R"(<xf numFmtId="164" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/></cellXfs>)"
                    R"(<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles></styleSheet>)")
                    .arg(kMainNs)),
        entry(QStringLiteral("xl/sharedStrings.xml"),
              kXmlHead +
                  QStringLiteral(
                      R"(<sst xmlns="%1" count="4" uniqueCount="4"><si><t>Name</t></si><si><t>Amount</t></si>)"
                      R"(<si><r><t>Mi</t></r><r><rPr><b/></rPr><t>lk</t></r><rPh sb="0" eb="1"><t>x</t></rPh></si>)"
                      R"(<si><t>Total</t></si></sst>)")
                      .arg(kMainNs)),
        entry(QStringLiteral("xl/calcChain.xml"),
              kXmlHead + QStringLiteral(R"(<calcChain xmlns="%1"><c r="C2" i="1"/><c r="C3"/><c r="B4"/></calcChain>)")
                             .arg(kMainNs)),
        entry(QStringLiteral("xl/worksheets/sheet1.xml"), sheet1),
        entry(QStringLiteral("xl/worksheets/sheet2.xml"), sheet2),
        entry(QStringLiteral("customXml/item1.xml"), QStringLiteral("<root><keep>me</keep></root>")),
    };
}

// Rewrites the inflated size that the central directory declares for every entry.
inline QByteArray withDeclaredSize(QByteArray zip, quint32 size)
{
    // Each central directory record starts with this signature and holds the inflated size 24
    // bytes further on. The local headers and the data keep their real sizes, so the directory
    // then contradicts the content, and a reader can be tested on a size it must not rely on.
    for (qsizetype at = zip.indexOf("PK\x01\x02"); at >= 0; at = zip.indexOf("PK\x01\x02", at + 4))
        qToLittleEndian<quint32>(size, zip.data() + at + 24);
    return zip;
}

// The 32 raw bytes, not hex digits: good for comparing, unreadable when printed.
inline QByteArray sha(const QByteArray &b) { return QCryptographicHash::hash(b, QCryptographicHash::Sha256); }

inline QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty, so a wrong path shows up as a difference in
    // content and not as an error here.
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // An ASSERT needs a function that returns void, and it leaves only this one: the calling test
    // goes on after a failure unless it checks for it. An existing file is overwritten.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// python3 when it is installed with `module`, else "" (the caller skips its check).
inline QString pythonWith(const QString &module)
{
    // The system's interpreter holds the distribution's modules even where another one comes
    // first on the path.
    for (const QString &python :
         {QStandardPaths::findExecutable(QStringLiteral("python3")), QStringLiteral("/usr/bin/python3")}) {
        // findExecutable gives an empty string when nothing is on the path. The fixed path of the
        // second candidate may not exist either, or may be the same interpreter again, which then
        // costs one more probe.
        if (python.isEmpty() || !QFileInfo(python).isExecutable())
            continue;
        QProcess probe;
        // The arguments are passed as a list without a shell, so the import statement needs no
        // quoting. A list such as "docx, openpyxl" is one statement and fails if either module is
        // missing.
        probe.start(python, {QStringLiteral("-c"), QStringLiteral("import %1").arg(module)});
        // waitForFinished is also false when the process could not start or took more than 30
        // seconds. The exit code means something only after a normal exit, so a crash is ruled out
        // before it is read.
        if (probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0)
            return python;
    }
    return {};
}

// Runs `script` with `path` as sys.argv[1]; it prints "OK" when every check held.
inline void runPython(const QString &python, const QString &script, const QString &path)
{
    QProcess run;
    // After -c Python puts "-c" itself into sys.argv[0], which makes the path the first argument.
    run.start(python, {QStringLiteral("-c"), script, path});
    // Fatal, because without a finished process there is no output or exit code to judge. A script
    // gets one minute.
    ASSERT_TRUE(run.waitForFinished(60000));
    // Both streams are joined so that a Python traceback, which goes to the error stream, appears
    // in the failure message.
    const QString out = QString::fromUtf8(run.readAllStandardOutput()) + QString::fromUtf8(run.readAllStandardError());
    EXPECT_EQ(run.exitCode(), 0) << out.toStdString();
    // An exit code of zero alone would also pass a script that stopped early without an error. A
    // script must therefore print OK as its last step, as the one in the namespace tests does.
    EXPECT_TRUE(out.contains(QLatin1String("OK"))) << out.toStdString();
}

} // namespace vexo::test

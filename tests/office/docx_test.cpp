// DOCX: reading paragraphs, headings, bullets and pictures into editor text; writing packages
// with the expected parts, sizes and names that other programs open.
#include "core/async.h"
#include "office/docx_document.h"
#include "office/docx_writer.h"
#include "office/office_error.h"
#include "office/zip_archive.h"
#include "office_fixtures.h"
#include "support/case_name.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vexo;
using namespace vexo::test;

namespace {

QString editorText(const QString &body, const QString &rels = {}, const QList<ZipEntry> &extra = {})
{
    return docToEditorText(parseDocx(docxPackage(body, rels, extra)));
}

QString imageRel(const QString &id, const QString &target)
{
    return QStringLiteral(R"(<Relationship Id="%1" Type="%2image" Target="%3"/>)").arg(id, kRelType, target);
}

struct StyleCase {
    const char *style;
    const char *line;
};

class DocxHeadings : public ::testing::TestWithParam<StyleCase> {};

TEST_P(DocxHeadings, StyleGivesItsMarker)
{
    EXPECT_EQ(editorText(styled("Words", GetParam().style)).toStdString(), GetParam().line) << GetParam().style;
}

INSTANTIATE_TEST_SUITE_P(Styles, DocxHeadings,
                         ::testing::Values(StyleCase{"Heading1", "# Words"}, StyleCase{"Heading2", "## Words"},
                                           StyleCase{"Heading3", "### Words"}, StyleCase{"Heading7", "### Words"},
                                           StyleCase{"Heading", "# Words"}, StyleCase{"HeadingX", "# Words"},
                                           StyleCase{"Heading0", "# Words"}, StyleCase{"Title", "# Words"},
                                           StyleCase{"Normal", "Words"}, StyleCase{"Subtitle", "Words"}),
                         [](const auto &info) { return std::string(info.param.style); });

TEST(DocxReader, ParagraphsBulletsAndEmptyLines)
{
    const QString numbered = QStringLiteral("<w:numPr><w:ilvl w:val=\"0\"/></w:numPr>");
    const QString body =
        para("Intro") + para("•  milk", numbered) + para("eggs", numbered) + para("") + styled("", "Heading1") +
        QStringLiteral("<w:p><w:r><w:t>a</w:t></w:r><w:r><w:t>b</w:t></w:r></w:p>") +
        QStringLiteral("<w:tbl><w:tr><w:tc>%1</w:tc><w:tc>%2</w:tc></w:tr></w:tbl>").arg(para("c1"), para("c2"));
    EXPECT_EQ(editorText(body), "Intro\n- milk\n- eggs\n\nab\nc1\nc2");
}

TEST(DocxReader, PicturesByRelationship)
{
    const QByteArray png = pngBytes(4, 3);
    const QByteArray jpg = pngBytes(2, 2, "JPG");
    const QString rels = imageRel("rId5", "../media/image1.png") + imageRel("rId6", "media/b.jpeg") +
                         imageRel("rId7", "media/missing.png") + imageRel("rId8", "media/unused.png");
    const QList<ZipEntry> media = {
        {"word/media/image1.png", png}, {"word/media/b.jpeg", jpg}, {"word/media/unused.png", png}};
    const QString body = para("Look") + QStringLiteral("<w:p>%1%2</w:p>").arg(blip("rId6"), blip("rId5")) +
                         QStringLiteral("<w:p>%1%2</w:p>").arg(blip("rId7"), blip("rId6")) + styled("", "Heading1") +
                         QStringLiteral("<w:p><w:pPr><w:pStyle w:val=\"Heading2\"/></w:pPr>%1</w:p>").arg(blip("rId5"));
    const DocxDoc doc = parseDocx(docxPackage(body, rels, media));
    ASSERT_EQ(doc.pictures.size(), 2) << "unused and missing pictures add nothing; a repeat is listed once";
    EXPECT_EQ(doc.pictures[0], jpg);
    EXPECT_EQ(doc.pictures[1], png);
    EXPECT_EQ(docToEditorText(doc), "Look\n[img:1]\n[img:2]\n[img:1]\n[img:2]");
    EXPECT_TRUE(docxOpensInViewMode(doc));
}

TEST(DocxReader, AnEmptyBodyOpensForTyping)
{
    const DocxDoc doc = parseDocx(docxPackage(para("")));
    EXPECT_EQ(docToEditorText(doc), "");
    EXPECT_FALSE(docxOpensInViewMode(doc));
}

TEST(DocxReader, LineKindsForTheView)
{
    EXPECT_EQ(classifyDocxLine(" [img:2] ", 3).kind, DocxLineKind::Picture);
    EXPECT_EQ(classifyDocxLine(" [img:2] ", 3).picture, 2);
    EXPECT_EQ(classifyDocxLine("[img:9]", 3).kind, DocxLineKind::Body);
    EXPECT_EQ(classifyDocxLine("[img:0]", 3).kind, DocxLineKind::Body);
    EXPECT_EQ(classifyDocxLine("[img:99999999999999999999]", 3).kind, DocxLineKind::Body);
    EXPECT_EQ(classifyDocxLine("## Sub", 0).kind, DocxLineKind::Heading2);
    EXPECT_EQ(classifyDocxLine("## Sub", 0).text, "Sub");
    EXPECT_EQ(classifyDocxLine("#tag", 0).kind, DocxLineKind::Body);
    EXPECT_EQ(classifyDocxLine("- item", 0).kind, DocxLineKind::Bullet);
}

QString documentXml(const QByteArray &package)
{
    ZipReader zip(package);
    return QString::fromUtf8(zip.read("word/document.xml"));
}

TEST(DocxWriter, PictureSizes)
{
    EXPECT_EQ(docxPicturePixels(pngBytes(1000, 500)), QSize(480, 240));
    EXPECT_EQ(docxPicturePixels(pngBytes(481, 3)), QSize(480, 3));
    EXPECT_EQ(docxPicturePixels(pngBytes(480, 900)), QSize(480, 900));
    EXPECT_EQ(docxPicturePixels("not a picture"), QSize(480, 320));
    const QString xml = documentXml(buildDocx({"[img:1]"}, {pngBytes(1000, 500)}));
    EXPECT_TRUE(xml.contains(R"(<wp:extent cx="4572000" cy="2286000"/>)")) << xml.toStdString();
    EXPECT_TRUE(xml.contains(R"(<a:ext cx="4572000" cy="2286000"/>)"));
}

TEST(DocxWriter, SimpleDocumentHasOneEmptyParagraphAndNoMedia)
{
    const QByteArray package = buildDocx({""}, {});
    ZipReader zip(package);
    EXPECT_EQ(zip.names(),
              QStringList({"[Content_Types].xml", "_rels/.rels", "word/_rels/document.xml.rels", "word/document.xml"}));
    const QString head = QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)");
    EXPECT_EQ(
        QString::fromUtf8(zip.read("word/_rels/document.xml.rels")),
        head +
            R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"></Relationships>)");
    EXPECT_TRUE(documentXml(package).endsWith(
        R"(<w:body><w:p><w:r><w:t xml:space="preserve"></w:t></w:r></w:p><w:sectPr/></w:body></w:document>)"));
    EXPECT_TRUE(documentXml(package).startsWith(head + R"(<w:document xmlns:w=")"));
}

TEST(DocxWriter, LinesBecomeRuns)
{
    const QString xml =
        documentXml(buildDocx({"# Big", "## Mid", "### Small", "- milk", "#tag", "a < b & c > d", " [img:0] "}, {}));
    const QStringList expected = {
        R"(<w:p><w:pPr><w:pStyle w:val="Heading1"/></w:pPr><w:r><w:rPr><w:b/><w:sz w:val="36"/></w:rPr>)"
        R"(<w:t xml:space="preserve">Big</w:t></w:r></w:p>)",
        R"(<w:p><w:pPr><w:pStyle w:val="Heading2"/></w:pPr><w:r><w:rPr><w:b/><w:sz w:val="30"/></w:rPr>)"
        R"(<w:t xml:space="preserve">Mid</w:t></w:r></w:p>)",
        R"(<w:p><w:pPr><w:pStyle w:val="Heading3"/></w:pPr><w:r><w:rPr><w:b/><w:sz w:val="26"/></w:rPr>)"
        R"(<w:t xml:space="preserve">Small</w:t></w:r></w:p>)",
        R"(<w:p><w:r><w:t xml:space="preserve">• milk</w:t></w:r></w:p>)",
        R"(<w:p><w:r><w:t xml:space="preserve">#tag</w:t></w:r></w:p>)",
        R"(<w:p><w:r><w:t xml:space="preserve">a &lt; b &amp; c &gt; d</w:t></w:r></w:p>)",
        R"(<w:p><w:r><w:t xml:space="preserve"> [img:0] </w:t></w:r></w:p>)",
    };
    EXPECT_TRUE(xml.contains(expected.join(QString()))) << xml.toStdString();
}

TEST(DocxWriter, OnlyUsedPicturesInOrderOfFirstUse)
{
    QList<QByteArray> images;
    for (int i = 1; i <= 5; ++i)
        images.append(pngBytes(10 * i, 10));
    images[4] = QByteArray::fromBase64("R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7"); // a GIF
    const QByteArray package = buildDocx({" [img:5] ", "text", "[img:2]", "[img:5]"}, images);
    ZipReader zip(package);
    EXPECT_EQ(zip.names(), QStringList({"word/media/image5.jpeg", "word/media/image2.png", "[Content_Types].xml",
                                        "_rels/.rels", "word/_rels/document.xml.rels", "word/document.xml"}));
    EXPECT_EQ(zip.read("word/media/image5.jpeg"), images[4]);
    const QString rels = QString::fromUtf8(zip.read("word/_rels/document.xml.rels"));
    const QString type = kRelType + "image";
    EXPECT_TRUE(rels.contains(QStringLiteral(R"(<Relationship Id="rIdImg5" Type="%1" Target="media/image5.jpeg"/>)"
                                             R"(<Relationship Id="rIdImg2" Type="%1" Target="media/image2.png"/>)")
                                  .arg(type)))
        << rels.toStdString();
    // Every drawing has an id of its own, also when a picture is shown twice.
    const QString xml = documentXml(package);
    QStringList ids;
    static const QRegularExpression docPr(R"re(<wp:docPr id="(\d+)" name="image(\d+)"/>)re");
    for (const auto &m : docPr.globalMatch(xml))
        ids.append(m.captured(1) + "/" + m.captured(2));
    EXPECT_EQ(ids, QStringList({"5/5", "2/2", "6/5"}));
    EXPECT_EQ(docToEditorText(parseDocx(package)), "[img:1]\ntext\n[img:2]\n[img:1]");
}

TEST(DocxWriter, ReadsBackWhatItWrote)
{
    const QStringList lines = {"# Title", "- milk", "x < y & z", "[img:1]", ""};
    const DocxDoc doc = parseDocx(buildDocx(lines, {pngBytes(3, 3)}));
    EXPECT_EQ(docToEditorText(doc), "# Title\n• milk\nx < y & z\n[img:1]\n");
    EXPECT_TRUE(doc.dropped.isEmpty()) << doc.dropped.join(", ").toStdString();
}

TEST(DocxWriter, CharactersXmlForbidsAreDropped)
{
    const QString odd = QStringLiteral("a\x01\x0b") + QChar(0xFFFE) + QChar(0xD800) + QStringLiteral("b\tc😀");
    EXPECT_EQ(docToEditorText(parseDocx(buildDocx({odd}, {}))), QStringLiteral("ab\tc😀"));
}

TEST(DocxWriter, WritesTheFileThroughATemporaryFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("new.docx");
    blockOn(writeSimpleDocx(path, {""}));
    EXPECT_EQ(docToEditorText(parseDocx(fileBytes(path))), "");
    blockOn(writeDocx(path, {"hello"}, {}));
    EXPECT_EQ(docToEditorText(parseDocx(fileBytes(path))), "hello");
    EXPECT_THROW(blockOn(writeDocx(dir.filePath("missing/new.docx"), {"x"}, {})), OfficeError);
}

TEST(DocxReader, BadPackagesGiveTheirErrors)
{
    const QList<std::pair<QByteArray, QString>> cases = {
        {"PK\x03\x04 truncated", "the file is not a ZIP archive"},
        {writeZip({entry("word/other.xml", "<a/>")}), "not a valid .docx"},
        {writeZip({entry("word/document.xml", "<w:document><w:body><w:p>")}),
         "the XML of word/document.xml is not well-formed"},
        {writeZip({{"word/document.xml", QByteArray("<w:document>\xff\xfe</w:document>")}}),
         "word/document.xml is not valid UTF-8"},
    };
    for (const auto &[bytes, message] : cases) {
        try {
            parseDocx(bytes);
            ADD_FAILURE() << "no error for " << message.toStdString();
        } catch (const OfficeError &e) {
            EXPECT_TRUE(e.message().startsWith(message)) << e.message().toStdString();
        }
    }
}

TEST(DocxPython, WrittenDocumentsOpenInPythonDocx)
{
    const QString python = pythonWith("docx");
    if (python.isEmpty())
        GTEST_SKIP() << "python3 with python-docx is not installed";
    QTemporaryDir dir;
    const QString simple = dir.filePath("simple.docx");
    blockOn(writeSimpleDocx(simple, {""}));
    runPython(python, R"py(
import sys, docx
d = docx.Document(sys.argv[1])
assert [p.text for p in d.paragraphs] == [""], [p.text for p in d.paragraphs]
print("OK"))py",
              simple);

    const QString pictures = dir.filePath("pictures.docx");
    blockOn(writeDocx(pictures, {"# Head", "- milk", "a < b & c", "[img:2]", "[img:1]", "[img:2]"},
                      {pngBytes(1000, 500), pngBytes(20, 10, "JPG")}));
    runPython(python, R"py(
import sys, docx
d = docx.Document(sys.argv[1])
texts = [p.text for p in d.paragraphs]
assert texts[:3] == ["Head", "• milk", "a < b & c"], texts
shapes = d.inline_shapes
assert len(shapes) == 3, len(shapes)
assert (shapes[1].width, shapes[1].height) == (4572000, 2286000), (shapes[1].width, shapes[1].height)
assert (shapes[0].width, shapes[0].height) == (190500, 95250)
for s in shapes:
    rid = s._inline.graphic.graphicData.pic.blipFill.blip.embed
    assert d.part.related_parts[rid].blob
print("OK"))py",
              pictures);
}

TEST(DocxReader, ATextBoxShowsItsTextOnceAndCountsAsLost)
{
    const QByteArray package =
        wordPackage(QStringLiteral("<w:p><w:r><w:t xml:space=\"preserve\">Before </w:t></w:r>") +
                    wordTextBox("Boxed words") + QStringLiteral("<w:r><w:t>after</w:t></w:r></w:p>") + para("Next"));
    const DocxDoc doc = parseDocx(package);
    EXPECT_EQ(docToEditorText(doc), "Before after\nBoxed words\nNext");
    EXPECT_EQ(doc.dropped, QStringList{"text boxes"});
    EXPECT_EQ(docxParagraphTexts(package), QStringList({"Before after", "Boxed words", "Next"}));
}

TEST(DocxReader, TabsAndLineBreaksInAParagraphRoundTrip)
{
    const QString body = QStringLiteral(
        R"(<w:p><w:pPr><w:tabs><w:tab w:val="left" w:pos="2880"/></w:tabs></w:pPr><w:r><w:t>Name</w:t><w:tab/>)"
        R"(<w:t>Value</w:t></w:r><w:r><w:br/><w:t xml:space="preserve">next </w:t><w:cr/><w:t>line</w:t></w:r></w:p>)");
    const DocxDoc doc = parseDocx(wordPackage(body));
    const QString text = docToEditorText(doc);
    EXPECT_EQ(text, QStringLiteral("Name\tValue\u2028next \u2028line"));
    EXPECT_TRUE(doc.dropped.isEmpty()) << doc.dropped.join(", ").toStdString();

    const QByteArray saved = buildDocx(text.split('\n'), {});
    EXPECT_TRUE(documentXml(saved).contains(
        R"(<w:t xml:space="preserve">Name</w:t><w:tab/><w:t xml:space="preserve">Value</w:t><w:br/>)"))
        << documentXml(saved).toStdString();
    EXPECT_EQ(docToEditorText(parseDocx(saved)), text);
    EXPECT_NO_THROW(checkDocx(saved, text.split('\n'), 0));

    const QString python = pythonWith("docx");
    if (python.isEmpty())
        GTEST_SKIP() << "python3 with python-docx is not installed";
    QTemporaryDir dir;
    const QString path = dir.filePath("tabs.docx");
    writeFile(path, saved);
    runPython(python, R"py(
import sys, docx
d = docx.Document(sys.argv[1])
assert [p.text for p in d.paragraphs] == ["Name\tValue\nnext \nline"], [p.text for p in d.paragraphs]
print("OK"))py",
              path);
}

TEST(DocxReader, HeadingsTheEditorWritesReadBackAsHeadings)
{
    const QStringList lines = {"# Title", "## Part", "### Point", "body \u00A0kept"};
    const QByteArray saved = buildDocx(lines, {});
    const DocxDoc doc = parseDocx(saved);
    EXPECT_EQ(docToEditorText(doc), lines.join('\n'));
    EXPECT_TRUE(doc.dropped.isEmpty()) << "the editor's own heading runs are no loss";
    // As the editor wrote them before it named heading styles: one bold run of a heading's size.
    const QString older =
        QStringLiteral(R"(<w:p><w:r><w:rPr><w:b/><w:sz w:val="30"/></w:rPr><w:t>Old part</w:t></w:r></w:p>)");
    EXPECT_EQ(editorText(older), "## Old part");
    EXPECT_TRUE(parseDocx(docxPackage(older)).dropped.isEmpty());

    const QString python = pythonWith("docx");
    if (python.isEmpty())
        GTEST_SKIP() << "python3 with python-docx is not installed";
    QTemporaryDir dir;
    const QString path = dir.filePath("headings.docx");
    writeFile(path, saved);
    runPython(python, R"py(
import sys, docx
d = docx.Document(sys.argv[1])
ps = d.paragraphs
assert [p.text for p in ps] == ["Title", "Part", "Point", "body \u00a0kept"], [p.text for p in ps]
assert [p._p.pPr.pStyle.val if p._p.pPr is not None else None for p in ps] == ["Heading1", "Heading2", "Heading3", None]
assert ps[0].runs[0].bold and ps[0].runs[0].font.size.pt == 18
print("OK"))py",
              path);
}

struct LossCase {
    const char *name;
    const char *body; // inside w:body
    const char *rels; // Relationship elements of the main part
    const char *dropped;
};

class DocxLoss : public ::testing::TestWithParam<LossCase> {};

TEST_P(DocxLoss, NamesWhatASaveWouldLeaveOut)
{
    const LossCase &c = GetParam();
    const QByteArray package = wordPackage(QString::fromUtf8(c.body), QString::fromUtf8(c.rels));
    EXPECT_EQ(parseDocx(package).dropped.join(", ").toStdString(), c.dropped);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DocxLoss,
    ::testing::Values(
        LossCase{"Plain", "<w:p><w:r><w:t>x</w:t></w:r></w:p>", "", ""},
        LossCase{"Numbering",
                 R"(<w:p><w:pPr><w:numPr><w:ilvl w:val="0"/><w:numId w:val="3"/></w:numPr></w:pPr><w:r><w:t>one</w:t>)"
                 R"(</w:r></w:p>)",
                 "", "list numbering"},
        LossCase{"NumberingOff",
                 R"(<w:p><w:pPr><w:numPr><w:numId w:val="0"/></w:numPr></w:pPr><w:r><w:t>x</w:t></w:r></w:p>)", "", ""},
        LossCase{"TrackedInsertion",
                 R"(<w:p><w:ins w:id="1" w:author="A" w:date="2024-01-01T00:00:00Z"><w:r><w:t>new</w:t></w:r></w:ins>)"
                 R"(</w:p>)",
                 "", "tracked changes"},
        LossCase{"TrackedDeletion",
                 R"(<w:p><w:del w:id="2" w:author="A"><w:r><w:delText>old</w:delText></w:r></w:del></w:p>)", "",
                 "tracked changes"},
        LossCase{"TrackedFormatting",
                 R"(<w:p><w:r><w:rPr><w:b/><w:rPrChange w:id="3" w:author="A"><w:rPr/></w:rPrChange></w:rPr>)"
                 R"(<w:t>x</w:t></w:r></w:p>)",
                 "", "text formatting, tracked changes"},
        LossCase{
            "LinkedPicture",
            R"(<w:p><w:r><w:drawing><wp:inline><a:graphic><a:graphicData><pic:pic><pic:blipFill>)"
            R"(<a:blip r:link="rId7"/></pic:blipFill></pic:pic></a:graphicData></a:graphic></wp:inline>)"
            R"(</w:drawing></w:r></w:p>)",
            R"(<Relationship Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" )"
            R"(Target="file:///C:/pics/a.png" TargetMode="External"/>)",
            "linked pictures"},
        LossCase{"PageBreak", R"(<w:p><w:r><w:t>a</w:t><w:br w:type="page"/><w:t>b</w:t></w:r></w:p>)", "",
                 "page breaks"},
        LossCase{"WordHeadingInBold",
                 R"(<w:p><w:pPr><w:pStyle w:val="Heading1"/></w:pPr><w:r><w:rPr><w:b/><w:sz w:val="36"/></w:rPr>)"
                 R"(<w:t>Title</w:t></w:r></w:p>)",
                 "", ""},
        LossCase{"HeadingRunInABodyLine",
                 R"(<w:p><w:r><w:t>a</w:t></w:r><w:r><w:rPr><w:b/><w:sz w:val="36"/></w:rPr><w:t>b</w:t></w:r></w:p>)",
                 "", "text formatting"},
        LossCase{"TableAndItalic",
                 R"(<w:tbl><w:tr><w:tc><w:p><w:r><w:rPr><w:i/></w:rPr><w:t>c</w:t></w:r></w:p></w:tc></w:tr></w:tbl>)",
                 "", "tables, text formatting"},
        LossCase{
            "Header", "<w:p/>",
            R"(<Relationship Id="rId9" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/header" )"
            R"(Target="header1.xml"/>)",
            "headers or footers"}),
    vexo::test::caseName);

TEST(DocxReader, TheMainPartIsFoundThroughThePackageRelationships)
{
    // Word Online names it word/document2.xml.
    const QByteArray png = pngBytes(4, 3);
    const QByteArray package =
        wordPackage(para("Online") + QStringLiteral("<w:p>%1</w:p>").arg(blip("rIdP")), imageRel("rIdP", "media/p.png"),
                    QStringLiteral("word/document2.xml"), {{QStringLiteral("word/media/p.png"), png}});
    ZipReader zip(package);
    ASSERT_FALSE(zip.contains("word/document.xml"));
    const DocxDoc doc = parseDocx(package);
    EXPECT_EQ(docToEditorText(doc), "Online\n[img:1]");
    ASSERT_EQ(doc.pictures.size(), 1);
    EXPECT_EQ(doc.pictures[0], png);
    EXPECT_EQ(docxParagraphTexts(package), QStringList({"Online", ""}));
}

} // namespace

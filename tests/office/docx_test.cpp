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

// Runs the whole reading path on a body fragment: docxPackage wraps the XML into a package,
// parseDocx reads it and docToEditorText turns the result into lines. A test that also needs the
// pictures or the list of losses calls parseDocx itself instead.
QString editorText(const QString &body, const QString &rels = {}, const QList<ZipEntry> &extra = {})
{
    return docToEditorText(parseDocx(docxPackage(body, rels, extra)));
}

// Builds one picture relationship for the rels argument of the package helpers. The id is what a
// blip in the body refers to, and the target is the path of the picture part as seen from the main
// part's folder, so media/b.jpeg stands for word/media/b.jpeg.
QString imageRel(const QString &id, const QString &target)
{
    return QStringLiteral(R"(<Relationship Id="%1" Type="%2image" Target="%3"/>)").arg(id, kRelType, target);
}

// One row of the heading table. The style id is also returned as the test's name, so it must be
// unique in the table and hold only characters that GoogleTest accepts in a name.
struct StyleCase {
    const char *style;
    // The full editor line expected for the text Words, marker included. A style that is no
    // heading leaves the bare word.
    const char *line;
};

class DocxHeadings : public ::testing::TestWithParam<StyleCase> {};

TEST_P(DocxHeadings, StyleGivesItsMarker)
{
    // Both sides are compared as std::string so that a failure prints readable text, and the style
    // is added to the message to show which row broke.
    EXPECT_EQ(editorText(styled("Words", GetParam().style)).toStdString(), GetParam().line) << GetParam().style;
}

// The rows fix the edges of the mapping. Levels deeper than three are held at three, so Heading7
// gives ### Words. A heading style with no usable level, such as Heading, HeadingX or Heading0,
// counts as level one, and so does Title. Subtitle is plain body text.
INSTANTIATE_TEST_SUITE_P(Styles, DocxHeadings,
                         ::testing::Values(StyleCase{"Heading1", "# Words"}, StyleCase{"Heading2", "## Words"},
                                           StyleCase{"Heading3", "### Words"}, StyleCase{"Heading7", "### Words"},
                                           StyleCase{"Heading", "# Words"}, StyleCase{"HeadingX", "# Words"},
                                           StyleCase{"Heading0", "# Words"}, StyleCase{"Title", "# Words"},
                                           StyleCase{"Normal", "Words"}, StyleCase{"Subtitle", "Words"}),
                         [](const auto &info) { return std::string(info.param.style); });

TEST(DocxReader, ParagraphsBulletsAndEmptyLines)
{
    // The numbering properties carry a level but no list id, and the paragraph must still read as
    // a bullet.
    const QString numbered = QStringLiteral("<w:numPr><w:ilvl w:val=\"0\"/></w:numPr>");
    // The first list item also has a typed bullet and two spaces, which must be replaced by the
    // marker rather than kept behind it. The last two pieces cover a paragraph split into two
    // runs, which must join without a gap, and a table row, whose cells must come out one to a
    // line.
    const QString body =
        para("Intro") + para("•  milk", numbered) + para("eggs", numbered) + para("") + styled("", "Heading1") +
        QStringLiteral("<w:p><w:r><w:t>a</w:t></w:r><w:r><w:t>b</w:t></w:r></w:p>") +
        QStringLiteral("<w:tbl><w:tr><w:tc>%1</w:tc><w:tc>%2</w:tc></w:tr></w:tbl>").arg(para("c1"), para("c2"));
    // Only one empty line stands between eggs and ab although two empty paragraphs were given: the
    // plain one keeps its line, while the empty heading adds none, not even a lone marker.
    EXPECT_EQ(editorText(body), "Intro\n- milk\n- eggs\n\nab\nc1\nc2");
}

// Checks that markers are numbered by first use in the body and not by relationship id or part
// name. The first picture paragraph shows rId6 and then rId5, so the JPEG becomes picture 1 and
// the PNG picture 2, and later uses repeat those numbers.
TEST(DocxReader, PicturesByRelationship)
{
    const QByteArray png = pngBytes(4, 3);
    // Made with another size and format than the PNG so that the two byte arrays differ and a
    // swapped order shows up below.
    const QByteArray jpg = pngBytes(2, 2, "JPG");
    // The first target climbs out of the word folder, yet its picture is stored under word/media
    // and must still be found. The third has no part behind it, and no blip refers to the fourth.
    const QString rels = imageRel("rId5", "../media/image1.png") + imageRel("rId6", "media/b.jpeg") +
                         imageRel("rId7", "media/missing.png") + imageRel("rId8", "media/unused.png");
    const QList<ZipEntry> media = {
        {"word/media/image1.png", png}, {"word/media/b.jpeg", jpg}, {"word/media/unused.png", png}};
    // The second picture paragraph mixes a picture that cannot be found with a known one, so it
    // yields just [img:1]. The empty heading yields no line. The picture inside a Heading2
    // paragraph must come out as a bare marker, because a line such as ## [img:2] would not be a
    // picture line.
    const QString body = para("Look") + QStringLiteral("<w:p>%1%2</w:p>").arg(blip("rId6"), blip("rId5")) +
                         QStringLiteral("<w:p>%1%2</w:p>").arg(blip("rId7"), blip("rId6")) + styled("", "Heading1") +
                         QStringLiteral("<w:p><w:pPr><w:pStyle w:val=\"Heading2\"/></w:pPr>%1</w:p>").arg(blip("rId5"));
    const DocxDoc doc = parseDocx(docxPackage(body, rels, media));
    // This has to be an ASSERT: the next two checks index the list and would read out of range if
    // it were shorter.
    ASSERT_EQ(doc.pictures.size(), 2) << "unused and missing pictures add nothing; a repeat is listed once";
    EXPECT_EQ(doc.pictures[0], jpg);
    EXPECT_EQ(doc.pictures[1], png);
    EXPECT_EQ(docToEditorText(doc), "Look\n[img:1]\n[img:2]\n[img:1]\n[img:2]");
    // A document with content opens for viewing. The next test holds the other half of the rule,
    // where a document with no text opens ready for typing.
    EXPECT_TRUE(docxOpensInViewMode(doc));
}

TEST(DocxReader, AnEmptyBodyOpensForTyping)
{
    // One empty paragraph is the same content that the simple writer produces from a single empty
    // line, so a newly created document takes this path too.
    const DocxDoc doc = parseDocx(docxPackage(para("")));
    EXPECT_EQ(docToEditorText(doc), "");
    EXPECT_FALSE(docxOpensInViewMode(doc));
}

// The second argument is the highest picture number that counts. A marker is a picture line only
// when its number lies between 1 and that limit; otherwise the line stays body text, so a marker
// the user typed by hand is shown as it stands.
TEST(DocxReader, LineKindsForTheView)
{
    // Spaces around the marker do not matter, which the writer tests rely on too when they pass
    // [img:5] with a space on either side.
    EXPECT_EQ(classifyDocxLine(" [img:2] ", 3).kind, DocxLineKind::Picture);
    EXPECT_EQ(classifyDocxLine(" [img:2] ", 3).picture, 2);
    EXPECT_EQ(classifyDocxLine("[img:9]", 3).kind, DocxLineKind::Body);
    EXPECT_EQ(classifyDocxLine("[img:0]", 3).kind, DocxLineKind::Body);
    // The number is too large for any built-in integer type, so a failed conversion must end as
    // body text and not as a wrapped or zero picture number.
    EXPECT_EQ(classifyDocxLine("[img:99999999999999999999]", 3).kind, DocxLineKind::Body);
    EXPECT_EQ(classifyDocxLine("## Sub", 0).kind, DocxLineKind::Heading2);
    EXPECT_EQ(classifyDocxLine("## Sub", 0).text, "Sub");
    // A hash sign makes a heading only when a space follows it, so tags stay ordinary words. The
    // writer keeps to the same rule in LinesBecomeRuns.
    EXPECT_EQ(classifyDocxLine("#tag", 0).kind, DocxLineKind::Body);
    EXPECT_EQ(classifyDocxLine("- item", 0).kind, DocxLineKind::Bullet);
}

// Takes the main part out of a built package as text, so that the writer tests can compare the
// exact markup. It relies on the writer's fixed part name word/document.xml and does not suit
// packages whose main part is named otherwise.
QString documentXml(const QByteArray &package)
{
    ZipReader zip(package);
    return QString::fromUtf8(zip.read("word/document.xml"));
}

TEST(DocxWriter, PictureSizes)
{
    // The width is capped at 480 pixels and the height follows in proportion: 1000 by 500 shrinks
    // by 0.48 to 480 by 240.
    EXPECT_EQ(docxPicturePixels(pngBytes(1000, 500)), QSize(480, 240));
    // The scaled height is 3 × 480 / 481, about 2.99, so this case fails if the result is cut down
    // to 2 instead of rounded.
    EXPECT_EQ(docxPicturePixels(pngBytes(481, 3)), QSize(480, 3));
    // A width of exactly 480 is left alone, and height has no cap of its own.
    EXPECT_EQ(docxPicturePixels(pngBytes(480, 900)), QSize(480, 900));
    // Bytes that cannot be decoded as an image still need a size for the drawing, so a fixed 480
    // by 320 is used instead of an error or an empty size.
    EXPECT_EQ(docxPicturePixels("not a picture"), QSize(480, 320));
    const QString xml = documentXml(buildDocx({"[img:1]"}, {pngBytes(1000, 500)}));
    // Extents are written in EMU, 9525 to a pixel at 96 dpi: 480 × 9525 = 4572000 and 240 × 9525 =
    // 2286000. The size stands twice in the markup, on the inline frame and on the picture's own
    // shape, and the two must agree.
    EXPECT_TRUE(xml.contains(R"(<wp:extent cx="4572000" cy="2286000"/>)")) << xml.toStdString();
    EXPECT_TRUE(xml.contains(R"(<a:ext cx="4572000" cy="2286000"/>)"));
}

TEST(DocxWriter, SimpleDocumentHasOneEmptyParagraphAndNoMedia)
{
    // A single empty line is the smallest input used here. It must still give a paragraph in the
    // body, and the empty picture list must leave no media part behind.
    const QByteArray package = buildDocx({""}, {});
    ZipReader zip(package);
    // The list is compared as a whole, so the order of the parts matters as well as their names;
    // adding a part to the writer means changing this list and the one in the picture test.
    EXPECT_EQ(zip.names(), QStringList({"[Content_Types].xml", "_rels/.rels", "word/_rels/document.xml.rels",
                                        "word/styles.xml", "word/document.xml"}));
    const QString head = QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)");
    // The styles relationship is there even when no heading is used. The whole part is compared,
    // so a stray picture relationship would fail here.
    EXPECT_EQ(QString::fromUtf8(zip.read("word/_rels/document.xml.rels")),
              head + R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                     R"(<Relationship Id="rIdStyles" )"
                     R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" )"
                     R"(Target="styles.xml"/></Relationships>)");
    // The section properties must be the last child of the body, after the paragraphs. The empty
    // line keeps a run with an empty text element rather than becoming a bare paragraph.
    EXPECT_TRUE(documentXml(package).endsWith(
        R"(<w:body><w:p><w:r><w:t xml:space="preserve"></w:t></w:r></w:p><w:sectPr/></w:body></w:document>)"));
    EXPECT_TRUE(documentXml(package).startsWith(head + R"(<w:document xmlns:w=")"));
}

TEST(DocxWriter, LinesBecomeRuns)
{
    // The input covers the three heading levels, a bullet, a hash without a space, the characters
    // XML reserves, and a picture marker with number 0, which names no picture.
    const QString xml =
        documentXml(buildDocx({"# Big", "## Mid", "### Small", "- milk", "#tag", "a < b & c > d", " [img:0] "}, {}));
    // Run sizes are in half points, so 36, 30 and 26 mean 18, 15 and 13 points. A bullet is
    // written as a typed • character and not as a Word list. The line with [img:0] stays text and
    // keeps its outer spaces, which is what the space attribute is for.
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
    // Joining the pieces before the search also proves that the paragraphs follow each other in
    // input order with nothing in between.
    EXPECT_TRUE(xml.contains(expected.join(QString()))) << xml.toStdString();
}

TEST(DocxWriter, OnlyUsedPicturesInOrderOfFirstUse)
{
    QList<QByteArray> images;
    // The widths run from 10 to 50 pixels so that no two pictures have the same bytes and a mix-up
    // cannot pass unnoticed.
    for (int i = 1; i <= 5; ++i)
        images.append(pngBytes(10 * i, 10));
    images[4] = QByteArray::fromBase64("R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7"); // a GIF
    // Pictures 1, 3 and 4 are never mentioned and must not reach the package, while picture 5 is
    // used twice and must be stored once.
    const QByteArray package = buildDocx({" [img:5] ", "text", "[img:2]", "[img:5]"}, images);
    ZipReader zip(package);
    // Picture parts come first in the archive, in order of first use, but keep the number from
    // their marker in the name: image5 stands before image2.
    EXPECT_EQ(zip.names(),
              QStringList({"word/media/image5.jpeg", "word/media/image2.png", "[Content_Types].xml", "_rels/.rels",
                           "word/_rels/document.xml.rels", "word/styles.xml", "word/document.xml"}));
    // The stored part must equal the input byte for byte, which rules out decoding and encoding
    // the picture again on the way.
    EXPECT_EQ(zip.read("word/media/image5.jpeg"), images[4]);
    const QString rels = QString::fromUtf8(zip.read("word/_rels/document.xml.rels"));
    const QString type = kRelType + "image";
    // Relationship ids are built from the marker number as well, so the part name, the id and the
    // marker can be matched by eye. The two entries are searched as one string to fix their order.
    EXPECT_TRUE(rels.contains(QStringLiteral(R"(<Relationship Id="rIdImg5" Type="%1" Target="media/image5.jpeg"/>)"
                                             R"(<Relationship Id="rIdImg2" Type="%1" Target="media/image2.png"/>)")
                                  .arg(type)))
        << rels.toStdString();
    // Every drawing has an id of its own, also when a picture is shown twice.
    const QString xml = documentXml(package);
    QStringList ids;
    // Captures the drawing id and the picture number from the name, so the two can be compared
    // side by side.
    static const QRegularExpression docPr(R"re(<wp:docPr id="(\d+)" name="image(\d+)"/>)re");
    for (const auto &m : docPr.globalMatch(xml))
        ids.append(m.captured(1) + "/" + m.captured(2));
    // A first showing uses the picture's number as its drawing id. The second showing of picture 5
    // cannot reuse 5, so it gets 6, which lies beyond the five pictures given and cannot clash
    // with the number of any of them.
    EXPECT_EQ(ids, QStringList({"5/5", "2/2", "6/5"}));
    // Reading back numbers the pictures afresh by first use: 5 becomes 1 and 2 stays 2. Markers
    // are therefore tied to the picture list they came with and do not survive a save and reload
    // unchanged.
    EXPECT_EQ(docToEditorText(parseDocx(package)), "[img:1]\ntext\n[img:2]\n[img:1]");
}

TEST(DocxWriter, ReadsBackWhatItWrote)
{
    const QStringList lines = {"# Title", "- milk", "x < y & z", "[img:1]", ""};
    const DocxDoc doc = parseDocx(buildDocx(lines, {pngBytes(3, 3)}));
    // The bullet does not come back as a dash: it was written as a typed character without list
    // properties, and the reader makes a dash only from a numbered paragraph. The closing newline
    // is the last, empty line of the input.
    EXPECT_EQ(docToEditorText(doc), "# Title\n• milk\nx < y & z\n[img:1]\n");
    // The writer's own output must not be reported as lossy, or a document made here would warn
    // about itself when opened again.
    EXPECT_TRUE(doc.dropped.isEmpty()) << doc.dropped.join(", ").toStdString();
}

TEST(DocxWriter, CharactersXmlForbidsAreDropped)
{
    // Holds two control characters, a noncharacter and half of a surrogate pair, none of which XML
    // 1.0 allows. The tab and the emoji, which is a complete surrogate pair, are legal and must
    // survive, so a filter that drops all surrogates or all control characters would fail.
    const QString odd = QStringLiteral("a\x01\x0b") + QChar(0xFFFE) + QChar(0xD800) + QStringLiteral("b\tc😀");
    EXPECT_EQ(docToEditorText(parseDocx(buildDocx({odd}, {}))), QStringLiteral("ab\tc😀"));
}

TEST(DocxWriter, WritesTheFileThroughATemporaryFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("new.docx");
    // The writers are asynchronous, so blockOn has to finish before the file is read back.
    blockOn(writeSimpleDocx(path, {""}));
    EXPECT_EQ(docToEditorText(parseDocx(fileBytes(path))), "");
    // Written to the path that already exists, so this also checks that a save replaces the old
    // content.
    blockOn(writeDocx(path, {"hello"}, {}));
    EXPECT_EQ(docToEditorText(parseDocx(fileBytes(path))), "hello");
    // The folder does not exist, and the error raised inside the asynchronous write must reach the
    // caller through blockOn.
    EXPECT_THROW(blockOn(writeDocx(dir.filePath("missing/new.docx"), {"x"}, {})), OfficeError);
}

TEST(DocxReader, BadPackagesGiveTheirErrors)
{
    // The rows go from the outside in: broken container, container without a main part, main part
    // with unclosed elements, main part with bytes that are not UTF-8. The last one is built from
    // a raw QByteArray so that the two bad bytes go in as they are.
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
            // Without this line a package that parses without complaint would pass the test, since
            // nothing else in the try block can fail.
            ADD_FAILURE() << "no error for " << message.toStdString();
        } catch (const OfficeError &e) {
            // Only the start is compared, which leaves room for details after the fixed part of
            // the message.
            EXPECT_TRUE(e.message().startsWith(message)) << e.message().toStdString();
        }
    }
}

TEST(DocxPython, WrittenDocumentsOpenInPythonDocx)
{
    const QString python = pythonWith("docx");
    // An independent reader is optional on the machine that runs the tests, so its absence skips
    // the test instead of failing it.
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
    // Picture 2 is shown first and again last, so the script must find three shapes over two
    // stored pictures. Shape 0 is the small one, 20 × 9525 = 190500 wide and 10 × 9525 = 95250
    // high; shape 1 is the one scaled to 480 by 240 pixels.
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
    // The box sits between two runs of the first paragraph. Its words must not split that
    // paragraph.
    const QByteArray package =
        wordPackage(QStringLiteral("<w:p><w:r><w:t xml:space=\"preserve\">Before </w:t></w:r>") +
                    wordTextBox("Boxed words") + QStringLiteral("<w:r><w:t>after</w:t></w:r></w:p>") + para("Next"));
    const DocxDoc doc = parseDocx(package);
    // The box's words follow as a line of their own after the whole paragraph that holds the box,
    // and they appear once.
    EXPECT_EQ(docToEditorText(doc), "Before after\nBoxed words\nNext");
    // The text is kept but the box is not, so a save would still change the document and the loss
    // has to be named.
    EXPECT_EQ(doc.dropped, QStringList({"text boxes"}));
    EXPECT_EQ(docxParagraphTexts(package), QStringList({"Before after", "Boxed words", "Next"}));
}

TEST(DocxReader, TabsAndLineBreaksInAParagraphRoundTrip)
{
    // The tab element appears in two roles. Inside the paragraph's tab settings it defines a stop
    // and must give no character; inside a run it is a typed tab.
    const QString body = QStringLiteral(
        R"(<w:p><w:pPr><w:tabs><w:tab w:val="left" w:pos="2880"/></w:tabs></w:pPr><w:r><w:t>Name</w:t><w:tab/>)"
        R"(<w:t>Value</w:t></w:r><w:r><w:br/><w:t xml:space="preserve">next </w:t><w:cr/><w:t>line</w:t></w:r></w:p>)");
    const DocxDoc doc = parseDocx(wordPackage(body));
    const QString text = docToEditorText(doc);
    // Both kinds of line break become U+2028 and not a newline, because the editor text uses the
    // newline to separate paragraphs. That is what lets the split below give one entry for the
    // whole paragraph.
    EXPECT_EQ(text, QStringLiteral("Name\tValue\u2028next \u2028line"));
    EXPECT_TRUE(doc.dropped.isEmpty()) << "the tab stops are no loss, nor is the page size";

    const QByteArray saved = buildDocx(text.split('\n'), {});
    // The writer has to cut the text around a tab or break and put the matching element between
    // the pieces, as either character inside a text element would not be a proper Word tab or
    // break.
    EXPECT_TRUE(documentXml(saved).contains(
        R"(<w:t xml:space="preserve">Name</w:t><w:tab/><w:t xml:space="preserve">Value</w:t><w:br/>)"))
        << documentXml(saved).toStdString();
    EXPECT_EQ(docToEditorText(parseDocx(saved)), text);
    EXPECT_NO_THROW(checkDocx(saved, text.split('\n'), 0));

    const QString python = pythonWith("docx");
    // The skip leaves the test at once, so it stands after the checks that need no Python; moved
    // to the top, it would hide them on machines without the library.
    if (python.isEmpty())
        GTEST_SKIP() << "python3 with python-docx is not installed";
    QTemporaryDir dir;
    const QString path = dir.filePath("tabs.docx");
    writeFile(path, saved);
    // The raw string passes the backslash escapes on untouched, so Python interprets them. Its
    // library reports a line break as a newline, hence the newlines where the editor text has
    // U+2028.
    runPython(python, R"py(
import sys, docx
d = docx.Document(sys.argv[1])
assert [p.text for p in d.paragraphs] == ["Name\tValue\nnext \nline"], [p.text for p in d.paragraphs]
print("OK"))py",
              path);
}

TEST(DocxReader, HeadingsTheEditorWritesReadBackAsHeadings)
{
    // The body line has a space followed by a no-break space. Both must come back, so whitespace
    // may not be collapsed or normalised along the way.
    const QStringList lines = {"# Title", "## Part", "### Point", "body \u00A0kept"};
    const QByteArray saved = buildDocx(lines, {});
    const DocxDoc doc = parseDocx(saved);
    EXPECT_EQ(docToEditorText(doc), lines.join('\n'));
    EXPECT_TRUE(doc.dropped.isEmpty()) << "the editor's own heading runs are no loss";
    // As the editor wrote them before it named heading styles: one bold run of a heading's size.
    const QString older =
        QStringLiteral(R"(<w:p><w:r><w:rPr><w:b/><w:sz w:val="30"/></w:rPr><w:t>Old part</w:t></w:r></w:p>)");
    // Without a style, the level comes from the bold run's size: 30 is what the writer uses for
    // the second level, so the line gets two hashes. This keeps older saved files readable as
    // headings.
    EXPECT_EQ(editorText(older), "## Old part");
    EXPECT_TRUE(parseDocx(docxPackage(older)).dropped.isEmpty());

    const QString python = pythonWith("docx");
    if (python.isEmpty())
        GTEST_SKIP() << "python3 with python-docx is not installed";
    QTemporaryDir dir;
    const QString path = dir.filePath("headings.docx");
    writeFile(path, saved);
    // Checks the style ids in the markup, the names they resolve to, and the run formatting. Size
    // 36 in half points shows up here as 18 points.
    runPython(python, R"py(
import sys, docx
d = docx.Document(sys.argv[1])
ps = d.paragraphs
assert [p.text for p in ps] == ["Title", "Part", "Point", "body \u00a0kept"], [p.text for p in ps]
assert [p._p.pPr.pStyle.val if p._p.pPr is not None else None for p in ps] == ["Heading1", "Heading2", "Heading3", None]
# Named by the package's own styles part: without one, python-docx (as Word) shows them as Normal.
assert [p.style.name for p in ps] == ["Heading 1", "Heading 2", "Heading 3", "Normal"], [p.style.name for p in ps]
assert ps[0].runs[0].bold and ps[0].runs[0].font.size.pt == 18
print("OK"))py",
              path);
}

// One row of the loss table: a body fragment, the relationships it needs, and the names of what a
// save would leave out. The row's name becomes part of the test's name.
struct LossCase {
    const char *name;
    const char *body; // inside w:body
    const char *rels; // Relationship elements of the main part
    // The names joined with a comma and a space, or an empty string when nothing is lost.
    const char *dropped;
};

class DocxLoss : public ::testing::TestWithParam<LossCase> {};

TEST_P(DocxLoss, NamesWhatASaveWouldLeaveOut)
{
    const LossCase &c = GetParam();
    // The same small picture part is put into the package for all rows. Only a row whose
    // relationships point to it uses it, and the Plain row shows that an unused picture is not
    // reported as a loss.
    const QByteArray package =
        wordPackage(QString::fromUtf8(c.body), QString::fromUtf8(c.rels), QStringLiteral("word/document.xml"),
                    {{"word/media/image1.png", pngBytes(2, 2)}});
    // Comparing the joined list checks order and repeats as well as names. The order is not that
    // of the markup: in the hyperlink row the link opens before its character style, yet styles is
    // listed first.
    EXPECT_EQ(parseDocx(package).dropped.join(", ").toStdString(), c.dropped);
}

// Several rows come in pairs that mark where a loss begins. List id 3 is numbering, while id 0
// switches it off and costs nothing. A bold run of size 36 is the editor's own look under Heading1
// but text formatting inside a body line. Centred text is a loss, left alignment is not. A named
// bookmark counts, but Word's own _GoBack mark, spelling marks and rendered page breaks are
// ignored.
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
            "headers or footers"},
        LossCase{"HyperlinkAndItsCharacterStyle",
                 R"(<w:p><w:hyperlink r:id="rId8" w:history="1"><w:r><w:rPr><w:rStyle w:val="Hyperlink"/></w:rPr>)"
                 R"(<w:t>site</w:t></w:r></w:hyperlink></w:p>)",
                 R"(<Relationship Id="rId8" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/)"
                 R"(hyperlink" Target="https://example.com/" TargetMode="External"/>)",
                 "styles, hyperlinks"},
        LossCase{"ParagraphStyle", R"(<w:p><w:pPr><w:pStyle w:val="Quote"/></w:pPr><w:r><w:t>q</w:t></w:r></w:p>)", "",
                 "styles"},
        LossCase{"Centred", R"(<w:p><w:pPr><w:jc w:val="center"/></w:pPr><w:r><w:t>c</w:t></w:r></w:p>)", "",
                 "alignment"},
        LossCase{"LeftAligned", R"(<w:p><w:pPr><w:jc w:val="left"/></w:pPr><w:r><w:t>l</w:t></w:r></w:p>)", "", ""},
        LossCase{"IndentsAndSpacing",
                 R"(<w:p><w:pPr><w:spacing w:before="240" w:after="120"/><w:ind w:left="720" w:hanging="360"/>)"
                 R"(</w:pPr><w:r><w:t>i</w:t></w:r></w:p>)",
                 "", "indents and spacing"},
        LossCase{"PageNumberField",
                 R"(<w:p><w:r><w:t xml:space="preserve">Page </w:t></w:r><w:r><w:fldChar w:fldCharType="begin"/></w:r>)"
                 R"(<w:r><w:instrText xml:space="preserve"> PAGE   \* MERGEFORMAT </w:instrText></w:r><w:r>)"
                 R"(<w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>1</w:t></w:r><w:r>)"
                 R"(<w:fldChar w:fldCharType="end"/></w:r></w:p>)",
                 "", "fields"},
        LossCase{"SimpleDateField",
                 R"(<w:p><w:fldSimple w:instr=" DATE \@ &quot;d MMMM yyyy&quot; "><w:r><w:t>1 March 2026</w:t></w:r>)"
                 R"(</w:fldSimple></w:p>)",
                 "", "fields"},
        LossCase{
            "ContentControl",
            R"(<w:sdt><w:sdtPr><w:rPr><w:b/></w:rPr><w:alias w:val="Name"/><w:tag w:val="name"/>)"
            R"(<w:id w:val="-1418235631"/><w:placeholder><w:docPart w:val="DefaultPlaceholder_-1854013440"/>)"
            R"(</w:placeholder></w:sdtPr><w:sdtContent><w:p><w:r><w:t>Ann</w:t></w:r></w:p></w:sdtContent></w:sdt>)",
            "", "content controls"},
        LossCase{
            "FloatingPicture",
            R"(<w:p><w:r><w:drawing><wp:anchor distT="0" distB="0" distL="114300" distR="114300" simplePos="0" )"
            R"(relativeHeight="251658240" behindDoc="0" locked="0" layoutInCell="1" allowOverlap="1">)"
            R"(<wp:simplePos x="0" y="0"/><wp:positionH relativeFrom="column"><wp:posOffset>1905000)"
            R"(</wp:posOffset></wp:positionH><wp:positionV relativeFrom="paragraph"><wp:posOffset>0)"
            R"(</wp:posOffset></wp:positionV><wp:extent cx="952500" cy="952500"/><wp:wrapSquare wrapText="bothSides"/>)"
            R"(<wp:docPr id="1" name="Picture 1"/><a:graphic><a:graphicData )"
            R"(uri="http://schemas.openxmlformats.org/drawingml/2006/picture"><pic:pic><pic:blipFill>)"
            R"(<a:blip r:embed="rId5"/></pic:blipFill></pic:pic></a:graphicData></a:graphic></wp:anchor>)"
            R"(</w:drawing></w:r></w:p>)",
            R"(<Relationship Id="rId5" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/)"
            R"(image" Target="media/image1.png"/>)",
            "floating pictures"},
        LossCase{
            "Chart",
            R"(<w:p><w:r><w:drawing><wp:inline><wp:extent cx="5486400" cy="3200400"/><wp:docPr id="2" )"
            R"(name="Chart 2"/><a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/chart">)"
            R"(<c:chart xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" r:id="rId9"/>)"
            R"(</a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>)",
            "", "drawings and objects"},
        LossCase{"Equation", R"(<w:p><m:oMath><m:r><m:t>x=2</m:t></m:r></m:oMath></w:p>)", "", "equations"},
        LossCase{"Symbol", R"(<w:p><w:r><w:sym w:font="Wingdings" w:char="F04A"/></w:r></w:p>)", "", "symbols"},
        LossCase{"ABodyInAnotherNamespace", R"(<w:p xmlns:w="urn:example:not-word"><w:r><w:t>lost</w:t></w:r></w:p>)",
                 "", "unrecognised content (w:p)"},
        // Whatever the reader does not know is named, in any namespace, once, outermost first.
        LossCase{"AnElementOfAnotherNamespace",
                 R"(<w:p><w:r><w:t>a</w:t></w:r><v1:tag xmlns:v1="urn:example:v1"><v1:in/></v1:tag></w:p>)", "",
                 "unrecognised content (v1:tag)"},
        LossCase{"AWordElementItDoesNotKnow",
                 R"(<w:p><w:customXml w:element="name"><w:r><w:t>Ann</w:t></w:r></w:customXml>)"
                 R"(<w:smartTag w:element="place"><w:r><w:t>Rome</w:t></w:r></w:smartTag></w:p>)",
                 "", "unrecognised content (w:customXml, w:smartTag)"},
        LossCase{"ARunPropertyItDoesNotKnow",
                 R"(<w:p><w:r><w:rPr><w14:glow w14:rad="63500"/></w:rPr><w:t>x</w:t></w:r></w:p>)", "",
                 "text formatting"},
        LossCase{"KeepWithNext",
                 R"(<w:p><w:pPr><w:keepNext/><w:tabs><w:tab w:val="left" w:pos="720"/></w:tabs>)"
                 R"(</w:pPr><w:r><w:t>x</w:t></w:r></w:p>)",
                 "", "paragraph settings"},
        LossCase{"Bookmark",
                 R"(<w:p><w:bookmarkStart w:id="0" w:name="intro"/><w:r><w:t>x</w:t></w:r><w:bookmarkEnd w:id="0"/>)"
                 R"(</w:p>)",
                 "", "bookmarks"},
        LossCase{"WordsOwnMarks",
                 R"(<w:p><w:bookmarkStart w:id="0" w:name="_GoBack"/><w:bookmarkEnd w:id="0"/><w:proofErr )"
                 R"(w:type="spellStart"/><w:r><w:lastRenderedPageBreak/><w:t>x</w:t></w:r><w:proofErr )"
                 R"(w:type="spellEnd"/></w:p>)",
                 "", ""},
        LossCase{"HiddenRightToLeftAndRuby",
                 R"(<w:p><w:pPr><w:bidi/><w:rPr><w:rtl/></w:rPr></w:pPr><w:r><w:rPr><w:vanish/></w:rPr><w:t>h</w:t>)"
                 R"(</w:r><w:r><w:rPr><w:rtl/></w:rPr><w:t>r</w:t></w:r><w:r><w:ruby><w:rubyPr><w:hps w:val="10"/>)"
                 R"(</w:rubyPr><w:rt><w:r><w:t>b</w:t></w:r></w:rt><w:rubyBase><w:r><w:t>B</w:t></w:r></w:rubyBase>)"
                 R"(</w:ruby></w:r></w:p>)",
                 "", ""}),
    vexo::test::caseName);

// Alternate content as Word writes it inside a run, after the run "Hello inline ": of its forms,
// the first Choice whose required namespaces the reader understands and that carries the text;
// else the Fallback.
struct AlternateCase {
    const char *name;
    const char *forms; // inside mc:AlternateContent
    const char *text;  // the paragraph read
};

class DocxAlternateContent : public ::testing::TestWithParam<AlternateCase> {};

TEST_P(DocxAlternateContent, TakesTheFormThatCarriesTheText)
{
    const AlternateCase &c = GetParam();
    // The alternate content sits in a second run of the same paragraph, so the chosen form must
    // join the first run's text on one line.
    const QString body = QStringLiteral(R"(<w:p><w:r><w:t xml:space="preserve">Hello inline </w:t></w:r><w:r>)"
                                        R"(<mc:AlternateContent>%1</mc:AlternateContent></w:r></w:p>)")
                             .arg(QString::fromUtf8(c.forms));
    const DocxDoc doc = parseDocx(wordPackage(body));
    EXPECT_EQ(docToEditorText(doc), QString::fromUtf8(c.text));
    EXPECT_FALSE(doc.dropped.contains("unrecognised content")) << doc.dropped.join(", ").toStdString();
}

// The rows separate the two conditions. A Choice that needs w16se is passed over even if it holds
// plain text, and one that needs wps is still passed over if it has only a drawing and no text.
// With no form left, the result is just the first run, trailing space included.
INSTANTIATE_TEST_SUITE_P(
    Forms, DocxAlternateContent,
    ::testing::Values(
        // An emoji: the Choice names the symbol in a namespace of Word 2016, the Fallback holds it.
        AlternateCase{"EmojiAsASymbolReference",
                      R"(<mc:Choice Requires="w16se" )"
                      R"(xmlns:w16se="http://schemas.microsoft.com/office/word/2015/wordml/symex">)"
                      R"(<w16se:symEx w16se:font="Segoe UI Emoji" w16se:char="1F431"/></mc:Choice>)"
                      R"(<mc:Fallback><w:t>🐱</w:t></mc:Fallback>)",
                      "Hello inline 🐱"},
        AlternateCase{"UnderstoodChoiceWithTheText",
                      R"(<mc:Choice Requires="wps"><w:t>choice</w:t></mc:Choice>)"
                      R"(<mc:Fallback><w:t>fallback</w:t></mc:Fallback>)",
                      "Hello inline choice"},
        AlternateCase{"UnderstoodChoiceWithoutText",
                      R"(<mc:Choice Requires="wps"><w:drawing><wp:inline><wp:extent cx="1" cy="1"/></wp:inline>)"
                      R"(</w:drawing></mc:Choice><mc:Fallback><w:t>fallback</w:t></mc:Fallback>)",
                      "Hello inline fallback"},
        AlternateCase{"FirstUnderstoodOfTwoChoices",
                      R"(<mc:Choice Requires="w16se" )"
                      R"(xmlns:w16se="http://schemas.microsoft.com/office/word/2015/wordml/symex"><w:t>first</w:t>)"
                      R"(</mc:Choice><mc:Choice Requires="wps"><w:t>second</w:t></mc:Choice>)"
                      R"(<mc:Fallback><w:t>fallback</w:t></mc:Fallback>)",
                      "Hello inline second"},
        AlternateCase{"NothingUnderstoodAndNoFallback",
                      R"(<mc:Choice Requires="w16se" )"
                      R"(xmlns:w16se="http://schemas.microsoft.com/office/word/2015/wordml/symex"><w:t>x</w:t>)"
                      R"(</mc:Choice>)",
                      "Hello inline "}),
    vexo::test::caseName);

// Goes round in both directions: Python builds the file, the reader and writer here load and save
// it, and Python opens the result. The inner assert in the first script checks the sample itself,
// so a badly built sample is not mistaken for a reader error.
TEST(DocxPython, AnEmojiWordWritesAsAlternateContentReadsAndSavesBack)
{
    const QString python = pythonWith("docx");
    if (python.isEmpty())
        GTEST_SKIP() << "python3 with python-docx is not installed";
    QTemporaryDir dir;
    // The run as Word writes an emoji, put into a document python-docx made.
    runPython(python, R"py(
import sys, os, docx
from lxml import etree
W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
MC = "http://schemas.openxmlformats.org/markup-compatibility/2006"
SE = "http://schemas.microsoft.com/office/word/2015/wordml/symex"
d = docx.Document()
p = d.add_paragraph("Hello inline ")
r = etree.SubElement(p._p, "{%s}r" % W)
ac = etree.SubElement(r, "{%s}AlternateContent" % MC, nsmap={"mc": MC, "w16se": SE})
choice = etree.SubElement(ac, "{%s}Choice" % MC, Requires="w16se")
etree.SubElement(choice, "{%s}symEx" % SE, {"{%s}font" % SE: "Segoe UI Emoji", "{%s}char" % SE: "1F431"})
fallback = etree.SubElement(ac, "{%s}Fallback" % MC)
etree.SubElement(fallback, "{%s}t" % W).text = "\U0001F431"
d.save(os.path.join(sys.argv[1], "emoji.docx"))
# The text as a reader of alternate content takes it: the Fallback, as no Choice is understood.
ns = {"w": W, "mc": MC}
texts = etree.XPath(".//w:t[not(ancestor::mc:Choice)]/text()", namespaces=ns)(p._p)
assert "".join(texts) == "Hello inline \U0001F431", texts
print("OK"))py",
              dir.path());
    const DocxDoc doc = parseDocx(fileBytes(dir.filePath("emoji.docx")));
    const QString text = docToEditorText(doc);
    EXPECT_EQ(text, QStringLiteral("Hello inline 🐱"));
    const QString saved = dir.filePath("saved.docx");
    // The text and the picture list come from the same parse and have to be passed on together,
    // because the markers in the lines are positions in that list.
    blockOn(writeDocx(saved, text.split('\n'), doc.pictures));
    runPython(python, R"py(
import sys, docx
d = docx.Document(sys.argv[1])
assert [p.text for p in d.paragraphs] == ["Hello inline \U0001F431"], [p.text for p in d.paragraphs]
print("OK"))py",
              saved);
}

TEST(DocxReader, TheMainPartIsFoundThroughThePackageRelationships)
{
    // Word Online names it word/document2.xml.
    const QByteArray png = pngBytes(4, 3);
    // The picture's target is relative to the main part, so it must be resolved from that part's
    // folder even though the part has an unusual name.
    const QByteArray package =
        wordPackage(para("Online") + QStringLiteral("<w:p>%1</w:p>").arg(blip("rIdP")), imageRel("rIdP", "media/p.png"),
                    QStringLiteral("word/document2.xml"), {{QStringLiteral("word/media/p.png"), png}});
    ZipReader zip(package);
    // Guards the test itself: if the package also held the usual name, the reader could succeed
    // without following the relationships and the checks below would prove nothing.
    ASSERT_FALSE(zip.contains("word/document.xml"));
    const DocxDoc doc = parseDocx(package);
    EXPECT_EQ(docToEditorText(doc), "Online\n[img:1]");
    ASSERT_EQ(doc.pictures.size(), 1);
    EXPECT_EQ(doc.pictures[0], png);
    // The plain paragraph texts have no picture markers, so the picture's paragraph is an empty
    // string here where the editor text has [img:1].
    EXPECT_EQ(docxParagraphTexts(package), QStringList({"Online", ""}));
}

} // namespace

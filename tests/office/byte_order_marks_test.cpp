// Parts that start with byte-order marks, one or several, or whose declaration names another
// encoding than UTF-8: every saver reads them as the UTF-8 they are and saves an edit that reads
// back, the rewritten parts starting as they did.
#include "office/docx_document.h"
#include "office/docx_writer.h"
#include "office/pptx_deck.h"
#include "office/xlsx_workbook.h"
#include "office/zip_archive.h"
#include "office_fixtures.h"
#include "support/case_name.h"

#include <gtest/gtest.h>

using namespace vexo;
using namespace vexo::test;

namespace {

// Sends marked packages through the three office savers. cases() crosses each saver with one to
// three marks and two declared encodings; the test then builds a package with markedPart(), reads
// it, edits or rewrites its text, saves, runs the saver's own check and reads the bytes again.
// Café carries the encoding check: its é is two bytes in UTF-8, which a reader obeying an
// ISO-8859-1 declaration would show as Ã©. The sheet and slide cases also compare the start of
// saved parts with marks(); the document case builds its package from lines alone and compares
// only text.
enum class Saver { Sheet, Document, Slides };

struct MarksCase {
    std::string name;
    Saver saver;
    int marks;
    const char *encoding;
};

// Each mark is the three bytes EF BB BF, so marks(2) is six bytes.
QByteArray marks(int n) { return QByteArray("\xEF\xBB\xBF").repeated(n); }

// The part as a program that writes marks would: the marks, a declaration, the XML.
QByteArray markedPart(const MarksCase &c, const QString &xml)
{
    // The bytes are UTF-8 whatever the declaration names, so with ISO-8859-1 it contradicts the
    // content.
    return marks(c.marks) +
           QStringLiteral(R"(<?xml version="1.0" encoding="%1" standalone="yes"?>)").arg(c.encoding).toUtf8() +
           xml.toUtf8();
}

// The same XML without the head the fixtures give it.
QString withoutHead(const QString &xml) { return xml.startsWith(kXmlHead) ? xml.mid(kXmlHead.size()) : xml; }

class ByteOrderMarks : public ::testing::TestWithParam<MarksCase> {};

TEST_P(ByteOrderMarks, AnEditSavesAndReadsBack)
{
    const MarksCase &c = GetParam();
    switch (c.saver) {
    case Saver::Sheet: {
        // The edit drops the calculation chain, which rewrites the content types and the
        // workbook's relationships too: each of them starts with the marks.
        QList<ZipEntry> entries = workbookEntries();
        // withoutHead() runs before markedPart() because an XML declaration may stand only once,
        // at the start of a part; a second one would make the part malformed.
        for (ZipEntry &e : entries) {
            if (e.name == "xl/worksheets/sheet2.xml")
                e.data = markedPart(c, QStringLiteral(R"(<worksheet xmlns="%1"><sheetData><row r="1">)"
                                                      R"(<c r="A1" t="inlineStr"><is><t>Café</t></is></c>)"
                                                      R"(<c r="B1"><v>2</v></c></row></sheetData></worksheet>)")
                                           .arg(kMainNs));
            else if (e.name == "[Content_Types].xml" || e.name == "xl/_rels/workbook.xml.rels")
                e.data = markedPart(c, withoutHead(QString::fromUtf8(e.data)));
        }
        XlsxWorkbook wb = XlsxWorkbook::decode(writeZip(entries));
        EXPECT_EQ(wb.cell(1, 0, 0), XlsxValue::text("Café"));
        // Indices count from zero as sheet, row, column: this is B1 of sheet2.xml, whose 2 becomes
        // 3.
        wb.setCell(1, 0, 1, XlsxValue::integer(3));
        const QByteArray saved = wb.encode();
        EXPECT_NO_THROW(wb.checkSaved(saved));
        const XlsxWorkbook back = XlsxWorkbook::decode(saved);
        EXPECT_EQ(back.cell(1, 0, 0), XlsxValue::text("Café"));
        EXPECT_EQ(back.cell(1, 0, 1), XlsxValue::integer(3));
        ZipReader zip(saved);
        // The declaration must follow the marks directly, so the count is exact: with two marks
        // expected, a saved part with one or three fails here.
        for (const QString part : {"xl/worksheets/sheet2.xml", "[Content_Types].xml", "xl/_rels/workbook.xml.rels"})
            EXPECT_TRUE(zip.read(part).startsWith(marks(c.marks) + "<?xml")) << part.toStdString();
        EXPECT_FALSE(QString::fromUtf8(zip.read("[Content_Types].xml")).contains("calcChain"));
        break;
    }
    case Saver::Document: {
        const QString document =
            withoutHead(QString::fromUtf8(ZipReader(docxPackage(para("Café"))).read("word/document.xml")));
        const QList<ZipEntry> entries = {
            {"word/document.xml", markedPart(c, document)},
            {"word/_rels/document.xml.rels",
             markedPart(c, QStringLiteral(R"(<Relationships xmlns="%1"/>)").arg(kRelNs))},
        };
        const DocxDoc doc = parseDocx(writeZip(entries));
        ASSERT_EQ(docToEditorText(doc), "Café");
        const QStringList lines = {"Café", "# edited"};
        const QByteArray saved = buildDocx(lines, {});
        EXPECT_NO_THROW(checkDocx(saved, lines, 0));
        EXPECT_EQ(docToEditorText(parseDocx(saved)), lines.join('\n'));
        break;
    }
    case Saver::Slides: {
        const QList<ZipEntry> entries = {
            {"ppt/slides/slide1.xml", markedPart(c, withoutHead(slideXml({"Café", "b"})))},
            entry("ppt/slides/slide2.xml", slideXml({"other"})),
        };
        PptxDeck deck = PptxDeck::decode(writeZip(entries));
        // An ASSERT, since the edit below needs slide 0 to hold a second text.
        ASSERT_EQ(deck.texts(0), QStringList({"Café", "b"}));
        deck.setText(0, 1, "edited");
        const QByteArray saved = deck.encode();
        EXPECT_NO_THROW(deck.checkSaved(saved));
        EXPECT_EQ(PptxDeck::decode(saved).texts(0), QStringList({"Café", "edited"}));
        EXPECT_TRUE(ZipReader(saved).read("ppt/slides/slide1.xml").startsWith(marks(c.marks) + "<?xml"));
        break;
    }
    }
}

std::vector<MarksCase> cases()
{
    std::vector<MarksCase> out;
    const std::pair<Saver, const char *> savers[] = {
        {Saver::Sheet, "Sheet"}, {Saver::Document, "Document"}, {Saver::Slides, "Slides"}};
    for (const auto &[saver, saverName] : savers) {
        for (int n = 1; n <= 3; ++n) {
            for (const char *encoding : {"UTF-8", "ISO-8859-1"}) {
                // Gives names such as Sheet2Marks and Sheet2MarksDeclaringLatin1, which must
                // differ because GoogleTest refuses duplicates within a suite. Three savers, three
                // counts and two encodings make 18 cases.
                const std::string name = std::string(saverName) + std::to_string(n) + "Marks" +
                                         (std::string_view(encoding) == "UTF-8" ? "" : "DeclaringLatin1");
                out.push_back({name, saver, n, encoding});
            }
        }
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(EverySaver, ByteOrderMarks, ::testing::ValuesIn(cases()), vexo::test::caseName);

} // namespace

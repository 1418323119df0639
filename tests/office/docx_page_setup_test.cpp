// DOCX page setup: the body's last section properties are read as the writer writes them back
// (its own prefixes, without references to parts it does not write) and saved with the text;
// section breaks, and pages of earlier sections that differ from the last, are named as lost.
#include "core/async.h"
#include "office/docx_document.h"
#include "office/docx_writer.h"
#include "office/office_error.h"
#include "office_fixtures.h"
#include "support/case_name.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vexo;
using namespace vexo::test;

namespace {

// Checks page setup at two levels. The parameterised DocxSection cases feed a hand-written body to
// parseDocx(), compare the section and the losses as exact strings, then send the result through
// buildDocx() and read it once more. The DocxPageSetup tests start from files made by python-docx,
// save them with an added line through writeDocx() and let python-docx compare the pages. In both,
// docxKept(doc) must go along with the lines, which hold nothing of the page.
const QString kRelsNs = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

struct SectionCase {
    const char *name;
    // %W and %R are replaced by the Word and the relationships namespaces before parsing. Bodies
    // that use w: or r: without binding them count on docxPackage() to declare these prefixes.
    const char *body;    // inside w:body
    // Compared character by character, so attribute order, escaping and self-closing tags all
    // count; empty when the body yields no section.
    const char *section; // DocxDoc::section
    // The losses joined by a comma and a space, in the order reported: "section breaks, page
    // setup" stands for two entries.
    const char *dropped;
};

class DocxSection : public ::testing::TestWithParam<SectionCase> {};

TEST_P(DocxSection, TheLastSectionIsKeptAndSavedBack)
{
    const SectionCase &c = GetParam();
    const QString body =
        QString::fromUtf8(c.body).replace(QStringLiteral("%W"), kWordNs).replace(QStringLiteral("%R"), kRelsNs);
    const DocxDoc doc = parseDocx(docxPackage(body));
    EXPECT_EQ(doc.section.toStdString(), c.section);
    EXPECT_EQ(doc.dropped.join(", ").toStdString(), c.dropped);

    const QStringList lines = docToEditorText(doc).split('\n');
    const QByteArray saved = buildDocx(lines, {}, docxKept(doc));
    // The check gets the same kept data as the build, because it compares the package's page setup
    // with it; given another section it throws, as the test of a new document shows.
    EXPECT_NO_THROW(checkDocx(saved, lines, 0, docxKept(doc)));
    const DocxDoc back = parseDocx(saved);
    // Given no section, the writer still puts an empty w:sectPr into the body, so such a document
    // does not read back with an empty string here.
    EXPECT_EQ(back.section, doc.section.isEmpty() ? QStringLiteral("<w:sectPr/>") : doc.section);
    // What the first read named as lost is absent from the saved package, so reading that one
    // names nothing.
    EXPECT_TRUE(back.dropped.isEmpty()) << back.dropped.join(", ").toStdString();
}

// Attributes without a prefix are read as Word's own, so left="720" comes out as w:left; where fmt
// stands both with and without the prefix, the prefixed value, which comes first, is the one
// written. The w:sectPr inside w:sectPrChange must not replace the outer one: 11906 by 16838
// stays, 12240 by 15840 goes. A break between equal pages loses only the break, while a landscape
// page before a portrait one loses page setup too. A w:sectPr with a paragraph after it is not
// taken as the body's section, so it is named as lost.
INSTANTIATE_TEST_SUITE_P(
    Sections, DocxSection,
    ::testing::Values(
        // As Word writes it: revision ids, header and footer references, a different first page.
        SectionCase{
            "AsWordWritesIt",
            R"(<w:p><w:r><w:t>x</w:t></w:r></w:p><w:sectPr w:rsidR="00A1" w:rsidSect="00B2">)"
            R"(<w:headerReference w:type="default" r:id="rId7"/><w:footerReference w:type="first" r:id="rId8"/>)"
            R"(<w:pgSz w:w="16838" w:h="11906" w:orient="landscape"/><w:pgMar w:top="1440" w:right="1440" )"
            R"(w:bottom="1440" w:left="1440" w:header="708" w:footer="708" w:gutter="0"/>)"
            R"(<w:cols w:space="708"/><w:titlePg/><w:docGrid w:linePitch="360"/>)"
            R"(<w:printerSettings r:id="rId9"/></w:sectPr>)",
            R"(<w:sectPr w:rsidR="00A1" w:rsidSect="00B2"><w:pgSz w:w="16838" w:h="11906" )"
            R"(w:orient="landscape"/><w:pgMar w:top="1440" w:right="1440" w:bottom="1440" w:left="1440" )"
            R"(w:header="708" w:footer="708" w:gutter="0"/><w:cols w:space="708"/><w:titlePg/>)"
            R"(<w:docGrid w:linePitch="360"/></w:sectPr>)",
            ""},
        // The prefixes the file binds are not the writer's: what they stand for is written.
        SectionCase{"AnotherPrefix",
                    R"(<w:p/><ns0:sectPr xmlns:ns0="%W" xmlns:rel="%R"><ns0:pgSz ns0:w="12240" ns0:h="15840"/>)"
                    R"(<ns0:pgNumType ns0:start="3" rel:id="rId1"/></ns0:sectPr>)",
                    R"(<w:sectPr><w:pgSz w:w="12240" w:h="15840"/><w:pgNumType w:start="3"/></w:sectPr>)", ""},
        SectionCase{"ADefaultNamespaceWithUnprefixedAttributes",
                    R"(<w:p/><sectPr xmlns="%W"><pgSz w="12240" h="15840"/><w:pgMar w:top="720" left="720"/>)"
                    R"(</sectPr>)",
                    R"(<w:sectPr><w:pgSz w:w="12240" w:h="15840"/><w:pgMar w:top="720" w:left="720"/></w:sectPr>)", ""},
        // Columns with their widths, page borders: nested elements are kept whole. What needs a
        // namespace the written part does not declare is left out.
        SectionCase{"NestedAndForeign",
                    R"(<w:p/><w:sectPr xmlns:w14="http://schemas.microsoft.com/office/word/2010/wordml">)"
                    R"(<w:pgSz w:w="11906" w:h="16838" w14:x="1"/><w:pgBorders w:offsetFrom="page">)"
                    R"(<w:top w:val="single" w:sz="4" w:space="24" w:color="auto"/></w:pgBorders>)"
                    R"(<w:cols w:num="2" w:space="720" w:equalWidth="0"><w:col w:w="4000" w:space="720"/>)"
                    R"(<w:col w:w="4320"/></w:cols><w14:other><w:pgSz/></w14:other></w:sectPr>)",
                    R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgBorders w:offsetFrom="page">)"
                    R"(<w:top w:val="single" w:sz="4" w:space="24" w:color="auto"/></w:pgBorders>)"
                    R"(<w:cols w:num="2" w:space="720" w:equalWidth="0"><w:col w:w="4000" w:space="720"/>)"
                    R"(<w:col w:w="4320"/></w:cols></w:sectPr>)",
                    ""},
        SectionCase{"ValuesWrittenEscaped",
                    R"(<w:p/><w:sectPr><w:pgNumType w:fmt="a&amp;b&lt;&quot;&#9;c" fmt="twice"/></w:sectPr>)",
                    R"(<w:sectPr><w:pgNumType w:fmt="a&amp;b&lt;&quot;&#9;c"/></w:sectPr>)", ""},
        SectionCase{"ATrackedChangeOfTheSection",
                    R"(<w:p/><w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:sectPrChange w:id="1" w:author="A">)"
                    R"(<w:sectPr><w:pgSz w:w="12240" w:h="15840"/></w:sectPr></w:sectPrChange></w:sectPr>)",
                    R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/></w:sectPr>)", "tracked changes"},
        SectionCase{"ABreakToTheSamePage",
                    R"(<w:p><w:pPr><w:sectPr><w:type w:val="continuous"/><w:pgSz w:w="11906" w:h="16838"/>)"
                    R"(</w:sectPr></w:pPr><w:r><w:t>one</w:t></w:r></w:p><w:p/>)"
                    R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/></w:sectPr>)",
                    R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/></w:sectPr>)", "section breaks"},
        SectionCase{"ABreakAfterALandscapePage",
                    R"(<w:p><w:pPr><w:sectPr><w:pgSz w:w="16838" w:h="11906" w:orient="landscape"/>)"
                    R"(</w:sectPr></w:pPr></w:p><w:sectPr><w:pgSz w:w="11906" w:h="16838"/></w:sectPr>)",
                    R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/></w:sectPr>)", "section breaks, page setup"},
        SectionCase{"NotTheLastOfTheBody",
                    R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/></w:sectPr><w:p><w:r><w:t>x</w:t></w:r></w:p>)", "",
                    "page setup"},
        SectionCase{"NoSection", R"(<w:p><w:r><w:t>x</w:t></w:r></w:p>)", "", ""}),
    vexo::test::caseName);

TEST(DocxSection, ANewDocumentWritesEmptySectionProperties)
{
    const QByteArray package = buildDocx({""}, {});
    EXPECT_EQ(parseDocx(package).section, QStringLiteral("<w:sectPr/>"));
    EXPECT_NO_THROW(checkDocx(package, {""}, 0));
    const QString other = QStringLiteral(R"(<w:sectPr><w:pgSz w:w="1"/></w:sectPr>)");
    // The package holds an empty section while the kept data, whose first member is the section,
    // asks for a page width of 1. This shows that the check really compares sections; the cases
    // above only show that it accepts matching ones.
    EXPECT_THROW(checkDocx(package, {""}, 0, DocxKept{other, {}, {}, {}, {}}), OfficeError)
        << "the page setup must read back as given";
}

// python-docx writes each document of the page setup tests into a folder; empty when python3
// with python-docx is missing.
const char *const kGenerate = R"py(
import sys, os, docx
from docx.enum.section import WD_ORIENT, WD_SECTION
from docx.shared import Inches, Mm
out = sys.argv[1]

def landscape(section):
    section.orientation = WD_ORIENT.LANDSCAPE
    section.page_width, section.page_height = Mm(297), Mm(210)

d = docx.Document()
landscape(d.sections[0])
for side in ("left_margin", "right_margin", "top_margin", "bottom_margin"):
    setattr(d.sections[0], side, Inches(1))
d.add_paragraph("First")
d.add_paragraph("Second")
d.save(os.path.join(out, "landscape.docx"))

d = docx.Document()
d.sections[0].header.paragraphs[0].text = "Head"
d.add_paragraph("Body")
d.save(os.path.join(out, "header.docx"))

for name, turn in (("break_same", False), ("break_landscape", True)):
    d = docx.Document()
    d.add_paragraph("Portrait")
    s = d.add_section(WD_SECTION.NEW_PAGE)
    d.add_paragraph("Last")
    if turn:
        landscape(s)
    d.save(os.path.join(out, name + ".docx"))
print("OK")
)py";

// argv[1] is a folder, the original's name and the saved file's, joined by "|": the saved file
// reads back with one section, whose page is the original's last one, and no header.
const char *const kComparePages = R"py(
import sys, os, docx
folder, original, saved = sys.argv[1].split("|")
a, b = (docx.Document(os.path.join(folder, n)) for n in (original, saved))
def page(s):
    return (s.orientation, s.page_width, s.page_height, s.left_margin, s.right_margin, s.top_margin,
            s.bottom_margin, s.header_distance, s.footer_distance, s.gutter, s.start_type)
assert len(b.sections) == 1, len(b.sections)
assert page(b.sections[-1]) == page(a.sections[-1]), (page(b.sections[-1]), page(a.sections[-1]))
assert b.sections[0].header.is_linked_to_previous, "a header the file no longer holds"
print("OK", page(b.sections[0]))
)py";

// Works on four files, generated anew for each test: a landscape page, a header, and two documents
// with a section break, one followed by the same page and one by a landscape page.
class DocxPageSetup : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_python = pythonWith(QStringLiteral("docx"));
        if (m_python.isEmpty())
            GTEST_SKIP() << "python3 with python-docx is not installed";
        ASSERT_TRUE(m_dir.isValid());
        runPython(m_python, QString::fromUtf8(kGenerate), m_dir.path());
    }

    DocxDoc read(const QString &name) { return parseDocx(fileBytes(m_dir.filePath(name))); }

    // Adds a line to the document as the editor saves it, then lets python-docx compare its page
    // with the original's.
    void saveEditedAndCompare(const QString &name)
    {
        const DocxDoc doc = read(name);
        const QString saved = QStringLiteral("saved_") + name;
        // The added line makes this a real edit: landscape.docx gets Added as its third paragraph
        // while its page must stay the same. blockOn() holds the test until the file is written,
        // as the next line reads it.
        blockOn(writeDocx(m_dir.filePath(saved), (docToEditorText(doc) + QStringLiteral("\nAdded")).split('\n'),
                          doc.pictures, docxKept(doc)));
        // Holds for sources with losses of their own too: a header or a section break is gone
        // after the save, so it is not named again.
        EXPECT_TRUE(read(saved).dropped.isEmpty()) << read(saved).dropped.join(", ").toStdString();
        // The script splits its one argument at the bars into exactly three values, so neither the
        // folder nor the file names may contain that character.
        runPython(m_python, QString::fromUtf8(kComparePages), m_dir.path() + '|' + name + '|' + saved);
    }

    QString m_python;
    QTemporaryDir m_dir;
};

TEST_F(DocxPageSetup, ALandscapePageAndItsMarginsSurviveAnEdit)
{
    const DocxDoc doc = read(QStringLiteral("landscape.docx"));
    EXPECT_EQ(docToEditorText(doc), QStringLiteral("First\nSecond"));
    EXPECT_TRUE(doc.dropped.isEmpty()) << "nothing to ask about: " << doc.dropped.join(", ").toStdString();
    // Orientation is an attribute of its own besides the swapped width and height, so it is looked
    // for by name.
    EXPECT_TRUE(doc.section.contains(QStringLiteral(R"(w:orient="landscape")"))) << doc.section.toStdString();
    saveEditedAndCompare(QStringLiteral("landscape.docx"));
}

TEST_F(DocxPageSetup, AHeaderIsStillAskedAboutButNotThePage)
{
    // The list is compared whole: the header is named, and page setup must not be, since the page
    // is kept. The comparison that follows also asserts that the saved file defines no header.
    EXPECT_EQ(read(QStringLiteral("header.docx")).dropped, QStringList{QStringLiteral("headers or footers")});
    saveEditedAndCompare(QStringLiteral("header.docx"));
}

TEST_F(DocxPageSetup, SectionBreaksAreAskedAbout)
{
    // python-docx gives a new section the page of the one before it, so only the break is lost.
    EXPECT_EQ(read(QStringLiteral("break_same.docx")).dropped, QStringList{QStringLiteral("section breaks")});
    // Here the second section was turned to landscape, so the first page differs from the last and
    // both losses are named, in this order.
    EXPECT_EQ(read(QStringLiteral("break_landscape.docx")).dropped,
              QStringList({QStringLiteral("section breaks"), QStringLiteral("page setup")}))
        << "the first section's portrait page is lost, the last one's landscape page kept";
    // One section is left after the save, so Portrait, Last and Added all stand on the landscape
    // page; the script therefore compares with the original's last section, not its first.
    saveEditedAndCompare(QStringLiteral("break_landscape.docx"));
}

} // namespace

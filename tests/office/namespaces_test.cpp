// Packages as other programs write them, with the office namespaces bound in other ways: lxml with
// a namespace as the default (its attributes then under generated prefixes, declared on each
// element) or under another prefix, ElementTree with ns0:, ns1: … or, with the namespace
// registered as its default, every name unprefixed. python-docx and openpyxl write the originals
// and read every form back. Each reader reads each form as it reads the original: by namespace.
#include "office/docx_document.h"
#include "office/pptx_deck.h"
#include "office/xlsx_workbook.h"
#include "office/zip_archive.h"
#include "office_fixtures.h"
#include "support/case_name.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vexo;
using namespace vexo::test;

namespace {

// Writes doc.docx, book.xlsx and slide.xml (and doc.json, the paragraphs python-docx reads), then
// each of them in every form as doc_<form>.docx, book_<form>.xlsx and slide_<form>.xml.
const char *const kGenerate = R"py(
import sys, os, zipfile, json, datetime
import xml.etree.ElementTree as ET
from lxml import etree
import docx, openpyxl
from docx.oxml.ns import qn
from docx.text.paragraph import Paragraph
out = sys.argv[1]

def rebuild(el, parent, nsmap=None):
    n = etree.Element(el.tag, nsmap=nsmap) if parent is None else etree.SubElement(parent, el.tag)
    for k, v in el.attrib.items():
        n.set(k, v)
    n.text, n.tail = el.text, el.tail
    for c in el:
        rebuild(c, n)
    return n

def forms(xml, ns, prefix):
    root = etree.fromstring(xml)
    out = {}
    for name, key in (("default", None), ("prefixed", prefix)):
        nsmap = {k: v for k, v in root.nsmap.items() if v != ns and k is not None}
        nsmap[key] = ns
        out[name] = etree.tostring(rebuild(root, None, nsmap), xml_declaration=True, encoding="UTF-8", standalone=True)
    out["ns0"] = ET.tostring(ET.fromstring(xml), encoding="UTF-8")
    ET.register_namespace("", ns)
    out["etree_default"] = ET.tostring(ET.fromstring(xml), encoding="UTF-8")
    del ET._namespace_map[ns]
    return out

def rewrite(src, dst, parts):
    with zipfile.ZipFile(src) as z, zipfile.ZipFile(dst, "w", zipfile.ZIP_DEFLATED) as w:
        for i in z.infolist():
            w.writestr(i.filename, parts.get(i.filename, z.read(i.filename)))

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
d = docx.Document()
d.add_heading("Title here", 1)
d.add_paragraph("Plain words")
d.add_paragraph("Item", style="List Bullet")
t = d.add_table(rows=1, cols=2)
t.cell(0, 0).text = "A1"
t.cell(0, 1).text = "B1"
d.add_heading("Sub", 2)
p = d.add_paragraph("Tab")
p.add_run().add_tab()
p.add_run("after")
src = os.path.join(out, "doc.docx")
d.save(src)
texts = [Paragraph(p, d).text for p in d.element.body.iter(qn("w:p"))]
json.dump(texts, open(os.path.join(out, "doc.json"), "w"))
with zipfile.ZipFile(src) as z:
    main = z.read("word/document.xml")
for form, xml in forms(main, W, "ns0").items():
    name = os.path.join(out, "doc_%s.docx" % form)
    rewrite(src, name, {"word/document.xml": xml})
    e = docx.Document(name)
    assert [Paragraph(p, e).text for p in e.element.body.iter(qn("w:p"))] == texts, form

SML = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
RELS = "http://schemas.openxmlformats.org/package/2006/relationships"
TYPES = "http://schemas.openxmlformats.org/package/2006/content-types"
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Data"
ws.append(["Name", "Amount", "When"])
ws.append(["Milk", 2.5, datetime.date(2024, 3, 15)])
ws.append(["Bread", 4, datetime.date(2024, 3, 16)])
ws["D2"] = "=B2*2"
ws["E3"] = True
wb.create_sheet("Other")["B2"] = "second"
src = os.path.join(out, "book.xlsx")
wb.save(src)
with zipfile.ZipFile(src) as z:
    xml = {n: z.read(n) for n in z.namelist() if n.startswith("xl/") or n.endswith(".rels") or n.startswith("[")}
variants = {}
for n, b in xml.items():
    ns = RELS if n.endswith(".rels") else TYPES if n == "[Content_Types].xml" else SML
    for form, x in forms(b, ns, "x" if ns == SML else "pk").items():
        variants.setdefault(form, {})[n] = x
for form, parts in variants.items():
    name = os.path.join(out, "book_%s.xlsx" % form)
    rewrite(src, name, parts)
    back = openpyxl.load_workbook(name)
    assert back["Data"]["A2"].value == "Milk" and back["Data"]["B2"].value == 2.5, form

A = "http://schemas.openxmlformats.org/drawingml/2006/main"
slide = ('<p:sld xmlns:a="%s" xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main">'
         '<p:cSld><p:spTree><p:sp><p:txBody><a:p><a:r><a:rPr lang="en-GB"/><a:t>Title</a:t></a:r></a:p>'
         '<a:p><a:r><a:t>Body &amp; more</a:t></a:r></a:p></p:txBody></p:sp></p:spTree></p:cSld></p:sld>' % A)
open(os.path.join(out, "slide.xml"), "wb").write(slide.encode())
for form, x in forms(slide.encode(), A, "dml").items():
    open(os.path.join(out, "slide_%s.xml" % form), "wb").write(x)
print("OK")
)py";

// The folder the script wrote, once per run; empty when python3 with python-docx, openpyxl and
// lxml is missing.
QString generated()
{
    // The static is initialised by the first call, so the script runs once for the whole test
    // program and later calls return the stored path, or the stored empty string.
    static const QString dir = [] {
        // The list goes into a single import statement, so an interpreter counts only if it has
        // all three modules.
        const QString python = pythonWith(QStringLiteral("docx, openpyxl, lxml"));
        if (python.isEmpty())
            return QString();
        // Static so that the folder lasts until the program ends. A local one would be deleted
        // when the lambda returns, leaving a path to nothing.
        static QTemporaryDir tmp;
        // A failing script is recorded as a failure of whichever test asked for the files first.
        // The assertions inside runPython leave only that function, so the lambda goes on and
        // looks for the result itself.
        runPython(python, QString::fromUtf8(kGenerate), tmp.path());
        // The script writes the slides after the documents and workbooks, so finding this one
        // means that the earlier parts, with their own assertions, went through. Without it the
        // path is empty and the tests are skipped.
        return QFile::exists(tmp.filePath(QStringLiteral("slide_ns0.xml"))) ? tmp.path() : QString();
    }();
    return dir;
}

// An empty folder would turn the name into a path relative to the working directory, so this is
// for tests that got past SetUp.
QByteArray generatedFile(const QString &name) { return fileBytes(QDir(generated()).filePath(name)); }

// One form of a generated file: "doc", "docx" and "ns0" name doc_ns0.docx; no form, doc.docx.
QByteArray formOf(const QString &base, const QString &extension, const QString &form)
{
    // The form must be one of the keys the script uses in its file names: default, prefixed, ns0
    // or etree_default. A misspelt one names a file that does not exist.
    return generatedFile(base + (form.isEmpty() ? QString() : QLatin1Char('_') + form) + QLatin1Char('.') + extension);
}

// What a reader made of a package, to compare the forms with the original.
QString documentContent(const QByteArray &package)
{
    const DocxDoc doc = parseDocx(package);
    // The text, the list of dropped things and the section go into one string, so a form that
    // loses something or changes the page setup differs from the original even when its text is
    // the same.
    return docToEditorText(doc) + QStringLiteral("\n[lost: ") + doc.dropped.join(QStringLiteral(", ")) +
           QStringLiteral("]\n") + doc.section;
}

QString workbookContent(const XlsxWorkbook &book)
{
    QString out;
    for (int s = 0; s < book.sheetCount(); ++s) {
        out += book.sheetNames()[s] + QLatin1Char(':');
        // The lambda appends to the outer string while forEachRow runs, so the order of rows and
        // values is part of what is compared.
        book.forEachRow(s, [&](int row, const QList<XlsxValue> &values) {
            out += QStringLiteral(" %1[").arg(row);
            // The kind is written before the text, so a number 5 and a text "5" come out different
            // although they display alike.
            for (const XlsxValue &v : values)
                out += QString::number(int(v.kind())) + QLatin1Char('=') + cellText(v) + QLatin1Char(';');
            out += QLatin1Char(']');
        });
        out += QLatin1Char('\n');
    }
    return out;
}

// The slide is the package's only part, with no presentation part or relationships, so the deck
// has to find it by its path.
QByteArray deck(const QByteArray &slide) { return writeZip({{QStringLiteral("ppt/slides/slide1.xml"), slide}}); }

struct FormCase {
    // Becomes part of the test's name, where gtest accepts only letters, digits and underscores.
    std::string name;
    // Empty for the file as the library wrote it.
    QString form;
};

class Namespaces : public ::testing::TestWithParam<FormCase> {
protected:
    void SetUp() override
    {
        // The first test to get here pays for running the script. A skip in SetUp also keeps the
        // test's body from running, so the bodies can take the files for granted.
        if (generated().isEmpty())
            GTEST_SKIP() << "python3 with python-docx, openpyxl and lxml is not installed";
    }
};

TEST_P(Namespaces, ADocumentReadsTheSameParagraphs)
{
    const QByteArray package = formOf(QStringLiteral("doc"), QStringLiteral("docx"), GetParam().form);
    QStringList want;
    // The expected texts come from python-docx, an independent reader. The script walks the whole
    // body, so the paragraphs inside table cells are in the list too.
    for (const QJsonValue &v : QJsonDocument::fromJson(generatedFile(QStringLiteral("doc.json"))).array())
        want.append(v.toString());
    EXPECT_EQ(docxParagraphTexts(package), want);
    const QString original = documentContent(generatedFile(QStringLiteral("doc.docx")));
    EXPECT_EQ(documentContent(package), original);
    // Comparing forms alone would pass if each of them read as nothing, so the original is checked
    // against known text: headings get number signs, table cells become lines of their own, and
    // the tab joins its neighbouring runs.
    EXPECT_TRUE(original.startsWith(QStringLiteral("# Title here\nPlain words\nItem\nA1\nB1\n## Sub\nTab\tafter")))
        << original.toStdString();
    // The forms were just found equal to the original, so the section comes out with the w prefix
    // even where the package used another one. The size is US Letter in twentieths of a point: 8.5
    // inches * 1440 = 12240.
    EXPECT_TRUE(original.contains(QStringLiteral(R"(<w:pgSz w:w="12240" w:h="15840"/>)"))) << original.toStdString();
}

TEST_P(Namespaces, AWorkbookReadsTheSameCellsAndSavesAnEdit)
{
    XlsxWorkbook book = XlsxWorkbook::decode(formOf(QStringLiteral("book"), QStringLiteral("xlsx"), GetParam().form));
    const QString original = workbookContent(XlsxWorkbook::decode(generatedFile(QStringLiteral("book.xlsx"))));
    EXPECT_EQ(workbookContent(book), original);
    // Sheet, row and column count from zero, so this is C2 of the first sheet. A date is stored as
    // a plain number, and only its style tells it apart, which makes this depend on the rewritten
    // styles part as well.
    EXPECT_EQ(book.cell(0, 1, 2), XlsxValue::dateTime(XlsxValue::Kind::Date, QStringLiteral("2024-03-15")))
        << "the date format is found in the styles";
    EXPECT_EQ(book.cell(1, 1, 1), XlsxValue::text(QStringLiteral("second")));
    // B3 exists and held 4, so this changes a cell in place. The next edit goes to A6, below the
    // last used row 3, and needs a row that the sheet does not have yet.
    book.setCell(0, 2, 1, XlsxValue::integer(5));
    book.setCell(0, 5, 0, XlsxValue::text(QStringLiteral("new row")));
    const QByteArray saved = book.encode();
    EXPECT_NO_THROW(book.checkSaved(saved));
    // Decoding the saved bytes afresh shows that the edits are in the package and not just in the
    // open workbook.
    const XlsxWorkbook back = XlsxWorkbook::decode(saved);
    EXPECT_EQ(back.cell(0, 2, 1), XlsxValue::integer(5));
    EXPECT_EQ(back.cell(0, 5, 0), XlsxValue::text(QStringLiteral("new row")));
}

TEST_P(Namespaces, ASlideReadsTheSameTextsAndSavesAnEdit)
{
    PptxDeck d = PptxDeck::decode(deck(formOf(QStringLiteral("slide"), QStringLiteral("xml"), GetParam().form)));
    // Fatal on failure, because the edit below needs a second text. The escaped ampersand has to
    // arrive as a plain one.
    ASSERT_EQ(d.texts(0), QStringList({"Title", "Body & more"}));
    d.setText(0, 1, QStringLiteral("edited"));
    const QByteArray saved = d.encode();
    EXPECT_NO_THROW(d.checkSaved(saved));
    // The first text is compared too, so an edit that landed in the wrong run or disturbed its
    // neighbour would show.
    EXPECT_EQ(PptxDeck::decode(saved).texts(0), QStringList({"Title", "edited"}));
}

// The first case compares the original with itself, but it also runs the edit and save steps on an
// unchanged package.
INSTANTIATE_TEST_SUITE_P(Forms, Namespaces,
                         ::testing::Values(FormCase{"AsWritten", QString()}, FormCase{"LxmlDefault", "default"},
                                           FormCase{"LxmlOtherPrefix", "prefixed"}, FormCase{"EtreeNs0", "ns0"},
                                           FormCase{"EtreeDefault", "etree_default"}),
                         vexo::test::caseName);

} // namespace

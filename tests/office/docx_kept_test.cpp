// What a document from another program holds beyond the editor's lines: kept through a save
// (hidden text, right-to-left paragraphs, the document defaults, rubies, an imported HTML chunk's
// text, headings known by their style's name), refused (an imported chunk this reader cannot show),
// or named in the question before the first save (any element the reader does not know). The files
// are made by python-docx and lxml as those programs write them, and the saves read back with them.
#include "core/async.h"
#include "office/docx_document.h"
#include "office/docx_loss.h"
#include "office/docx_writer.h"
#include "office/office_error.h"
#include "office_fixtures.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vexo;
using namespace vexo::test;

namespace {

const char *const kGenerate = R"py(
import sys, os, copy, docx
from docx.opc.constants import RELATIONSHIP_TYPE as RT
from docx.opc.packuri import PackURI
from docx.opc.part import Part
from docx.oxml import OxmlElement, parse_xml
from docx.oxml.ns import qn, nsdecls
out = sys.argv[1]

def chunk(d, name, content_type, data):
    part = Part(PackURI("/word/" + name), content_type, data, d.part.package)
    rid = d.part.relate_to(part, RT.A_F_CHUNK)
    alt = OxmlElement("w:altChunk")
    alt.set(qn("r:id"), rid)
    d.element.body.insert(len(d.element.body) - 1, alt)

d = docx.Document()
d.add_paragraph("Before")
chunk(d, "afchunk.htm", "text/html",
      b"<html><head><title>t</title><style>p{}</style></head><body><h1>Report</h1>"
      b"<p>Sales &amp; costs\n  rose.</p><ul><li>one</li></ul></body></html>")
d.save(os.path.join(out, "altchunk_html.docx"))

d = docx.Document()
d.add_paragraph("Before")
chunk(d, "afchunk.rtf", "application/rtf", rb"{\rtf1\ansi Only here.\par}")
d.save(os.path.join(out, "altchunk_rtf.docx"))

d = docx.Document()
p = d.add_paragraph("Answer: ")
r = p.add_run("42")
r.font.hidden = True
p.add_run(" is kept.")
d.save(os.path.join(out, "hidden.docx"))

d = docx.Document()
p = d.add_paragraph()
p._p.get_or_add_pPr().append(OxmlElement("w:bidi"))
r = p.add_run("\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd")
r._r.get_or_add_rPr().append(OxmlElement("w:rtl"))
p.add_run(" 2024")
d.add_paragraph("Left to right")
d.save(os.path.join(out, "hebrew.docx"))

d = docx.Document()
rpr = d.styles.element.find(qn("w:docDefaults")).find(qn("w:rPrDefault")).find(qn("w:rPr"))
for child in list(rpr):
    rpr.remove(child)
rpr.append(parse_xml('<w:rFonts %s w:ascii="Calibri" w:hAnsi="Calibri" w:eastAsia="Calibri" w:cs="Times New Roman"/>' % nsdecls("w")))
rpr.append(parse_xml('<w:sz %s w:val="22"/>' % nsdecls("w")))
rpr.append(parse_xml('<w:lang %s w:val="en-GB" w:eastAsia="en-US" w:bidi="ar-SA"/>' % nsdecls("w")))
d.add_paragraph("Set in Calibri")
d.save(os.path.join(out, "calibri.docx"))

d = docx.Document()
p = d.add_paragraph()
p._p.append(parse_xml(
    '<w:r %s><w:ruby><w:rubyPr><w:rubyAlign w:val="distributeSpace"/><w:hps w:val="10"/><w:hpsRaise w:val="18"/>'
    '<w:hpsBaseText w:val="21"/><w:lid w:val="ja-JP"/></w:rubyPr><w:rt><w:r><w:t>\u304b\u3093\u3058</w:t></w:r></w:rt>'
    '<w:rubyBase><w:r><w:t>\u6f22\u5b57</w:t></w:r></w:rubyBase></w:ruby></w:r>' % nsdecls("w")))
p.add_run("\u3092\u8aad\u3080")
d.save(os.path.join(out, "ruby.docx"))

# Japanese Word names its styles by number; their names stay Word's English ones.
d = docx.Document()
styles = d.styles.element
styles.append(parse_xml('<w:style %s w:type="paragraph" w:styleId="1"><w:name w:val="heading 1"/></w:style>' % nsdecls("w")))
styles.append(parse_xml('<w:style %s w:type="paragraph" w:styleId="2"><w:name w:val="heading 2"/></w:style>' % nsdecls("w")))
styles.append(parse_xml('<w:style %s w:type="paragraph" w:styleId="a5"><w:name w:val="\u7ae0\u898b\u51fa\u3057"/>'
                        '<w:pPr><w:outlineLvl w:val="2"/></w:pPr></w:style>' % nsdecls("w")))
for style, text in (("1", "\u7b2c\u4e00\u7ae0"), ("2", "\u6982\u8981"), ("a5", "\u8a73\u7d30")):
    p = d.add_paragraph(text)
    pstyle = OxmlElement("w:pStyle")
    pstyle.set(qn("w:val"), style)
    p._p.get_or_add_pPr().insert(0, pstyle)
d.add_paragraph("\u672c\u6587")
d.save(os.path.join(out, "japanese_headings.docx"))

d = docx.Document()
p = d.add_paragraph("Marked ")
p._p.append(parse_xml('<x:marker xmlns:x="urn:example:review" x:id="7"/>'))
p.add_run("here")
d.save(os.path.join(out, "unknown.docx"))
print("OK")
)py";

// GoogleTest builds a new fixture for each test, so every test gets its own folder with fresh
// files, and QTemporaryDir removes it with the fixture. A test may therefore aim a write at a
// source file without affecting another test.
class DocxKeptTest : public ::testing::Test {
protected:
    // A skip or a failed ASSERT here keeps the test body from running, so no test starts without
    // an interpreter and a folder.
    void SetUp() override
    {
        m_python = pythonWith(QStringLiteral("docx"));
        if (m_python.isEmpty())
            GTEST_SKIP() << "python3 with python-docx is not installed";
        ASSERT_TRUE(m_dir.isValid());
        runPython(m_python, QString::fromUtf8(kGenerate), m_dir.path());
    }

    QString path(const QString &name) const { return m_dir.filePath(name); }
    DocxDoc read(const QString &name) const { return parseDocx(fileBytes(path(name))); }

    // Saves the document as the editor does, with a line added at its end; answers the saved name.
    QString saveEdited(const QString &name)
    {
        const DocxDoc doc = read(name);
        // The prefix leaves the generated file as it was: hidden.docx is saved beside it as
        // saved_hidden.docx.
        const QString saved = QStringLiteral("saved_") + name;
        // Each element of the split becomes one paragraph, so the one-line calibri.docx is saved
        // with two. blockOn() waits for the asynchronous write, so the file can be read once this
        // returns, and it lets an OfficeError from the write through.
        blockOn(writeDocx(path(saved), (docToEditorText(doc) + QStringLiteral("\nAdded")).split('\n'), doc.pictures,
                          docxKept(doc)));
        return saved;
    }

    // Runs `check` with python-docx on the saved file (sys.argv[1]).
    void checkSaved(const QString &saved, const char *check)
    {
        // The check is pasted in at top level, so it must be unindented Python; it finds the open
        // document as d and the name helper as qn. A failing assert ends the script before it
        // prints OK.
        runPython(m_python,
                  QStringLiteral("import sys, docx\nfrom docx.oxml.ns import qn\nd = docx.Document(sys.argv[1])\n") +
                      QString::fromUtf8(check) + QStringLiteral("\nprint(\"OK\")"),
                  path(saved));
    }

    QString m_python;
    QTemporaryDir m_dir;
};

TEST_F(DocxKeptTest, AnImportedHtmlChunkShowsItsTextAndSavesItAsParagraphs)
{
    const DocxDoc doc = read(QStringLiteral("altchunk_html.docx"));
    // Traced from the chunk: h1 becomes a # line, li a - line, the escaped ampersand a plain one,
    // and the line break with its indent inside the p a single space. The title and the style
    // rules leave nothing in the text.
    EXPECT_EQ(docToEditorText(doc), QStringLiteral("Before\n# Report\nSales & costs rose.\n- one"));
    EXPECT_TRUE(doc.unreadable.isEmpty());
    EXPECT_TRUE(doc.dropped.contains(QStringLiteral("the formatting of imported text")))
        << doc.dropped.join(", ").toStdString();
    const QString saved = saveEdited(QStringLiteral("altchunk_html.docx"));
    // The chunk must be gone from the body once its text stands in paragraphs, or the content
    // would be there twice. The - of the editor line is saved as a bullet character in the
    // paragraph's text.
    checkSaved(saved, R"py(
texts = [p.text for p in d.paragraphs]
assert texts == ["Before", "Report", "Sales & costs rose.", "\u2022 one", "Added"], texts
assert not d.element.body.findall(qn("w:altChunk"))
assert d.paragraphs[1].style.name == "Heading 1", d.paragraphs[1].style.name)py");
}

TEST_F(DocxKeptTest, AChunkTheReaderCannotShowIsNeverSavedOver)
{
    const DocxDoc doc = read(QStringLiteral("altchunk_rtf.docx"));
    EXPECT_EQ(doc.unreadable, QStringList{QStringLiteral("word/afchunk.rtf")});
    // Taken before the attempt, which aims at the source file itself: a refused write must leave
    // its bytes as they were.
    const QByteArray before = fileBytes(path(QStringLiteral("altchunk_rtf.docx")));
    EXPECT_THROW(blockOn(writeDocx(path(QStringLiteral("altchunk_rtf.docx")), docToEditorText(doc).split('\n'), {},
                                   docxKept(doc))),
                 OfficeError);
    EXPECT_EQ(fileBytes(path(QStringLiteral("altchunk_rtf.docx"))), before);
}

TEST_F(DocxKeptTest, HiddenTextStaysHidden)
{
    const DocxDoc doc = read(QStringLiteral("hidden.docx"));
    // The two spaces are what remains around the missing 42: one ends the first run, the other
    // begins the third.
    EXPECT_EQ(docToEditorText(doc), QStringLiteral("Answer:  is kept.")) << "hidden text is not shown";
    const QString saved = saveEdited(QStringLiteral("hidden.docx"));
    // Runs are compared in order, so 42 must return between its neighbours, and it alone may carry
    // the hidden flag.
    checkSaved(saved, R"py(
runs = [(r.text, bool(r.font.hidden)) for r in d.paragraphs[0].runs]
assert runs == [("Answer: ", False), ("42", True), (" is kept.", False)], runs
assert d.paragraphs[1].text == "Added")py");
    // An edit of its paragraph keeps it hidden too.
    const QByteArray edited = buildDocx({QStringLiteral("Answer: now is kept.")}, {}, docxKept(doc));
    const DocxDoc back = parseDocx(edited);
    ASSERT_EQ(back.paragraphs.size(), 1);
    EXPECT_EQ(back.paragraphs[0].text, QStringLiteral("Answer: now is kept."));
    // Hidden runs are held in a list apart from the paragraph's text, so the new wording reads
    // back without 42 while the run survives as one entry.
    ASSERT_EQ(back.paragraphs[0].hidden.size(), 1);
    EXPECT_EQ(back.paragraphs[0].hidden[0].text, QStringLiteral("42"));
}

TEST_F(DocxKeptTest, ARightToLeftParagraphStaysRightToLeft)
{
    const DocxDoc doc = read(QStringLiteral("hebrew.docx"));
    ASSERT_EQ(doc.paragraphs.size(), 2);
    EXPECT_TRUE(doc.paragraphs[0].rightToLeft);
    EXPECT_FALSE(doc.paragraphs[1].rightToLeft);
    EXPECT_TRUE(doc.dropped.isEmpty()) << doc.dropped.join(", ").toStdString();
    const QString saved = saveEdited(QStringLiteral("hebrew.docx"));
    // Three flags for three paragraphs: the added line must not take over the direction of the
    // first. The runs must stay split, as a merged one would either spread w:rtl over 2024 or take
    // it from the Hebrew words.
    checkSaved(saved, R"py(
ps = d.paragraphs
bidi = [p._p.pPr is not None and p._p.pPr.find(qn("w:bidi")) is not None for p in ps]
assert bidi == [True, False, False], bidi
runs = [(r.text, r._r.rPr is not None and r._r.rPr.find(qn("w:rtl")) is not None) for r in ps[0].runs]
assert runs == [("\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd", True), (" 2024", False)], runs)py");
}

TEST_F(DocxKeptTest, TheDocumentDefaultsSurviveASave)
{
    const DocxDoc doc = read(QStringLiteral("calibri.docx"));
    EXPECT_TRUE(doc.defaults.contains(QStringLiteral(R"(w:ascii="Calibri")"))) << doc.defaults.toStdString();
    const QString saved = saveEdited(QStringLiteral("calibri.docx"));
    // Normal must name no font of its own, since a style's font overrides the defaults and Calibri
    // would then not show in its paragraphs. The size 22 is in half-points, so 11 points.
    checkSaved(saved, R"py(
rpr = d.styles.element.find(qn("w:docDefaults")).find(qn("w:rPrDefault")).find(qn("w:rPr"))
assert rpr.find(qn("w:rFonts")).get(qn("w:ascii")) == "Calibri"
assert rpr.find(qn("w:sz")).get(qn("w:val")) == "22"
assert rpr.find(qn("w:lang")).get(qn("w:val")) == "en-GB"
assert d.styles["Normal"].font.name is None, "the font comes from the defaults"
assert [p.text for p in d.paragraphs] == ["Set in Calibri", "Added"])py");
}

TEST_F(DocxKeptTest, ARubyKeepsItsBaseInTheTextAndItsReading)
{
    const DocxDoc doc = read(QStringLiteral("ruby.docx"));
    // Only the base, the first two characters, belongs to the text; the reading in w:rt must not
    // show in the line.
    EXPECT_EQ(docToEditorText(doc), QStringLiteral("\u6f22\u5b57\u3092\u8aad\u3080"));
    const QString saved = saveEdited(QStringLiteral("ruby.docx"));
    checkSaved(saved, R"py(
ruby = d.paragraphs[0]._p.find(".//" + qn("w:ruby"))
assert ruby is not None
rt = "".join(t.text for t in ruby.find(qn("w:rt")).iter(qn("w:t")))
base = "".join(t.text for t in ruby.find(qn("w:rubyBase")).iter(qn("w:t")))
assert (rt, base) == ("\u304b\u3093\u3058", "\u6f22\u5b57"), (rt, base))py");
    // python-docx has looked at the ruby's structure; this confirms that the reader still finds
    // the base once, in its place, after a save.
    EXPECT_EQ(docToEditorText(parseDocx(fileBytes(path(saved)))),
              QStringLiteral("\u6f22\u5b57\u3092\u8aad\u3080\nAdded"));
}

TEST_F(DocxKeptTest, HeadingsAreKnownByTheirStylesNameAndOutlineLevel)
{
    const DocxDoc doc = read(QStringLiteral("japanese_headings.docx"));
    // Styles 1 and 2 count as headings by their names, heading 1 and heading 2. The name of a5 is
    // not of that form, so its w:outlineLvl decides; that starts at zero, so 2 means level three
    // and gives ###.
    EXPECT_EQ(docToEditorText(doc),
              QStringLiteral("# \u7b2c\u4e00\u7ae0\n## \u6982\u8981\n### \u8a73\u7d30\n\u672c\u6587"));
    EXPECT_FALSE(doc.dropped.contains(QStringLiteral("styles"))) << doc.dropped.join(", ").toStdString();
}

TEST_F(DocxKeptTest, AnElementTheReaderDoesNotKnowIsNamedInTheQuestion)
{
    const DocxDoc doc = read(QStringLiteral("unknown.docx"));
    EXPECT_EQ(docToEditorText(doc), QStringLiteral("Marked here"));
    // The whole list is compared, so the unknown element must be the sole loss, named with the
    // prefix the file uses.
    EXPECT_EQ(doc.dropped, QStringList{QStringLiteral("unrecognised content (x:marker)")});
    EXPECT_TRUE(docxLossQuestion(doc.dropped).contains(QStringLiteral("x:marker")));
}

} // namespace

// Document text: reading each kind within its limits, the log of attempts, and composing a
// question within the budget.
#include "ai/doc_text.h"
#include "office/docx_writer.h"
#include "office/office_fixtures.h"
#include "office/xlsx_workbook.h"
#include "office/zip_archive.h"
#include "support/test_env.h"

#include <QDir>
#include <QRegularExpression>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace vexo;
using namespace vexo::test;

namespace {

// A PDF of one page per entry, each drawing its text (none for an empty entry) in Helvetica.
QByteArray pdfWithPages(const QStringList &pages)
{
    // Object numbers are fixed by append order: 1 is the catalog, 2 the page tree, 3 the font,
    // then a page and its content stream for each entry. Appending anything earlier would shift
    // the numbers written into the references below.
    QList<QByteArray> objects;
    const int n = int(pages.size());
    QByteArray kids;
    // Page i is object 4 + 2i and its stream is 5 + 2i, so two pages give the kids "4 0 R 6 0 R ".
    for (int i = 0; i < n; ++i)
        kids += QByteArray::number(4 + 2 * i) + " 0 R ";
    objects.append("<< /Type /Catalog /Pages 2 0 R >>");
    objects.append("<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(n) + " >>");
    objects.append("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    for (int i = 0; i < n; ++i) {
        // The text goes into a PDF string literal unescaped, so entries must not hold unbalanced
        // parentheses or a backslash, and must fit Latin-1.
        const QByteArray stream =
            pages[i].isEmpty() ? QByteArray() : "BT /F1 18 Tf 20 100 Td (" + pages[i].toLatin1() + ") Tj ET";
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Contents " +
                       QByteArray::number(5 + 2 * i) + " 0 R /Resources << /Font << /F1 3 0 R >> >> >>");
        // Length counts the stream's bytes alone; the line break before endstream is not part of
        // it.
        objects.append("<< /Length " + QByteArray::number(stream.size()) + " >>\nstream\n" + stream + "\nendstream");
    }
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        // The offset is taken before the object is appended, because the cross-reference table
        // must point at the first byte of "N 0 obj".
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // The count is one more than the objects because entry 0, the head of the free list, has a row
    // too.
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    // Each row must be exactly 20 bytes: ten padded digits, then " 00000 n " and the newline.
    // Readers find a row by multiplying, so dropping the space before the newline would break the
    // table.
    for (qsizetype off : offsets)
        pdf += QByteArray::number(off).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// Writes each document into the test's temporary folder, extracts it synchronously through
// blockOn, and reads the attempt log back from the data folder.
class DocTextTest : public StoreTest {
protected:
    void TearDown() override
    {
        // The time limit is static state shared by the whole process, so a test that shortened it
        // would otherwise pass the short limit on to the next one.
        DocText::setTimeLimitForTests(std::nullopt);
        StoreTest::TearDown();
    }
    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = QDir(m_tmp->path()).filePath(name);
        writeFile(path, bytes);
        return path;
    }
    DocExtract extract(const QString &path) { return blockOn(DocText::extract(path)); }
    // A file of `size` bytes that takes no room on disk.
    QString sparse(const QString &name, qint64 size)
    {
        // Growing the file with resize writes no content, which lets a test pass a size check with
        // hundreds of megabytes at hardly any cost.
        const QString path = QDir(m_tmp->path()).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.resize(size));
        return path;
    }
    QStringList logLines()
    {
        // Empty parts are skipped so that the newline ending the log adds no item, and the list's
        // size equals the number of attempts logged.
        return QString::fromUtf8(fileBytes(QDir(AppDb::dataDir()).filePath("attach_log.txt")))
            .split('\n', Qt::SkipEmptyParts);
    }
};

TEST_F(DocTextTest, TextFilesAreCutAfterTwentyThousandCharacters)
{
    // Exactly at the limit nothing is lost and the cut flag stays off; the next file, one
    // character longer, loses that character and sets it.
    const DocExtract exact = extract(file("exact.txt", QByteArray(20000, 'a')));
    EXPECT_TRUE(exact.ok());
    EXPECT_FALSE(exact.cut);
    EXPECT_EQ(exact.text.size(), 20000);
    const DocExtract longer = extract(file("longer.md", QByteArray(20001, 'b')));
    EXPECT_TRUE(longer.cut);
    EXPECT_EQ(longer.text, QString(20000, 'b'));
    EXPECT_EQ(longer.name, "longer.md");

    // A cut never splits a character made of two UTF-16 units.
    const DocExtract emoji = extract(file("emoji.txt", QByteArray(19999, 'c') + "😀tail"));
    // The emoji takes units 19999 and 20000, so a cut at 20000 would keep half of it. The text
    // ends one unit short instead, at 19999.
    EXPECT_TRUE(emoji.cut);
    EXPECT_EQ(emoji.text, QString(19999, 'c'));

    const QStringList lines = logLines();
    // Three extractions ran above, so three lines are expected in call order, and lines[1] belongs
    // to longer.md.
    ASSERT_EQ(lines.size(), 3);
    // A line is a timestamp with milliseconds, the elapsed time, the file name and the outcome,
    // separated by two spaces. The name is matched as \S+, so this pattern suits names without
    // blanks.
    static const QRegularExpression line(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}  \d+ms  (\S+)  (.+)$)");
    const auto m = line.match(lines[1]);
    ASSERT_TRUE(m.hasMatch()) << lines[1].toStdString();
    EXPECT_EQ(m.captured(1), "longer.md");
    EXPECT_EQ(m.captured(2), "ok (cut)");
    EXPECT_TRUE(lines[0].endsWith("  exact.txt  ok"));
}

TEST_F(DocTextTest, PlainTextKinds)
{
    // A lone 0xE9 before ';' is not valid UTF-8, so the expected text shows the bytes being read
    // as Latin-1 instead. The final line break is trimmed.
    EXPECT_EQ(extract(file("latin.csv", "caf\xe9;na\xefve\r\n")).text, QString::fromUtf8("café;naïve"));
    // The three leading bytes are a UTF-8 byte order mark, which must not reach the text.
    EXPECT_EQ(extract(file("bom.json", "\xEF\xBB\xBF{\"a\": 1}")).text, "{\"a\": 1}");
    // Blanks at line ends go, CRLF becomes a plain newline, and the run of five newlines shrinks
    // to two, leaving one empty line.
    EXPECT_EQ(extract(file("tidy.txt", "  one  \t\r\ntwo\n\n\n\n\nthree \n")).text, "one\ntwo\n\nthree");
}

TEST_F(DocTextTest, NotesForWhatCannotBeRead)
{
    // Failures come back as a note rather than an exception. The list also sets apart a missing
    // file, a type refused by its extension, a readable file with nothing in it, and content that
    // does not match its extension. README has no extension, hence "(.)".
    const QList<std::pair<QString, QString>> cases = {
        {QDir(m_tmp->path()).filePath("gone.txt"), "file not found"},
        {file("tool.exe", "MZ"), "unsupported file type (.exe)"},
        {file("README", "text"), "unsupported file type (.)"},
        {file("blank.txt", " \n\t\n"), "no readable text found"},
        {file("empty.docx", buildDocx({""}, {})), "no readable text found"},
        {file("fake.docx", "not a zip"), "could not read it: the file is not a ZIP archive"},
        {file("big.xlsx", withDeclaredSize(writeZip({entry("xl/workbook.xml", "<w/>")}), 600u << 20)),
         "could not read it: the document is too large to open"},
        {file("scan.pdf", pdfWithPages({"", ""})),
         "no text in this PDF — it may be a scan of a page rather than a text document"},
        {file("junk.pdf", "%PDF-1.4 junk"), "could not read it: the file is not a readable PDF"},
        {sparse("huge.log", 513 << 20), "could not read it: the document is too large to open"},
    };
    for (const auto &[path, note] : cases) {
        const DocExtract e = extract(path);
        EXPECT_FALSE(e.ok()) << path.toStdString();
        EXPECT_TRUE(e.text.isEmpty());
        // A missing note is shown as "(none)", so a case that unexpectedly succeeds fails with a
        // readable difference.
        EXPECT_EQ(e.note.value_or("(none)"), note) << path.toStdString();
    }
    const QStringList lines = logLines();
    // Refused files are logged as well, one line for each case, including the path that does not
    // exist.
    ASSERT_EQ(lines.size(), cases.size());
    EXPECT_TRUE(lines[0].endsWith("  gone.txt  file not found"));
}

TEST_F(DocTextTest, OfficeDocumentsAndPdfs)
{
    // The heading mark is gone from the result, the list item gets a bullet, and the empty
    // paragraph survives as an empty line.
    EXPECT_EQ(extract(file("letter.docx", buildDocx({"# Dear", "- one", "", "two & three"}, {}))).text,
              "Dear\n• one\n\ntwo & three");

    // The entries are stored out of order on purpose. Sorting names as text would put slide10
    // before slide2; the expected order is numeric, and the labels count positions, so slide10.xml
    // becomes "slide 3".
    const QList<ZipEntry> slides = {entry("ppt/slides/slide10.xml", slideXml({"last"})),
                                    entry("ppt/slides/slide2.xml", slideXml({"Mid", "dle"})),
                                    entry("ppt/slides/slide1.xml", slideXml({"first"}))};
    EXPECT_EQ(extract(file("deck.pptx", writeZip(slides))).text,
              "--- slide 1 ---\nfirst\n--- slide 2 ---\nMid\ndle\n--- slide 3 ---\nlast");

    // The arguments are sheet, row and column. The gap in the Milk row keeps its place between
    // separators, while the blank cell ending that row is dropped. Row 3 holds just a blank and
    // disappears; row 4 starts with an empty cell and shows its formula, not a result.
    XlsxWorkbook wb = XlsxWorkbook::create();
    wb.setCell(0, 0, 0, XlsxValue::text("Item"));
    wb.setCell(0, 0, 1, XlsxValue::text("Price"));
    wb.setCell(0, 1, 0, XlsxValue::text("Milk"));
    wb.setCell(0, 1, 2, XlsxValue::decimal(2.5));
    wb.setCell(0, 1, 3, XlsxValue::text("  "));
    wb.setCell(0, 2, 0, XlsxValue::text("only"));
    wb.setCell(0, 3, 1, XlsxValue::text(" "));
    wb.setCell(0, 4, 1, XlsxValue::formula("SUM(C2)"));
    EXPECT_EQ(extract(file("sheet.xlsx", wb.encode())).text,
              "--- sheet: Sheet1 ---\nItem | Price\nMilk |  | 2.5\nonly\n | =SUM(C2)");

    // The empty second page is left out, but page 3 keeps its own number, unlike the slides above.
    const DocExtract pdf = extract(file("paper.pdf", pdfWithPages({"Hello PDF", "", "Page three"})));
    EXPECT_EQ(pdf.note.value_or(""), "");
    EXPECT_EQ(pdf.text, "--- page 1 ---\nHello PDF\n--- page 3 ---\nPage three");
}

TEST_F(DocTextTest, AReadThatOutlastsTheLimitGivesUp)
{
    // Opening a FIFO for reading blocks until some process opens it for writing, which gives a
    // read that stalls for as long as the test wants.
    const QString fifo = QDir(m_tmp->path()).filePath("stuck.txt");
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    DocText::setTimeLimitForTests(std::chrono::milliseconds(200));
    const DocExtract e = extract(fifo);
    // The note's wording is fixed, so it says 45s although the limit in force here is 200 ms.
    EXPECT_EQ(e.note.value_or(""), "gave up after 45s");
    EXPECT_TRUE(e.text.isEmpty());
    EXPECT_FALSE(e.cut);
    ASSERT_EQ(logLines().size(), 1);
    EXPECT_TRUE(logLines()[0].endsWith("  stuck.txt  TIMED OUT"));

    // Let the stalled read finish: its late result is dropped and logs nothing. Opening without
    // blocking fails unless the reader is waiting, so a broken read cannot hang the test here.
    int fd = -1;
    // Up to 50 tries, 20 ms apart, give the reader about a second to reach its open call.
    for (int i = 0; i < 50 && fd < 0; ++i) {
        fd = ::open(fifo.toLocal8Bit().constData(), O_WRONLY | O_NONBLOCK);
        if (fd < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_GE(fd, 0) << "the read never started";
    // These four bytes and the close that follows give the reader its data and then end of file,
    // so its thread can finish.
    ASSERT_EQ(::write(fd, "late", 4), 4);
    ::close(fd);
    // The pause lets the reader finish, and processing events delivers whatever it queued for this
    // thread. Without both, the log check could pass before the late result arrived.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    QCoreApplication::processEvents();
    EXPECT_EQ(logLines().size(), 1);
}

// Builds an extraction result by hand with no note set. The path names no file these tests create,
// since composing needs just the name, text, note and cut flag.
DocExtract made(const QString &name, const QString &text, bool cut = false)
{
    DocExtract e;
    e.name = name;
    e.path = "/x/" + name;
    e.text = text;
    e.cut = cut;
    return e;
}

TEST(DocTextCompose, AppendsWithinTheBudget)
{
    // Three texts of 20000 use up a budget of 60000 exactly, so they go in whole and d.txt is
    // named as left out. The headers and footers do not count, or c.txt would have been cut. The
    // question is trimmed.
    const QString full(20000, 'x');
    const QString composed = DocText::compose(
        "  Question? ", {made("a.txt", full), made("b.txt", full), made("c.txt", full), made("d.txt", "short")});
    const QString block = "--- attached document: %1 ---\n" + full + "\n--- end of %1 ---";
    EXPECT_EQ(composed.toStdString(),
              ("Question?\n\n" + block.arg("a.txt") + "\n\n\n" + block.arg("b.txt") + "\n\n\n" + block.arg("c.txt") +
               "\n\n\n[d.txt was left out — the attachments together exceeded what can be sent in one message.]")
                  .toStdString());
}

TEST(DocTextCompose, MarksCutTexts)
{
    // A document with a note and one with blank text are both skipped silently; neither gets a
    // block or a left-out line.
    DocExtract noted = made("bad.pdf", "");
    noted.note = "file not found";
    const QString composed = DocText::compose("Q", {made("big.txt", QString(50000, 'y'), true), noted,
                                                    made("second.txt", QString(15000, 'z')), made("blank.txt", "  ")});
    // The same sentence marks both kinds of cut: big.txt arrives already flagged, while second.txt
    // is shortened here, because 60000 less 50000 leaves room for 10000 of its 15000 characters.
    const QString cutSentence =
        "[… %1 continues beyond this point and was cut. Say so if the answer depends on the rest.]";
    EXPECT_EQ(composed.toStdString(),
              ("Q\n\n--- attached document: big.txt ---\n" + QString(50000, 'y') + "\n" + cutSentence.arg("big.txt") +
               "\n--- end of big.txt ---\n\n\n--- attached document: second.txt ---\n" + QString(10000, 'z') + "\n" +
               cutSentence.arg("second.txt") + "\n--- end of second.txt ---")
                  .toStdString());
}

TEST(DocTextCompose, NothingUsableLeavesTheMessageAsItIs)
{
    // With no usable attachment the message comes back untouched, outer blanks included, whereas a
    // message with attachments is trimmed.
    DocExtract noted = made("n.txt", "");
    noted.note = "no readable text found";
    EXPECT_EQ(DocText::compose("  as typed  ", {noted, made("blank.txt", " \n ")}), "  as typed  ");
    EXPECT_EQ(DocText::compose("  as typed  ", {}), "  as typed  ");
}

TEST(DocTextCompose, TheBudgetNeverSplitsACharacter)
{
    // One unit of the budget is left and the emoji needs two, so b.txt gets an empty body followed
    // by the cut sentence.
    const QString first(59999, 'a');
    const QString composed = DocText::compose("Q", {made("a.txt", first), made("b.txt", "😀b")});
    EXPECT_TRUE(composed.contains("--- attached document: b.txt ---\n\n[… b.txt continues"))
        << "nothing of the pair is sent";
    // 0xD83D is the first half of the emoji's surrogate pair; finding it would mean that the pair
    // had been split.
    EXPECT_FALSE(composed.contains(QChar(0xD83D)));
}

TEST(DocTextCompose, Extensions)
{
    // The order is pinned as well as the count, so adding a file type means updating this test.
    EXPECT_EQ(DocText::extensions().mid(0, 5), QStringList({"pdf", "docx", "pptx", "xlsx", "txt"}));
    EXPECT_EQ(DocText::extensions().size(), 20);
    EXPECT_EQ(DocText::extensions().last(), "sql");
}

} // namespace

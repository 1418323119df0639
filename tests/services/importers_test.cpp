/*
 * Checks that CSV text, folders of Markdown files and picked photos become to-dos, notes and
 * stored images, and that bad input leaves nothing behind. Most tests run an importer, wait for it
 * with blockOn or errorOf, and only then read the tables back with the fixture's own SQL. CSV has
 * a strict path, which refuses a quote that never closes, and a lenient one, parseCsv, which still
 * returns rows for it. Input files are written below the test's temporary folder.
 */
#include "core/records/todos.h"
#include "core/testing/fail_next_write.h"
#include "services/importers.h"
#include "support/case_name.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace vexo;
using namespace vexo::test;

namespace {

// ASSERT leaves only this function, not the test that called it: a file that cannot be opened is
// recorded as a failure, but the test runs on without it.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

class ImportersTest : public StoreTest {
protected:
    // Sorted by id so that the tests can compare the result with the order of the lines in the
    // file.
    QList<Todo> allTodos()
    {
        return sql([](Sql &s) {
            QList<Todo> out;
            for (const Row &r : s.query(QStringLiteral("SELECT * FROM todos ORDER BY id")))
                out << Todo::fromRow(r);
            return out;
        });
    }
    // Sorted by text, so expected lists follow that order and not the order of import: "#" comes
    // before capitals, and capitals before small letters.
    QStringList noteTexts()
    {
        return sql([](Sql &s) {
            QStringList out;
            for (const Row &r : s.query(QStringLiteral("SELECT text FROM notes ORDER BY text")))
                out << r.text(u"text");
            return out;
        });
    }
};

TEST(CsvTest, QuotedCellsKeepQuotesCommasAndLineBreaks)
{
    // A doubled quote inside a quoted cell is one quote, and a comma or line break there is plain
    // text. The empty line makes no row. Blanks around an unquoted cell are trimmed, so "plain ,
    // short" gives "plain" and "short".
    const QList<CsvRow> rows = Importers::parseCsv(
        QStringLiteral("Title,Body\r\n\"Say \"\"hi\"\"\",\"one, two\nthree\"\r\n\r\nplain , short\n"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].cell(QStringLiteral("Title")), QStringLiteral("Say \"hi\""));
    EXPECT_EQ(rows[0].cell(QStringLiteral("Body")), QStringLiteral("one, two\nthree"));
    EXPECT_EQ(rows[1].cell(QStringLiteral("Title")), QStringLiteral("plain"));
    EXPECT_EQ(rows[1].cell(QStringLiteral("Body")), QStringLiteral("short"));
    // The comma at the end opens a fourth, empty cell. Dropping it would leave rows shorter than
    // their header.
    EXPECT_EQ(Importers::splitCsvLine(QStringLiteral("a,,\"b,c\",")),
              (QStringList{QStringLiteral("a"), QString(), QStringLiteral("b,c"), QString()}));
    EXPECT_TRUE(Importers::parseCsv(QString()).isEmpty());
}

TEST(CsvTest, ColumnsAreFoundByExactNameFirstThenByContainment)
{
    struct Case {
        QString header;
        QStringList candidates;
        std::optional<QString> picked;
    };
    // Candidates are tried in the order given, without regard to case. With "Task Name,Name" the
    // exact "Name" wins although "Task Name" stands first and contains it. Where no column is
    // exact, "name" is found inside "Task Name"; where "done" is found nowhere, "status" gets its
    // turn.
    const QList<Case> cases = {
        {QStringLiteral("Task Name,Status,Due Date"),
         {QStringLiteral("name"), QStringLiteral("task")},
         QStringLiteral("Task Name")},
        {QStringLiteral("Task Name,Name"), {QStringLiteral("name"), QStringLiteral("task")}, QStringLiteral("Name")},
        {QStringLiteral("Task Name,Status,Due Date"),
         {QStringLiteral("due"), QStringLiteral("date")},
         QStringLiteral("Due Date")},
        {QStringLiteral("Task Name,Status"),
         {QStringLiteral("done"), QStringLiteral("status")},
         QStringLiteral("Status")},
        {QStringLiteral("A,B"), {QStringLiteral("title")}, std::nullopt},
    };
    for (const Case &c : cases) {
        // One line of data is needed because the header alone makes no rows. Its three cells may
        // outnumber the columns, as under "A,B", and the row is still read.
        const QList<CsvRow> rows = Importers::parseCsv(c.header + QStringLiteral("\nx,y,z"));
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(Importers::_pick(rows.first(), c.candidates), c.picked) << c.header.toStdString();
    }
}

TEST_F(ImportersTest, TodosFromCsvReadDoneAndDueCells)
{
    fixClock(QDateTime(QDate(2026, 3, 1), QTime(12, 0)));
    const QString csv = QStringLiteral("Task Name,Status,Due Date\n"
                                       "Pay rent,Completed,2026-03-05\n"
                                       "Call Bob,In progress,2026-03-05 14:30\n"
                                       ",Completed,\n"
                                       "Old style,,03/05/2026\n");
    // Four lines of data but three to-dos: the one without a title is skipped, even though its
    // status is filled in.
    EXPECT_EQ(blockOn(Importers::todosFromCsv(csv)), 3);
    const QList<Todo> todos = allTodos();
    ASSERT_EQ(todos.size(), 3);
    EXPECT_EQ(todos[0].title, QStringLiteral("Pay rent"));
    EXPECT_TRUE(todos[0].completedAt.has_value());
    // A date without a time is stored as midnight that day.
    EXPECT_EQ(todos[0].dueAt, QDateTime(QDate(2026, 3, 5), QTime(0, 0)));
    EXPECT_FALSE(todos[1].completedAt.has_value());
    EXPECT_EQ(todos[1].dueAt, QDateTime(QDate(2026, 3, 5), QTime(14, 30)));
    EXPECT_EQ(todos[1].boardCol, QStringLiteral("backlog"));
    // 03/05/2026 could mean March or May, and it is not read as a date. The to-do itself is kept,
    // without a due date.
    EXPECT_FALSE(todos[2].dueAt.has_value());
    EXPECT_EQ(blockOn(Importers::todosFromCsv(QStringLiteral("Title,Status\n"))), 0);
    // No column that could hold a title means nothing to import, reported as zero and not as an
    // error.
    EXPECT_EQ(blockOn(Importers::todosFromCsv(QStringLiteral("Foo,Bar\na,b\n"))), 0);
}

// Quotes as RFC 4180 reads them, on files shaped the way people and spreadsheets write them; the
// expected cells are what Python's csv reader gives for the same bytes.
struct CsvFileCase {
    const char *name;
    // Bytes and not text, so that the byte-order mark and the decoding are part of what is tested.
    QByteArray bytes;
    QList<QStringList> cells; // Task, Notes and Due of each to-do, in file order
};

class CsvFileTest : public ImportersTest, public ::testing::WithParamInterface<CsvFileCase> {};

TEST_P(CsvFileTest, EveryLineIsOneToDoWithItsQuotesAsWritten)
{
    const CsvFileCase c = GetParam();
    // Decoding comes first and can fail; an empty optional means the bytes were refused.
    const std::optional<QString> text = Importers::decodeUtf8(c.bytes);
    ASSERT_TRUE(text.has_value());
    const QList<CsvRow> rows = Importers::readCsv(*text);
    ASSERT_EQ(rows.size(), c.cells.size());
    // The row count was asserted above, so c.cells[i] exists. value(h) gives an empty string past
    // the end of the expected row, so an extra column passes only if it is blank.
    for (qsizetype i = 0; i < rows.size(); ++i)
        for (qsizetype h = 0; h < rows[i].headers.size(); ++h)
            EXPECT_EQ(rows[i].cell(rows[i].headers[h]), c.cells[i].value(h)) << i << " " << h;
    // The same text now goes through the whole import. The first column is the title, so reading
    // the titles back shows that no two lines were merged and that their order held.
    EXPECT_EQ(blockOn(Importers::todosFromCsv(*text)), c.cells.size());
    QStringList titles;
    for (const Todo &t : allTodos())
        titles << t.title;
    QStringList expected;
    for (const QStringList &row : c.cells)
        expected << row.first();
    EXPECT_EQ(titles, expected);
}

// Shared by the two spreadsheet exports, whose bytes differ but whose cells must not. QString()
// stands for a blank cell, since Qt treats null and empty strings as equal in a comparison.
const QList<QStringList> kWritten = {
    {QStringLiteral("Shelf 12\" wide"), QStringLiteral("oak, 80 cm"), QStringLiteral("2026-03-05")},
    {QStringLiteral("Hang frames"), QStringLiteral("two nails\n5\" apart"), QString()},
    {QStringLiteral("Call \"Sam\""), QString(), QString()},
    {QStringLiteral("Frame 8\" tall"), QString(), QStringLiteral("2026-03-06")},
};

// A quote opens a quoted cell only as the cell's very first character. So 5" and x"y""z stay as
// written, and in the cell that begins with a blank the quotes around "spaced" are kept while the
// blank is trimmed. Text after a closing quote is joined on: "Boxed"set becomes Boxedset. A cell
// of just two quotes is empty.
INSTANTIATE_TEST_SUITE_P(
    Csv, CsvFileTest,
    ::testing::Values(
        // Typed by hand: two inch marks three lines apart once folded the lines between them into
        // one to-do.
        CsvFileCase{"inch_marks_by_hand",
                    "Title,Status\nShelf 12\" wide,open\nPaint the hall,open\nFix the door,open\nFrame 8\" tall,"
                    "open\nBuy nails,open\n",
                    {{QStringLiteral("Shelf 12\" wide"), QStringLiteral("open")},
                     {QStringLiteral("Paint the hall"), QStringLiteral("open")},
                     {QStringLiteral("Fix the door"), QStringLiteral("open")},
                     {QStringLiteral("Frame 8\" tall"), QStringLiteral("open")},
                     {QStringLiteral("Buy nails"), QStringLiteral("open")}}},
        CsvFileCase{"a_quote_inside_or_after_a_cell_is_a_character",
                    "Title,Notes\nTV,5\" screen\n\"Boxed\"set, \"spaced\"\nx\"y\"\"z,\"\"\n",
                    {{QStringLiteral("TV"), QStringLiteral("5\" screen")},
                     {QStringLiteral("Boxedset"), QStringLiteral("\"spaced\"")},
                     {QStringLiteral("x\"y\"\"z"), QString()}}},
        // Excel's "CSV UTF-8": a byte-order mark, CRLF between rows, a line feed inside a cell,
        // quotes only where a cell needs them.
        CsvFileCase{"excel_csv_utf8",
                    "\xEF\xBB\xBFTask,Notes,Due\r\n\"Shelf 12\"\" wide\",\"oak, 80 cm\",2026-03-05\r\nHang frames,"
                    "\"two nails\n5\"\" apart\",\r\n\"Call \"\"Sam\"\"\",,\r\n\"Frame 8\"\" tall\",,2026-03-06\r\n",
                    kWritten},
        // LibreOffice Calc's default export on Linux: the same quoting, line feeds, no mark.
        CsvFileCase{"libreoffice_calc",
                    "Task,Notes,Due\n\"Shelf 12\"\" wide\",\"oak, 80 cm\",2026-03-05\nHang frames,\"two nails\n5\"\" "
                    "apart\",\n\"Call \"\"Sam\"\"\",,\n\"Frame 8\"\" tall\",,2026-03-06\n",
                    kWritten}),
    vexo::test::caseName);

TEST_F(ImportersTest, NotesFromCsvJoinTitleAndBody)
{
    const QString csv = QStringLiteral("Name,Content\nShopping,\"milk, eggs\"\n,only body\nonly title,\n,\n");
    // Title and body are joined with a line break. With one of them missing the other stands
    // alone, with no empty line left over. The last line has neither and is skipped, which leaves
    // three.
    EXPECT_EQ(blockOn(Importers::notesFromCsv(csv)), 3);
    EXPECT_EQ(noteTexts(), (QStringList{QStringLiteral("Shopping\nmilk, eggs"), QStringLiteral("only body"),
                                        QStringLiteral("only title")}));
    EXPECT_EQ(blockOn(Importers::notesFromCsv(QStringLiteral("Name,Content\n"))), 0);
    EXPECT_EQ(blockOn(Importers::notesFromCsv(QStringLiteral("A,B\nx,y\n"))), 0);
}

// An import is one transaction: a write that fails part-way leaves nothing of the file behind.
TEST_F(ImportersTest, AnImportThatFailsPartWayStoresNothing)
{
    failNextWriteWhenIdle(QStringLiteral("disk full"), 0, 1);
    EXPECT_EQ(errorOf(Importers::notesFromCsv(QStringLiteral("Name\na\nb\nc\n"))), QStringLiteral("disk full"));
    // The failure is set up again so that the second import meets one of its own.
    failNextWriteWhenIdle(QStringLiteral("disk full"), 0, 1);
    EXPECT_EQ(errorOf(Importers::todosFromCsv(QStringLiteral("Task\na\nb\nc\n"))), QStringLiteral("disk full"));
    faults::clearWriteFailure();
    // Each file had three good rows, so a single row found here would mean that the import was not
    // undone as a whole.
    EXPECT_TRUE(noteTexts().isEmpty());
    EXPECT_TRUE(allTodos().isEmpty());
}

TEST_F(ImportersTest, MarkdownFolderMakesOneNotePerFile)
{
    // The picked folder itself sits inside a dot-folder: that does not count against it.
    const QString root = QDir(m_tmp->path()).filePath(QStringLiteral(".vaults/notes"));
    // The first line already equals the file name apart from case, so the name is not added above
    // it.
    writeFile(root + QStringLiteral("/Groceries.md"), "groceries\nMilk\n");
    // Files in subfolders count, and so does an extension in capitals. The first line differs from
    // the file name, so "Errands" is put on top.
    writeFile(root + QStringLiteral("/sub/Errands.MD"), "  Milk\nBread\n");
    // A text that opens with a Markdown heading has its title already and gets no file name.
    writeFile(root + QStringLiteral("/Heading.markdown"), "# Big title\ntext");
    writeFile(root + QStringLiteral("/blank.txt"), " \n\t\n");
    writeFile(root + QStringLiteral("/.hidden.md"), "secret");
    writeFile(root + QStringLiteral("/.obsidian/config.md"), "tool");
    writeFile(root + QStringLiteral("/picture.png"), "png");
    const Importers::FolderImport made = blockOn(Importers::notesFromMarkdownFolder(root));
    EXPECT_EQ(made.made, 3);
    // The blank, hidden and PNG files are passed over without being counted as badly encoded.
    EXPECT_EQ(made.notUtf8, 0);
    EXPECT_EQ(noteTexts(), (QStringList{QStringLiteral("# Big title\ntext"), QStringLiteral("Errands\nMilk\nBread"),
                                        QStringLiteral("groceries\nMilk")}));
    EXPECT_EQ(blockOn(Importers::notesFromMarkdownFolder(root + QStringLiteral("/missing"))).made, 0);
}

// Files as other programs write them: UTF-8 with and without a byte-order mark import; Windows
// "ANSI" (Latin-1), "Unicode" (UTF-16 with its mark) and broken UTF-8 are skipped and counted,
// never turned into notes full of replacement marks.
TEST_F(ImportersTest, MarkdownFilesThatAreNotStrictUtf8AreSkippedAndCounted)
{
    const QString root = QDir(m_tmp->path()).filePath(QStringLiteral("vault"));
    writeFile(root + QStringLiteral("/Caf\u00e9.md"), "# Caf\xc3\xa9\nna\xc3\xafve");
    writeFile(root + QStringLiteral("/Notepad.txt"), "\xef\xbb\xbfWith a mark");
    writeFile(root + QStringLiteral("/Ansi.txt"), "caf\xe9 au lait");
    // The length is given because the text contains zero bytes; built from the literal alone, the
    // array would stop at the first of them.
    writeFile(root + QStringLiteral("/Unicode.txt"), QByteArray("\xff\xfeh\0i\0", 6));
    // C0 AF is a two-byte form of a slash, which UTF-8 forbids. The next file holds half of a
    // surrogate pair, and the last one has two bytes of a three-byte character.
    writeFile(root + QStringLiteral("/Overlong.md"), "a \xc0\xaf slash");
    writeFile(root + QStringLiteral("/Surrogate.md"), "half \xed\xa0\x80 pair");
    writeFile(root + QStringLiteral("/Cut.md"), "ends mid-character \xe2\x82");
    const Importers::FolderImport made = blockOn(Importers::notesFromMarkdownFolder(root));
    EXPECT_EQ(made.made, 2);
    EXPECT_EQ(made.notUtf8, 5);
    EXPECT_EQ(made.unreadable, 0);
    // "With a mark" directly follows the added file name, so the byte-order mark did not end up in
    // the note.
    EXPECT_EQ(noteTexts(),
              (QStringList{QStringLiteral("# Caf\u00e9\nna\u00efve"), QStringLiteral("Notepad\nWith a mark")}));
}

// A quote that never closes would swallow the rest of the file into one cell: the import is
// refused whole and says where the quote opened.
struct OpenQuoteCase {
    const char *name;
    const char *csv;
    // The position as the message words it, with lines and columns counted from 1.
    const char *where;
};

class CsvOpenQuoteTest : public ImportersTest, public ::testing::WithParamInterface<OpenQuoteCase> {};

TEST_P(CsvOpenQuoteTest, ImportsNothingAndSaysWhereTheQuoteOpened)
{
    const OpenQuoteCase c = GetParam();
    const QString text = QString::fromUtf8(c.csv);
    // The whole message is compared, so a change to its wording has to be made here as well.
    const QString message = QStringLiteral("The file ends inside a quoted cell that opens on %1 \u2014 nothing was "
                                           "imported.")
                                .arg(QLatin1String(c.where));
    EXPECT_EQ(errorOf(Importers::todosFromCsv(text)), message);
    EXPECT_EQ(errorOf(Importers::notesFromCsv(text)), message);
    EXPECT_TRUE(allTodos().isEmpty());
    EXPECT_TRUE(noteTexts().isEmpty());
    EXPECT_FALSE(Importers::parseCsv(text).isEmpty()); // the lenient reader still reads it
}

// In the first row the quote follows "Two,", which makes it column 5. In the second, the inch mark
// after the 5 opens nothing, so the one reported is on the line below it. In the third, the cell
// runs over two lines, and the place given is where it opened, not where the file ended.
INSTANTIATE_TEST_SUITE_P(
    Csv, CsvOpenQuoteTest,
    ::testing::Values(
        OpenQuoteCase{"excel_crlf", "Title,Notes\r\nOne,\"a, b\"\r\nTwo,\"cut off\r\nThree,x\r\n", "line 3, column 5"},
        OpenQuoteCase{"after_an_inch_mark", "Title,Notes\nTV,5\" screen\nThree,\"more\n", "line 3, column 7"},
        OpenQuoteCase{"cell_across_lines_never_closed", "Name,Body\n\"Trip\",\"day one\nday two\n", "line 2, column 8"},
        OpenQuoteCase{"last_character", "Task\nA\n\"", "line 3, column 1"}),
    vexo::test::caseName);

TEST_F(ImportersTest, InventoryPhotosKeepTheirNameAndNeverOverwrite)
{
    // With the clock fixed, both copies get the same time stamp. That forces the clash of names
    // this test needs.
    fixClock(QDateTime(QDate(2026, 3, 5), QTime(10, 0)));
    const qint64 micros = QDateTime(QDate(2026, 3, 5), QTime(10, 0)).toMSecsSinceEpoch() * 1000;
    const QString picked = QDir(m_tmp->path()).filePath(QStringLiteral("pick/photo.jpg"));
    writeFile(picked, "jpeg");
    const QString dir = InventoryImporter::imagesDir();
    const QString first = InventoryImporter::importImage(picked);
    const QString second = InventoryImporter::importImage(picked);
    EXPECT_EQ(first, QDir(dir).filePath(QStringLiteral("%1_photo.jpg").arg(micros)));
    // The stamp and name are already taken by the first copy, so a counter goes between them and
    // the first file stays as it was.
    EXPECT_EQ(second, QDir(dir).filePath(QStringLiteral("%1_1_photo.jpg").arg(micros)));
    EXPECT_TRUE(QFileInfo::exists(first));
    // A picture that does not exist gives an empty path.
    EXPECT_EQ(InventoryImporter::importImage(picked + QStringLiteral(".missing")), QString());
}

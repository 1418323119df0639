/*
 * Follows notes from the single record up to the queries on a store: the split of a text into
 * title and body, the image column a row may hold, and what the list, attachment and dashboard
 * calls return. The first two groups work on a Note or a row built in memory, without the
 * fixture's database. The store tests save through the ops functions and turn to raw SQL where a
 * column must hold something particular, such as NULL or broken JSON. Reading one bad row throws,
 * while listing leaves that row out and returns the others.
 */
#include "core/ops/dashboard_ops.h"
#include "core/ops/note_ops.h"
#include "core/records/notes.h"
#include "support/case_name.h"
#include "support/test_env.h"

using namespace vexo;
using vexo::test::StoreTest;

namespace {
struct NoteTextCase {
    const char *name;
    const char *text;
    const char *title;
    const char *body;
};
// Prints the note's text in quotes, so that leading and trailing blanks stay visible in a failure
// message.
void PrintTo(const NoteTextCase &c, std::ostream *os) { *os << '"' << c.text << '"'; }
} // namespace

class NoteText : public ::testing::TestWithParam<NoteTextCase> {};

TEST_P(NoteText, SplitsIntoTitleAndBody)
{
    Note n;
    n.text = QString::fromLatin1(GetParam().text);
    EXPECT_EQ(n.title(), QString::fromLatin1(GetParam().title));
    EXPECT_EQ(n.body(), QString::fromLatin1(GetParam().body));
}

// Title and body are trimmed separately, and line breaks inside the body survive: "  Head  ", an
// empty line, " body" and "more " give "Head" and "body\nmore". A text of blanks alone still gets
// a title, the word "Note", so a list has something to show.
INSTANTIATE_TEST_SUITE_P(
    Texts, NoteText,
    ::testing::Values(NoteTextCase{"title_and_body", "Groceries\nmilk, eggs", "Groceries", "milk, eggs"},
                      NoteTextCase{"only_blanks", "\n\n  \n", "Note", ""},
                      NoteTextCase{"one_line", "One line", "One line", ""},
                      NoteTextCase{"blanks_trimmed", "  Head  \n\n body\nmore \n", "Head", "body\nmore"}),
    vexo::test::caseName);

namespace {
struct ImagesCase {
    const char *name;
    const char *json; // nullptr = NULL
    bool readable;
};
void PrintTo(const ImagesCase &c, std::ostream *os) { *os << (c.json ? c.json : "NULL"); }
} // namespace

class NoteImages : public ::testing::TestWithParam<ImagesCase> {};

TEST_P(NoteImages, MustBeAJsonArrayOfTexts)
{
    // An invalid QVariant stands for a NULL column, which is a different case from the empty text.
    const QVariantMap row{
        {QStringLiteral("text"), QStringLiteral("n")},
        {QStringLiteral("images"), GetParam().json ? QVariant(QString::fromLatin1(GetParam().json)) : QVariant()}};
    if (GetParam().readable)
        EXPECT_NO_THROW(Note::fromRow(Row::fromMap(row)));
    else
        EXPECT_THROW(Note::fromRow(Row::fromMap(row)), RowError);
}

// NULL and "[]" both read as no images, but an empty text is not JSON and is refused. Being an
// array is not enough either: "[1]" fails because its element is not a text.
INSTANTIATE_TEST_SUITE_P(Columns, NoteImages,
                         ::testing::Values(ImagesCase{"null", nullptr, true}, ImagesCase{"empty_array", "[]", true},
                                           ImagesCase{"array_of_texts", "[\"a.png\"]", true},
                                           ImagesCase{"empty_text", "", false}, ImagesCase{"object", "{}", false},
                                           ImagesCase{"array_of_numbers", "[1]", false},
                                           ImagesCase{"unclosed_array", "[\"a.png\"", false}),
                         vexo::test::caseName);

class NoteStore : public StoreTest {};

TEST_F(NoteStore, ListsSeparateGeneralAndProjectNotesAndSkipBadRows)
{
    Note general, pinned, project;
    general.text = QStringLiteral("general");
    pinned.text = QStringLiteral("pinned");
    pinned.pinned = true;
    pinned.images = {QStringLiteral("/img/a.png")};
    project.text = QStringLiteral("project");
    project.projectId = 9;
    // Iterates over pointers so that each new id lands in the named note; the delete at the end of
    // the test needs the id of the project note.
    for (Note *n : {&general, &pinned, &project})
        n->id = blockOn(ops::saveNote(store(), *n));
    sql([](Sql &s) {
        s.exec(QStringLiteral("INSERT INTO notes (text, images) VALUES ('broken', 'not json')"));
        s.exec(QStringLiteral("INSERT INTO notes (text, images) VALUES ('null images', NULL)"));
    });

    auto list = blockOn(ops::notes(store()));
    QStringList texts;
    for (const Note &n : list)
        texts << n.text;
    // The pinned note was saved after the general one, so its first place comes from the pin and
    // not from the order of saving. The order of the other two is left open.
    EXPECT_TRUE(texts.startsWith(QStringLiteral("pinned")));
    // Three are left of five rows: the general note, the pinned one and the one with NULL images.
    EXPECT_EQ(texts.size(), 3);
    EXPECT_FALSE(texts.contains(QStringLiteral("broken")));
    EXPECT_FALSE(texts.contains(QStringLiteral("project")));
    EXPECT_EQ(list[0].images, pinned.images);

    // Saving a note that was read from NULL images writes an empty array, so the column is brought
    // to the usual form by an ordinary save.
    for (Note n : list)
        if (n.text == QLatin1String("null images"))
            blockOn(ops::saveNote(store(), n));
    EXPECT_EQ(sql([](Sql &s) {
                  return s.scalar(QStringLiteral("SELECT images FROM notes WHERE text = 'null images'")).toString();
              }),
              QStringLiteral("[]"));
    EXPECT_EQ(blockOn(ops::notes(store(), 9)).size(), 1);
    blockOn(ops::deleteNote(store(), *project.id));
    EXPECT_TRUE(blockOn(ops::notes(store(), 9)).isEmpty());
}

TEST_F(NoteStore, AttachmentsBelongToTheirOwner)
{
    // The first two attachments share one moment and the third comes a day later. The expected
    // order is newest first, then by name within a moment: z, a, b. Adding b before a keeps plain
    // insertion order from passing.
    fixClock(QDateTime(QDate(2026, 1, 1), QTime(10, 0)));
    blockOn(ops::addAttachment(store(), QStringLiteral("fin_entry"), 1, QStringLiteral("b.pdf"),
                               QStringLiteral("/r/b.pdf")));
    blockOn(ops::addAttachment(store(), QStringLiteral("fin_entry"), 1, QStringLiteral("a.pdf"),
                               QStringLiteral("/r/a.pdf")));
    fixClock(QDateTime(QDate(2026, 1, 2), QTime(10, 0)));
    blockOn(ops::addAttachment(store(), QStringLiteral("fin_entry"), 1, QStringLiteral("z.pdf"),
                               QStringLiteral("/r/z.pdf")));
    // Has the same owner number but another owner type, so it appears in the list only if the type
    // were ignored.
    blockOn(ops::addAttachment(store(), QStringLiteral("inventory"), 1, QStringLiteral("c.pdf"),
                               QStringLiteral("/r/c.pdf")));
    auto rows = blockOn(ops::attachments(store(), QStringLiteral("fin_entry"), 1));
    QStringList names;
    for (const QVariantMap &r : rows)
        names << r.value(QStringLiteral("name")).toString();
    EXPECT_EQ(names, (QStringList{"z.pdf", "a.pdf", "b.pdf"}));
    blockOn(ops::deleteAttachment(store(), rows[0].value(QStringLiteral("id")).toLongLong()));
    EXPECT_EQ(blockOn(ops::attachments(store(), QStringLiteral("fin_entry"), 1)).size(), 2);
}

// The dashboard's page of loose notes lists each folder once, in character-code order, leaving out
// empty folders and those of project notes, and counts the loose notes; both are read from the
// folder index, not from the notes themselves.
TEST_F(NoteStore, TheDashboardPageListsLooseFoldersOnceAndCountsLooseNotes)
{
    // Seven of these eight notes are loose, and the row with a NULL folder added below makes
    // eight. Work and Inbox come twice to show that repeats are merged.
    const QList<std::pair<const char *, std::optional<qint64>>> rows = {
        {"Work", std::nullopt},          {"Inbox", std::nullopt}, {"Work", std::nullopt}, {"", std::nullopt},
        {"\u00c9t\u00e9", std::nullopt}, {"Project only", 4},     {"Zeta", std::nullopt}, {"Inbox", std::nullopt}};
    for (const auto &[folder, project] : rows) {
        Note n;
        n.text = QStringLiteral("n");
        n.folder = QString::fromUtf8(folder);
        n.projectId = project;
        blockOn(ops::saveNote(store(), n));
    }
    sql([](Sql &s) { s.exec(QStringLiteral("INSERT INTO notes (text, folder) VALUES ('no folder', NULL)")); });

    const NotePage page = blockOn(ops::dashboardNotePage(store(), QString(), std::nullopt, 0, 3, true));
    // The accented name sorts last because its first letter, U+00C9, has a higher code than Z; a
    // language-aware sort would place it before Inbox.
    EXPECT_EQ(page.folders, (QStringList{"Inbox", "Work", "Zeta", QString::fromUtf8("\u00c9t\u00e9")}));
    // The total counts every loose note, including the two without a folder name, and is not cut
    // to the three rows of the page.
    EXPECT_EQ(page.total, 8);
    EXPECT_EQ(page.rows.size(), 3);
    // EXPLAIN QUERY PLAN reports how SQLite would run the count without running it. The steps are
    // joined into one text, which must name the index on loose folders.
    const QString plan = sql([](Sql &s) {
        QStringList steps;
        for (const Row &r :
             s.query(QStringLiteral("EXPLAIN QUERY PLAN SELECT COUNT(*) FROM notes WHERE projectId IS NULL")))
            steps << r.text(u"detail");
        return steps.join(QLatin1Char(' '));
    });
    EXPECT_TRUE(plan.contains(QStringLiteral("ix_notes_loose_folder"))) << plan.toStdString();
}

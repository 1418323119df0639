// A table's name is spelled once, in src/core/tables.h: ops, loaders and services name the
// constant, so that a typo in a loader's reads or an op's table is a compile error rather than a
// view that never reloads, and renaming a table is one edit.
#include "core/schema.h"
#include "source_text.h"

#include <QDirIterator>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

using vexo::lint::Literal;
using vexo::lint::stringLiterals;
using vexo::lint::textOf;

const QString kHeader = QStringLiteral(VEXO_SOURCE_DIR "/core/tables.h");

// The table names the header spells, in its order.
QStringList headerNames()
{
    static const QRegularExpression constant(
        QStringLiteral(R"re(inline const QString k[A-Za-z]+ = QStringLiteral\("([a-z_]+)"\);)re"));
    QStringList out;
    auto m = constant.globalMatch(textOf(kHeader));
    while (m.hasNext())
        out << m.next().captured(1);
    return out;
}

// Every literal in `src` that is exactly a table's name, or that name and '/' (the start of a
// notice naming one row), as "line: text". A line that says `// lint: not a table` holds a word
// that only looks like one (a column, a folder, a section id).
QStringList quotedTableNames(const QString &src, const QSet<QString> &names)
{
    const QStringList lines = src.split(u'\n');
    QStringList hits;
    for (const Literal &l : stringLiterals(src)) {
        const QString name = l.text.endsWith(u'/') ? l.text.chopped(1) : l.text;
        if (!names.contains(name))
            continue;
        const qsizetype line = src.left(l.at).count(u'\n');
        const QString &text = lines.at(line);
        if (text.contains(QLatin1String("// lint: not a table")))
            continue;
        hits << QStringLiteral("%1: \"%2\"").arg(line + 1).arg(l.text);
    }
    return hits;
}

struct Snippet {
    const char *name;
    const char *code;
    const char *hits; // what the lint reports, one hit a line
};

class QuotedTableName : public ::testing::TestWithParam<Snippet> {};

TEST_P(QuotedTableName, IsFoundInEveryQuoting)
{
    const QSet<QString> names{QStringLiteral("todos"), QStringLiteral("habit_log"), QStringLiteral("media")};
    const QStringList hits = quotedTableNames(QString::fromUtf8(GetParam().code), names);
    EXPECT_EQ(hits.join(u'\n'), QString::fromUtf8(GetParam().hits));
}

INSTANTIATE_TEST_SUITE_P(
    Lint, QuotedTableName,
    ::testing::Values(
        Snippet{"string_literal", R"(loader.reads = {QStringLiteral("todos")};)", R"(1: "todos")"},
        Snippet{"latin1", R"(if (table == QLatin1String("habit_log")) return;)", R"(1: "habit_log")"},
        Snippet{"utf16", R"(touches(u"todos");)", R"(1: "todos")"},
        Snippet{"plain", R"(const char *t = "media";)", R"(1: "media")"},
        Snippet{"raw", R"x(const char *t = R"(media)";)x", R"(1: "media")"},
        Snippet{"row_notice", R"(notice(QStringLiteral("media/") + QString::number(id));)", R"(1: "media/")"},
        Snippet{"each_on_its_line", "int x = 20'000;\n// \"todos\"\nwatch({u\"todos\",\n       u\"media\"});",
                "3: \"todos\"\n4: \"media\""},
        Snippet{"sql_text", R"(sql.query(QStringLiteral("SELECT * FROM todos WHERE id = ?"), {id});)", ""},
        Snippet{"longer_word", R"(label(QStringLiteral("todos_count")); label(u"media/x");)", ""},
        Snippet{"in_comment", "// reads \"todos\"\nint x = 0; /* QStringLiteral(\"media\") */", ""},
        Snippet{"marked", R"(m.insert(QStringLiteral("media"), v); // lint: not a table (column))", ""},
        Snippet{"char_literal", R"(if (c == '"') return QStringLiteral("a\"todos\"");)", ""},
        Snippet{"constant", R"(loader.reads = {table::kTodos, table::kHabitLog + u'/'};)", ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Lint, TheTablesHeaderSpellsEachTableOfTheSchemaOnce)
{
    const QStringList spelled = headerNames();
    QStringList expected = vexo::schema::allTableNames();
    QStringList got = spelled;
    expected.sort();
    got.sort();
    EXPECT_EQ(got, expected) << "src/core/tables.h: " << spelled.join(u' ').toStdString();
}

TEST(Lint, NoQuotedTableNameOutsideTheTablesHeader)
{
    const QStringList spelled = headerNames();
    ASSERT_FALSE(spelled.isEmpty());
    const QSet<QString> names(spelled.cbegin(), spelled.cend());
    const QString root = QStringLiteral(VEXO_SOURCE_DIR);
    // The store's "meetings" is its asset folder of that name.
    const QHash<QString, QString> folders{{QStringLiteral("core/app_db.cpp"), QStringLiteral("\"meetings\"")}};
    QStringList hits;
    QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path == kHeader)
            continue;
        const QString rel = path.mid(root.size() + 1);
        for (const QString &hit : quotedTableNames(textOf(path), names))
            if (!folders.contains(rel) || !hit.endsWith(folders.value(rel)))
                hits << rel + u':' + hit;
    }
    hits.sort();
    EXPECT_TRUE(hits.isEmpty()) << "table names quoted outside src/core/tables.h (name its constant, table::k…, or "
                                   "end a line whose word is no table with // lint: not a table (why)):\n"
                                << hits.join(u'\n').toStdString();
}

} // namespace

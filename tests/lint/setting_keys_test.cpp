// A setting key is spelled once, in its handle under src/core/settings: everywhere else the code
// names the handle, so that renaming or reclassing a key, or changing its default, is one edit, and
// every read applies the default and reading rule the handle states.
#include "core/settings/registry.h"
#include "source_text.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

using vexo::lint::Literal;
using vexo::lint::stringLiterals;
using vexo::lint::textOf;

// `src` with comments and the insides of string and character literals blanked (line breaks
// kept), so that what is left is code.
QString codeOnly(const QString &src)
{
    // The scan reads `src` and writes only to this copy, so blanking never changes what the scan
    // sees next. Characters are replaced and never removed, so an offset or a line count in the
    // result also holds for `src`.
    QString out = src;
    const qsizetype n = src.size();
    // The bound on `n` is needed because callers may pass an end past the text: a literal cut off
    // right after a backslash leaves `j` at n + 1.
    const auto blank = [&](qsizetype from, qsizetype to) {
        for (qsizetype k = from; k < to && k < n; ++k)
            if (out[k] != u'\n')
                out[k] = u' ';
    };
    qsizetype i = 0;
    while (i < n) {
        const QChar c = src[i];
        if (c == u'/' && i + 1 < n && src[i + 1] == u'/') {
            qsizetype j = i;
            // Stops on the line break without taking it, so the next line starts as code again.
            while (j < n && src[j] != u'\n')
                ++j;
            blank(i, j);
            i = j;
        } else if (c == u'/' && i + 1 < n && src[i + 1] == u'*') {
            const qsizetype end = src.indexOf(QStringLiteral("*/"), i + 2);
            const qsizetype j = end < 0 ? n : end + 2;
            blank(i, j);
            i = j;
        } else if (c == u'R' && i + 1 < n && src[i + 1] == u'"') {
            // What stands between the quote and the parenthesis is the raw literal's delimiter,
            // and only `)` + delimiter + quote ends it. For `R"c(f("x"))c"` the closing text is
            // `)c"`, so the quotes and the `)` inside are passed over. Backslashes have no meaning
            // here, which is why this branch must come before the one for ordinary quotes.
            const qsizetype open = src.indexOf(u'(', i + 2);
            const QString close = u')' + src.mid(i + 2, open - i - 2) + u'"';
            const qsizetype end = src.indexOf(close, open);
            const qsizetype j = end < 0 ? n : end + close.size();
            blank(i + 1, j);
            i = j;
        } else if (c == u'"' || c == u'\'') {
            qsizetype j = i + 1;
            // A backslash takes the next character with it: in `"a\"b"` the middle quote is
            // skipped and the last one ends the literal. A line break also ends the scan, so an
            // unpaired quote affects no more than its own line.
            while (j < n && src[j] != c && src[j] != u'\n')
                j += src[j] == u'\\' ? 2 : 1;
            // The quotes themselves stay. `"getSetting(x)"` becomes two quotes around 13 spaces,
            // which no longer reads as a call.
            blank(i + 1, j);
            i = j + 1;
        } else {
            ++i;
        }
    }
    return out;
}

// Every call of the store's raw setting API in `src`, as "line: call". Outside the registry the
// code reads and writes a setting through its handle (core/settings/setting_store.h).
QStringList rawSettingCalls(const QString &src)
{
    // The `\b` keeps a longer name that ends the same way, such as `forgetSetting(`, from
    // matching, and `\s*` still accepts `deleteSetting (k)`. Only the name is captured, as that is
    // what the hit reports.
    static const QRegularExpression call(
        QStringLiteral(R"(\b(getSetting|setSetting|deleteSetting|settingsWithPrefix)\s*\()"));
    const QString code = codeOnly(src);
    QStringList hits;
    auto m = call.globalMatch(code);
    while (m.hasNext()) {
        const auto hit = m.next();
        // The line is one more than the number of line breaks before the call. In
        // "db.setSetting(k, v);\nAppDb::instance().deleteSetting (k);" the second call has one
        // break before it and is reported as "2: deleteSetting".
        hits << QStringLiteral("%1: %2").arg(code.left(hit.capturedStart()).count(u'\n') + 1).arg(hit.captured(1));
    }
    return hits;
}

// SQL that reads or writes one setting by its key, as "line: text": that is the store's and the
// registry's to do.
QStringList settingSql(const QString &src)
{
    static const QRegularExpression byKey(QStringLiteral(R"(\bsettings\s*(\([^)]*\))?\s*(WHERE\s+key\b|VALUES))"),
                                          QRegularExpression::CaseInsensitiveOption);
    QStringList hits;
    // Works on the literals of `src`, not on `codeOnly`, which would have blanked the very text to
    // be searched.
    for (const Literal &l : stringLiterals(src))
        if (byKey.match(l.text).hasMatch())
            hits << QStringLiteral("%1: %2").arg(src.left(l.at).count(u'\n') + 1).arg(l.text);
    return hits;
}

// Why a literal spells a setting key, or nothing when it does not.
QString keyIn(const QString &literal)
{
    using namespace vexo::settings;
    // The family member `kanban_12` in the cases below has to be recognised by this call, since
    // the loop that follows accepts a prefix only when it is the whole literal.
    if (isRegistered(literal))
        return literal;
    // Catches a key put together at run time: in `QStringLiteral("intro_") + name` the literal
    // holds just the prefix. Equality is used so that ordinary text which merely begins like a
    // prefix is not reported.
    for (const FamilyRow &f : families())
        if (literal == QLatin1String(f.prefix))
            return literal;
    // For "settings/workout_mode" the 9 characters of the prefix are cut off and `workout_mode` is
    // looked up. The whole literal is returned, so the hit shows the text as it stands in the
    // source.
    static const QLatin1String changeName("settings/");
    if (literal.startsWith(changeName) && isRegistered(QStringView(literal).mid(changeName.size())))
        return literal;
    // A key written into SQL text.
    static const QRegularExpression quoted(QStringLiteral(R"('([a-z][a-z0-9_]*)')"));
    // Each word in single quotes is looked up, and the first registered one is returned: `WHERE
    // key = 'data_rev'` gives `data_rev`. Quoted words that are not keys are passed over, and a
    // literal yields one hit at most.
    auto m = quoted.globalMatch(literal);
    while (m.hasNext()) {
        const QString word = m.next().captured(1);
        if (isRegistered(word))
            return word;
    }
    // The empty string is the "no key" answer that `quotedKeys` tests for.
    return {};
}

// Every quoted setting key in `src`, and every quoted text handed straight to the store's setting
// calls, as "line: text".
QStringList quotedKeys(const QString &src)
{
    // Finds keys the registry does not know, which `keyIn` cannot recognise:
    // `setSetting(QStringLiteral("some_new_key"), v)` is caught by its form alone. The match must
    // reach an opening quote, directly or through one of the listed wrappers, so a call given a
    // constant, such as `shell_settings::kThemeMode`, does not match.
    static const QRegularExpression direct(QStringLiteral(
        R"((getSetting|setSetting|deleteSetting|settingsWithPrefix)\(\s*(QStringLiteral\(|QLatin1String\(|QString::fromLatin1\(|u)?\s*")"));
    QStringList hits;
    const auto lineOf = [&](qsizetype at) { return src.left(at).count(u'\n') + 1; };
    for (const Literal &l : stringLiterals(src)) {
        const QString key = keyIn(l.text);
        if (!key.isEmpty())
            hits << QStringLiteral("%1: %2").arg(lineOf(l.at)).arg(key);
    }
    auto m = direct.globalMatch(src);
    while (m.hasNext()) {
        const auto hit = m.next();
        const QString line = QStringLiteral("%1: ").arg(lineOf(hit.capturedStart()));
        if (!std::any_of(hits.cbegin(), hits.cend(), [&](const QString &h) { return h.startsWith(line); }))
            hits << line + hit.captured(0);
    }
    return hits;
}

struct Snippet {
    const char *name;
    const char *code;
    // Whether `quotedKeys` must report anything; how many hits there are does not matter.
    bool flagged;
};

class QuotedKey : public ::testing::TestWithParam<Snippet> {};

TEST_P(QuotedKey, IsFoundWhereverItHides)
{
    const QStringList hits = quotedKeys(QString::fromUtf8(GetParam().code));
    EXPECT_EQ(!hits.isEmpty(), GetParam().flagged) << hits.join(u'\n').toStdString();
}

// The first field of each case becomes part of the test's name, so it must be unique in the list
// and hold only letters, digits and underscores. The cases marked false matter as much as the
// others: they keep the lint from reporting comments, constants and ordinary text.
INSTANTIATE_TEST_SUITE_P(
    Lint, QuotedKey,
    ::testing::Values(
        Snippet{"literal_key", R"(db.getSetting(QStringLiteral("window_bounds"));)", true},
        Snippet{"key_outside_a_call", R"(const QString k = QStringLiteral("theme_mode");)", true},
        Snippet{"family_prefix", R"(return QStringLiteral("intro_") + name;)", true},
        Snippet{"family_member", R"(write(QStringLiteral("kanban_12"));)", true},
        Snippet{"change_name", R"(watch({QStringLiteral("settings/workout_mode")});)", true},
        Snippet{"key_in_sql", R"(sql.queryOne(QStringLiteral("SELECT value FROM settings WHERE key = 'data_rev'"));)",
                true},
        Snippet{"unknown_key_in_call", R"(co_await db.setSetting(QStringLiteral("some_new_key"), v);)", true},
        Snippet{"constant", R"(db.getSetting(QString::fromLatin1(shell_settings::kThemeMode));)", false},
        Snippet{"key_in_comment", "// writes \"window_bounds\" on close\nint x = 0; /* \"theme_mode\" */", false},
        Snippet{"other_text", R"(label->setText(QStringLiteral("Window bounds"));)", false},
        Snippet{"char_literal", R"(if (c == '"') return QStringLiteral("a\"b");)", false}),
    [](const auto &info) { return std::string(info.param.name); });

struct CallSnippet {
    const char *name;
    const char *code;
    // The exact number of hits expected, so that a call missed beside another one fails the case.
    int calls;
};

class RawCall : public ::testing::TestWithParam<CallSnippet> {};

TEST_P(RawCall, IsFoundInCodeOnly)
{
    EXPECT_EQ(rawSettingCalls(QString::fromUtf8(GetParam().code)).size(), GetParam().calls);
}

// Snippets that contain `)"` themselves use the `c` delimiter, because a plain raw literal would
// end there.
INSTANTIATE_TEST_SUITE_P(
    Lint, RawCall,
    ::testing::Values(CallSnippet{"read", "auto v = co_await db.getSetting(key);", 1},
                      CallSnippet{"write_and_delete", "db.setSetting(k, v);\nAppDb::instance().deleteSetting (k);", 2},
                      CallSnippet{"prefix", "store().settingsWithPrefix(p)", 1},
                      CallSnippet{"handle", "co_await settings::set(dash_settings::kShowDone, false);", 0},
                      CallSnippet{"in_comment", "// getSetting(key) is the store's\nint x; /* setSetting(k) */", 0},
                      CallSnippet{"in_text", R"c(label(QStringLiteral("getSetting(x)"));)c", 0},
                      CallSnippet{"longer_name", "writeSetting(k, v); readSettingsFromFile(p, f);", 0}),
    [](const auto &info) { return std::string(info.param.name); });

struct SqlSnippet {
    const char *name;
    const char *code;
    bool flagged;
};

class SettingSql : public ::testing::TestWithParam<SqlSnippet> {};

TEST_P(SettingSql, IsFoundInText)
{
    EXPECT_EQ(!settingSql(QString::fromUtf8(GetParam().code)).isEmpty(), GetParam().flagged);
}

INSTANTIATE_TEST_SUITE_P(
    Lint, SettingSql,
    ::testing::Values(
        SqlSnippet{"read_by_key", R"(sql.queryOne(QStringLiteral("SELECT value FROM settings WHERE key = ?"), {k});)",
                   true},
        SqlSnippet{"read_by_keys", R"c(QStringLiteral("SELECT key, value FROM settings WHERE key IN (%1)"))c", true},
        SqlSnippet{"write", R"c(QStringLiteral("INSERT OR REPLACE INTO settings (key, value) VALUES (?, ?)"))c", true},
        SqlSnippet{"whole_table", R"(QStringLiteral("SELECT key, value, updatedAt FROM settings"))", false},
        SqlSnippet{"other_table", R"(QStringLiteral("SELECT * FROM todos WHERE key = ?"))", false}),
    [](const auto &info) { return std::string(info.param.name); });

// The C++ files under `root`, in name order.
QStringList sources(const QString &root)
{
    QStringList out;
    QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    // QDirIterator promises no order, and sorting keeps the list of hits the same from run to run.
    out.sort();
    return out;
}

TEST(Lint, SettingsAreReadAndWrittenThroughTheirHandles)
{
    // Paths are taken relative to the folder above the sources, so that files of all three trees
    // can be told apart by prefixes such as "src/" and "tests/". The exemptions and the SQL check
    // below both depend on that form.
    const QDir top = QDir(QStringLiteral(VEXO_SOURCE_DIR) + QStringLiteral("/.."));
    // The registry and the store that it calls; the store's own tests (its setting calls, the
    // registry's notes on keys outside it, crash consistency) try its calls with keys of their own.
    const QStringList allowed{QStringLiteral("src/core/settings/"), QStringLiteral("src/core/app_db."),
                              QStringLiteral("tests/core/settings_store_test.cpp"),
                              QStringLiteral("tests/core/settings_registry_test.cpp"), QStringLiteral("tests/crash/")};
    QStringList hits;
    for (const QString &root :
         {QStringLiteral(VEXO_SOURCE_DIR), QStringLiteral(VEXO_TESTS_DIR), QStringLiteral(VEXO_BENCH_DIR)})
        for (const QString &path : sources(root)) {
            const QString rel = top.relativeFilePath(path);
            // Entries are compared as plain prefixes: "src/core/app_db." covers both the header
            // and the source through its final dot, without letting in a file such as
            // `app_db_x.cpp`.
            if (std::any_of(allowed.cbegin(), allowed.cend(), [&](const QString &a) { return rel.startsWith(a); }))
                continue;
            const QString text = textOf(path);
            // Raw calls are looked for in the sources, tests and benches alike, whereas the SQL
            // check that follows is limited to `src/`.
            for (const QString &hit : rawSettingCalls(text))
                hits << rel + u':' + hit;
            // Export, import and merge carry the whole table row by row.
            if (rel.startsWith(QLatin1String("src/")) && !rel.startsWith(QLatin1String("src/core/ops/sync_")))
                for (const QString &hit : settingSql(text))
                    hits << rel + u':' + hit;
        }
    EXPECT_TRUE(hits.isEmpty()) << "raw setting calls outside src/core/settings (read and write through the "
                                   "setting's handle, core/settings/setting_store.h):\n"
                                << hits.join(u'\n').toStdString();
}

TEST(Lint, NoQuotedSettingKeyOutsideTheRegistry)
{
    const QString root = QStringLiteral(VEXO_SOURCE_DIR);
    // The final slash limits the exemption to the folder itself; a neighbour whose name merely
    // starts with `settings` is still checked.
    const QString registryDir = root + QStringLiteral("/core/settings/");
    QStringList hits;
    QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.startsWith(registryDir))
            continue;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        // Cuts the root and its slash off, so a hit reads as path below the source folder, line
        // and key, for example "core/x.cpp:12: theme_mode".
        for (const QString &hit : quotedKeys(QString::fromUtf8(f.readAll())))
            hits << path.mid(root.size() + 1) + u':' + hit;
    }
    EXPECT_TRUE(hits.isEmpty()) << "setting keys spelled outside src/core/settings (name the area's constant):\n"
                                << hits.join(u'\n').toStdString();
}

} // namespace

// A setting key is spelled once, in its area's table under src/core/settings: everywhere else the
// code names the key's constant, so that renaming or reclassing a key is one edit.
#include "core/settings/registry.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

struct Literal {
    QString text;
    qsizetype at; // offset of the opening quote
};

// The string literals of C++ source, comments and character literals skipped.
QList<Literal> stringLiterals(const QString &src)
{
    QList<Literal> out;
    const qsizetype n = src.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = src[i];
        if (c == u'/' && i + 1 < n && src[i + 1] == u'/') {
            while (i < n && src[i] != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && src[i + 1] == u'*') {
            const qsizetype end = src.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == u'R' && i + 1 < n && src[i + 1] == u'"') {
            const qsizetype open = src.indexOf(u'(', i + 2);
            const QString close = u')' + src.mid(i + 2, open - i - 2) + u'"';
            const qsizetype end = src.indexOf(close, open);
            out.append({src.mid(open + 1, end - open - 1), i});
            i = end < 0 ? n : end + close.size();
        } else if (c == u'"' || c == u'\'') {
            qsizetype j = i + 1;
            QString text;
            while (j < n && src[j] != c && src[j] != u'\n') {
                if (src[j] == u'\\' && j + 1 < n)
                    ++j;
                text += src[j++];
            }
            if (c == u'"')
                out.append({text, i});
            i = j + 1;
        } else {
            ++i;
        }
    }
    return out;
}

// Why a literal spells a setting key, or nothing when it does not.
QString keyIn(const QString &literal)
{
    using namespace vexo::settings;
    if (isRegistered(literal))
        return literal;
    for (const Family &f : families())
        if (literal == QLatin1String(f.prefix))
            return literal;
    static const QLatin1String changeName("settings/");
    if (literal.startsWith(changeName) && isRegistered(QStringView(literal).mid(changeName.size())))
        return literal;
    // A key written into SQL text.
    static const QRegularExpression quoted(QStringLiteral(R"('([a-z][a-z0-9_]*)')"));
    auto m = quoted.globalMatch(literal);
    while (m.hasNext()) {
        const QString word = m.next().captured(1);
        if (isRegistered(word))
            return word;
    }
    return {};
}

// Every quoted setting key in `src`, and every quoted text handed straight to the store's setting
// calls, as "line: text".
QStringList quotedKeys(const QString &src)
{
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
    bool flagged;
};

class QuotedKey : public ::testing::TestWithParam<Snippet> {};

TEST_P(QuotedKey, IsFoundWhereverItHides)
{
    const QStringList hits = quotedKeys(QString::fromUtf8(GetParam().code));
    EXPECT_EQ(!hits.isEmpty(), GetParam().flagged) << hits.join(u'\n').toStdString();
}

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

TEST(Lint, NoQuotedSettingKeyOutsideTheRegistry)
{
    const QString root = QStringLiteral(VEXO_SOURCE_DIR);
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
        for (const QString &hit : quotedKeys(QString::fromUtf8(f.readAll())))
            hits << path.mid(root.size() + 1) + u':' + hit;
    }
    EXPECT_TRUE(hits.isEmpty()) << "setting keys spelled outside src/core/settings (name the area's constant):\n"
                                << hits.join(u'\n').toStdString();
}

} // namespace

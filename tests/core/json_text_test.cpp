// The JSON string writer shared by the export document, the records' JSON columns and the model
// clients: the same escapes everywhere, and the two ways a lone surrogate may be written.
#include "core/json_text.h"
#include "support/test_env.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace vexo;
using json_text::LoneSurrogate;

namespace {

struct Utf16Case {
    const char *name;
    const char16_t *text;
    QByteArray escaped;  // LoneSurrogate::Escape
    QByteArray replaced; // LoneSurrogate::Replace
};

const QByteArray kFffd("\xef\xbf\xbd");

class JsonTextUtf16 : public ::testing::TestWithParam<Utf16Case> {};

TEST_P(JsonTextUtf16, WritesTheSameEscapesUnderBothRules)
{
    const QString text = QString::fromUtf16(GetParam().text);
    QByteArray escaped, replaced;
    json_text::appendString(escaped, text, LoneSurrogate::Escape);
    json_text::appendString(replaced, text, LoneSurrogate::Replace);
    EXPECT_EQ(escaped, GetParam().escaped);
    EXPECT_EQ(replaced, GetParam().replaced);

    // The kept escape reads back as the very same text; the replaced form is plain UTF-8.
    const QJsonDocument back = QJsonDocument::fromJson("[" + escaped + "]");
    ASSERT_TRUE(back.isArray());
    EXPECT_EQ(back.array().at(0).toString(), text);
    EXPECT_TRUE(QUtf8StringView(replaced).isValidUtf8());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JsonTextUtf16,
    ::testing::Values(Utf16Case{"plain", u"plain", "\"plain\"", "\"plain\""},
                      Utf16Case{"quote_and_backslash", u"a\"b\\c", R"("a\"b\\c")", R"("a\"b\\c")"},
                      Utf16Case{"named_controls", u"\n\r\t\b\f", R"("\n\r\t\b\f")", R"("\n\r\t\b\f")"},
                      Utf16Case{"other_controls_and_delete", u"\x01\x1f\x7f", "\"\\u0001\\u001f\x7f\"",
                                "\"\\u0001\\u001f\x7f\""},
                      Utf16Case{"non_ascii", u"\u00e9\u6f22", "\"\xc3\xa9\xe6\xbc\xa2\"", "\"\xc3\xa9\xe6\xbc\xa2\""},
                      Utf16Case{"surrogate_pair", u"\xD83D\xDE00", "\"\xf0\x9f\x98\x80\"", "\"\xf0\x9f\x98\x80\""},
                      Utf16Case{"lone_high_surrogate",
                                u"a\xD800"
                                u"b",
                                R"("a\ud800b")", "\"a" + kFffd + "b\""},
                      Utf16Case{"lone_low_surrogate", u"\xDDDD", R"("\udddd")", "\"" + kFffd + "\""},
                      Utf16Case{"reversed_pair", u"\xDE00\xD83D", R"("\ude00\ud83d")", "\"" + kFffd + kFffd + "\""},
                      Utf16Case{"high_surrogate_at_end", u"x\xDBFF", R"("x\udbff")", "\"x" + kFffd + "\""}),
    [](const auto &info) { return std::string(info.param.name); });

struct Utf8Case {
    const char *name;
    QByteArray bytes;
    QByteArray written;
};

class JsonTextUtf8 : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(JsonTextUtf8, CopiesValidTextAndReplacesBadBytes)
{
    QByteArray out("[");
    json_text::appendUtf8(out, GetParam().bytes);
    EXPECT_EQ(out.mid(1), GetParam().written);
}

// What the database may hold that is not UTF-8 (a file written by another program) becomes one
// replacement character per bad byte, as exports have always written it.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonTextUtf8,
    ::testing::Values(Utf8Case{"escapes", "a\"\\\n\x01", R"("a\"\\\n\u0001")"},
                      Utf8Case{"valid_multibyte", "\xc3\xa9\xf0\x9f\x98\x80", "\"\xc3\xa9\xf0\x9f\x98\x80\""},
                      Utf8Case{"stray_continuation_byte",
                               "a\x80"
                               "b\n",
                               "\"a" + kFffd + "b\\n\""},
                      Utf8Case{"encoded_surrogate", "\xed\xa0\x80", "\"" + kFffd + kFffd + kFffd + "\""},
                      Utf8Case{"overlong_slash", "\xc0\xaf", "\"" + kFffd + kFffd + "\""},
                      Utf8Case{"cut_sequence", "\xe6\xbc", "\"" + kFffd + kFffd + "\""}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace

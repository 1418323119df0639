// The body writer: what it writes must parse back to what was meant.
#include "ai/json_writer.h"

#include <gtest/gtest.h>

using namespace vexo;

namespace {

// Writes values with the streaming JSON writer and checks them in two ways: strings are parsed
// back with the Json type and compared, while numbers, order and nesting are compared as exact
// text. Calls are chained, and take() hands over the finished text at the end.
TEST(JsonWriter, StringsRoundTrip)
{
    const QString pair = QString::fromUcs4(U"\U0001F600");
    // With 4095 units in front, the pair's first half is unit 4095, the last of the first chunk,
    // and its second half opens the next. Encoding each chunk alone would break the character.
    QString straddling(4095, QLatin1Char('a')); // the pair falls across the writer's 4096-unit chunks
    straddling += pair + QStringLiteral("z");
    const QString cases[] = {
        QString(),
        QStringLiteral("plain"),
        QStringLiteral("quote \" backslash \\ slash /"),
        QStringLiteral("line\nbreak\r\ttab\b\f") + QChar(0x01) + QChar(0x1F),
        QStringLiteral("é ß 漢字 — …") + pair,
        straddling,
    };
    for (const QString &text : cases) {
        JsonWriter w;
        // Writes the same text through both overloads, one taking UTF-16 and the other UTF-8,
        // which must agree.
        w.beginArray().value(text).value(std::string_view(text.toStdString())).endArray();
        const Json back = Json::parse(w.take().toStdString());
        EXPECT_EQ(back[0], text.toStdString());
        EXPECT_EQ(back[1], text.toStdString());
    }
    JsonWriter lone;
    // Half a surrogate pair has no UTF-8 form, so U+FFFD (bytes EF BF BD) is written in its place
    // and the output stays parseable.
    lone.value(QString(QChar(0xD800)) + QStringLiteral("x"));
    EXPECT_EQ(Json::parse(lone.take().toStdString()), "\xEF\xBF\xBDx");
}

TEST(JsonWriter, ValuesKeepTheirOrderAndKind)
{
    // 18446744073709551615 is the largest unsigned 64-bit value and would not fit a signed one,
    // and 1.0 must not shrink to 1.
    const Json json = Json::parse(R"({"z":1,"a":[true,false,null,-7,18446744073709551615,1.0,2.5e-07,"s"],"m":{}})");
    EXPECT_EQ(JsonWriter::text(json),
              R"({"z":1,"a":[true,false,null,-7,18446744073709551615,1.0,2.5e-07,"s"],"m":{}})");

    JsonWriter w;
    w.beginObject().key("b").value(1).key("a").beginArray().null().value(false).endArray().key("o");
    w.beginObject().endObject().endObject();
    EXPECT_EQ(w.take(), R"({"b":1,"a":[null,false],"o":{}})");
}

} // namespace

// Slide texts: slides in number order, one text per a:t, and a rewrite that changes only the
// edited runs and copies every other entry.
#include "office/office_error.h"
#include "office/pptx_deck.h"
#include "office/zip_archive.h"
#include "office_fixtures.h"

#include <gtest/gtest.h>

using namespace vexo;
using namespace vexo::test;

namespace {

// Builds a slide package in memory and runs it through PptxDeck: decode, setText, encode, then a
// second decode of the written bytes to see what came out. Edits are addressed by slide index and
// text index, both counted from zero in the deck's order, not the package's. The raw parts are
// compared as well, since reading texts again could not show that other entries were left alone.
// Each call returns a fresh list, so a test can damage an entry without touching another test's
// package. Refused packages are matched by the start of their error message.
QList<ZipEntry> deckEntries()
{
    // The stored order 10, 2, 1, 3 differs from number order, and sorting by name would put
    // slide10 before slide2. The folder, the .bak, the .rels and the layout have names close to a
    // slide's and must not be counted. BadPackagesGiveTheirErrors takes slide10 by its index 2, so
    // nothing may be inserted ahead of it.
    return {
        entry("[Content_Types].xml", "<Types/>"),
        entry("ppt/slides/", ""),
        entry("ppt/slides/slide10.xml", slideXml({"ten"})),
        entry("ppt/slides/slide2.xml", slideXml({"Ti", "tle &amp; more", "<![CDATA[x<y]]>"})),
        entry("ppt/slides/slide1.xml", slideXml({"one"})),
        entry("ppt/slides/slide1.xml.bak", "not a slide"),
        entry("ppt/slides/_rels/slide1.xml.rels", "<Relationships/>"),
        entry("ppt/slideLayouts/slideLayout1.xml", "<layout a='1'/>"),
        {"ppt/media/image1.png", pngBytes(2, 2)},
        entry("ppt/slides/slide3.xml",
              kXmlHead +
                  QStringLiteral(R"(<p:sld xmlns:p="p" xmlns:a="%1"><p:pic/><a:t/><a:r><a:t></a:t></a:r></p:sld>)")
                      .arg(kDrawingNs)),
    };
}

TEST(PptxDeck, SlidesInNumberOrderWithTheirTexts)
{
    const PptxDeck deck = PptxDeck::decode(writeZip(deckEntries()));
    ASSERT_EQ(deck.slideCount(), 4);
    EXPECT_EQ(deck.slidePart(0), "ppt/slides/slide1.xml");
    EXPECT_EQ(deck.slidePart(1), "ppt/slides/slide2.xml");
    EXPECT_EQ(deck.slidePart(2), "ppt/slides/slide3.xml");
    EXPECT_EQ(deck.slidePart(3), "ppt/slides/slide10.xml");
    // Neighbouring runs are not joined, while entities and CDATA are resolved inside each a:t.
    EXPECT_EQ(deck.texts(1), QStringList({"Ti", "tle & more", "x<y"}));
    // The self-closing a:t and the empty pair both count, so setText can address either of them.
    EXPECT_EQ(deck.texts(2), QStringList({"", ""}));
}

TEST(PptxDeck, SavingChangesOnlyTheEditedRuns)
{
    const QByteArray original = writeZip(deckEntries());
    PptxDeck deck = PptxDeck::decode(original);
    deck.setText(0, 0, "a < b & c");
    deck.setText(1, 1, "");
    // Text 0 of this slide is the self-closing a:t, which has to be opened into a pair to take a
    // text.
    deck.setText(2, 0, "filled");
    const QByteArray saved = deck.encode();
    EXPECT_EQ(deck.encode().size(), saved.size()) << "saving twice writes the same";

    ZipReader before(original);
    ZipReader after(saved);
    QStringList expectedNames = before.names();
    expectedNames.removeAll("ppt/slides/");
    EXPECT_EQ(after.names(), expectedNames) << "stored order kept, folders left out";
    for (const QString &name : expectedNames) {
        // slide10 is a slide too but was not edited, so it stays in the byte comparison.
        if (name == "ppt/slides/slide1.xml" || name == "ppt/slides/slide2.xml" || name == "ppt/slides/slide3.xml")
            continue;
        EXPECT_EQ(after.read(name), before.read(name)) << name.toStdString();
    }
    const PptxDeck again = PptxDeck::decode(saved);
    EXPECT_EQ(again.texts(0), QStringList{"a < b & c"});
    EXPECT_EQ(again.texts(1), QStringList({"Ti", "", "x<y"}));
    EXPECT_EQ(again.texts(2), QStringList({"filled", ""}));
    EXPECT_TRUE(QString::fromUtf8(after.read("ppt/slides/slide1.xml")).contains("<a:t>a &lt; b &amp; c</a:t>"));
    EXPECT_TRUE(QString::fromUtf8(after.read("ppt/slides/slide3.xml")).contains("<p:pic/><a:t>filled</a:t>"));
}

TEST(PptxDeck, ASlideThatOnlyThisReaderTakesStillSaves)
{
    // An encoding no parser knows and a prefix never declared: read here as UTF-8 with names as
    // written, so its save is held to that and no stricter.
    const QString odd = QStringLiteral(R"(<?xml version="1.0" encoding="UTF-6"?><p:sld xmlns:a="%1"><a:r>)"
                                       R"(<a:t>keep</a:t></a:r><a:r><a:t>edit</a:t></a:r></p:sld>)")
                            .arg(kDrawingNs);
    PptxDeck deck = PptxDeck::decode(writeZip({entry("ppt/slides/slide1.xml", odd)}));
    deck.setText(0, 1, "edited");
    const QByteArray saved = deck.encode();
    EXPECT_NO_THROW(deck.checkSaved(saved));
    EXPECT_EQ(pptxSlideTexts(saved)[0], QStringList({"keep", "edited"}));
    // A slide that was sound is held to strict reading.
    PptxDeck sound = PptxDeck::decode(writeZip(deckEntries()));
    sound.setText(0, 0, "x");
    ZipReader zip(sound.encode());
    QList<ZipEntry> entries = zip.readAll();
    // Both tags are renamed, so they still match each other and only the undeclared prefix b can
    // give the change away.
    for (ZipEntry &e : entries)
        if (e.name == "ppt/slides/slide1.xml")
            e.data.replace("<a:t>", "<b:t>").replace("</a:t>", "</b:t>");
    try {
        sound.checkSaved(writeZip(entries));
        ADD_FAILURE() << "an undeclared prefix passed";
    } catch (const OfficeError &e) {
        EXPECT_TRUE(e.message().startsWith("the written ppt/slides/slide1.xml is not well-formed XML")) << e.what();
    }
}

TEST(PptxDeck, BadPackagesGiveTheirErrors)
{
    QList<ZipEntry> latin1 = deckEntries();
    // A lone 0xE9 starts a three-byte UTF-8 sequence, and the "<" after it cannot continue one.
    latin1[2].data = "<a:t>caf\xe9</a:t>";
    QList<ZipEntry> broken = deckEntries();
    broken[2].data = "<a:t>open";
    const QList<std::pair<QByteArray, QString>> cases = {
        {"plain text", "the file is not a ZIP archive"},
        {writeZip({entry("ppt/presentation.xml", "<p/>")}), "no slides found"},
        {writeZip(latin1), "ppt/slides/slide10.xml is not valid UTF-8"},
        {writeZip(broken), "the XML of ppt/slides/slide10.xml is not well-formed"},
    };
    for (const auto &[bytes, message] : cases) {
        try {
            // The bad slide has to be found on opening, before any text is asked for.
            PptxDeck::decode(bytes);
            ADD_FAILURE() << "no error for " << message.toStdString();
        } catch (const OfficeError &e) {
            EXPECT_TRUE(e.message().startsWith(message)) << e.message().toStdString();
        }
    }
}

TEST(PptxText, SlideTextsForReading)
{
    EXPECT_EQ(pptxSlideTexts(writeZip(deckEntries())),
              QList<QStringList>({{"one"}, {"Ti", "tle & more", "x<y"}, {"", ""}, {"ten"}}));
    // A package without slides gives an empty list here, while PptxDeck::decode throws for one.
    EXPECT_TRUE(pptxSlideTexts(writeZip({entry("a.xml", "<a/>")})).isEmpty());
}

} // namespace

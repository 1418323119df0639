// A PPTX package opened in the slide editor: it is read or refused with OfficeError, and a save
// with one text changed passes the save's own check and reads back with that text and every other
// text as it was.
#include "fuzz_input.h"
#include "fuzz_office.h"
#include "office/office_error.h"
#include "office/pptx_deck.h"

using namespace vexo;
using namespace vexo::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString shown = QString::fromUtf8(input.toBase64());
    std::optional<PptxDeck> deck;
    try {
        const QByteArray package = officePackage(input, QStringLiteral("ppt/slides/slide1.xml"));
        (void)pptxSlideTexts(package);
        deck = PptxDeck::decode(package);
    } catch (const OfficeError &) {
        return 0;
    }
    FUZZ_CHECK(deck->slideCount() > 0, shown);
    QList<QStringList> want;
    for (int s = 0; s < deck->slideCount(); ++s)
        want << deck->texts(s);
    if (!want[0].isEmpty()) {
        want[0][0] = QStringLiteral("new < & > \"text\"");
        deck->setText(0, 0, want[0][0]);
    }
    const QByteArray saved = deck->encode();
    const QString refused = refusalOf([&] { deck->checkSaved(saved); });
    FUZZ_CHECK(refused.isEmpty(), shown + QLatin1Char(' ') + refused);
    const PptxDeck back = PptxDeck::decode(saved);
    FUZZ_CHECK(back.slideCount() == deck->slideCount(), shown);
    for (int s = 0; s < back.slideCount(); ++s)
        FUZZ_CHECK(back.texts(s) == want[s], shown);
    return 0;
}

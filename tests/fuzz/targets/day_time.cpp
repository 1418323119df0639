// A section's window times ("7:05") as stored in settings, and the window arithmetic that a
// view runs on whatever was parsed.
#include "core/records/sections.h"
#include "fuzz_input.h"

#include <QTime>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = vexo::fuzz::storedText(data, size);
    // The first line is the window's start, the rest its end, so one input exercises a pair.
    const qsizetype nl = text.indexOf(QLatin1Char('\n'));
    const QString fromText = nl < 0 ? text : text.left(nl);
    const QString toText = nl < 0 ? QStringLiteral("17:00") : text.mid(nl + 1);
    vexo::SectionRule rule{true, vexo::parseDayTime(fromText), vexo::parseDayTime(toText)};
    for (int h : {0, 7, 12, 23})
        (void)rule.availableAt(QTime(h, 59));
    (void)rule.windowLabel();
    const QString shown = vexo::formatDayTime(rule.from);
    if (rule.from) {
        // What the settings screen writes back reads as the same time.
        FUZZ_CHECK(vexo::parseDayTime(shown) == rule.from, text);
    }
    return 0;
}

// Day keys ("2026-03-09") in every day column: a key that parses is the key of that day.
#include "core/iso_time.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = vexo::fuzz::storedText(data, size);
    const auto day = vexo::parseDayKey(text);
    if (day) {
        FUZZ_CHECK(day->isValid(), text);
        FUZZ_CHECK(vexo::dayKey(*day) == text, text);
    }
    return 0;
}

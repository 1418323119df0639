// Stored local moments: whatever parses is a valid moment that survives being written back.
#include "core/iso_time.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = vexo::fuzz::storedText(data, size);
    const auto at = vexo::parseLocalIso(text);
    if (at) {
        FUZZ_CHECK(at->isValid(), text);
        const QString written = vexo::localIso(*at);
        const auto again = vexo::parseLocalIso(written);
        FUZZ_CHECK(again.has_value(), text);
        FUZZ_CHECK(vexo::localIso(*again) == written, text);
    }
    const QDateTime fallback(QDate(2000, 1, 1), QTime(0, 0));
    FUZZ_CHECK(vexo::parseLocalIsoOr(text, fallback).isValid(), text);
    return 0;
}

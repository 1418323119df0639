// The stored feed list ("gcal_calendars"): a list that reads writes back as the same list, and
// anything else reads as no feeds.
#include "fuzz_input.h"
#include "services/gcal_settings.h"

using namespace vexo;
using namespace vexo::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = storedText(data, size);
    const QList<GCalCalendar> list = decodeGCalCalendars(text);
    const QString written = encodeGCalCalendars(list);
    FUZZ_CHECK(decodeGCalCalendars(written) == list, text);
    FUZZ_CHECK(encodeGCalCalendars(decodeGCalCalendars(written)) == written, text);
    return 0;
}

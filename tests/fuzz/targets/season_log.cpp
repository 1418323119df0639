// A series' season log (JSON object from season number to the moment it was watched): what
// reads writes back as the same log.
#include "core/records/collections.h"
#include "fuzz_input.h"

using namespace vexo;
using namespace vexo::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = storedText(data, size);
    const QMap<int, QDateTime> log = MediaItem::decodeSeasonLog(text);
    for (const QDateTime &at : log)
        FUZZ_CHECK(at.isValid(), text);
    FUZZ_CHECK(MediaItem::decodeSeasonLog(MediaItem::encodeSeasonLog(log)) == log, text);
    return 0;
}

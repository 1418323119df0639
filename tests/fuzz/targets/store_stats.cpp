// The cached store figures of a project ("store_stats_<id>"): a result that reads writes back
// as the same result.
#include "fuzz_input.h"
#include "services/store_stats_data.h"

using namespace vexo;
using namespace vexo::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = storedText(data, size);
    const auto d = StoreStatsData::fromJsonText(text);
    if (d) {
        FUZZ_CHECK(d->at.isValid(), text);
        (void)d->hasAny();
        const auto again = StoreStatsData::fromJsonText(d->toJson());
        FUZZ_CHECK(again.has_value(), text);
        FUZZ_CHECK(again->pr == d->pr && again->pc == d->pc && again->pi == d->pi && again->ir == d->ir &&
                       again->ic == d->ic,
                   text);
    }
    return 0;
}

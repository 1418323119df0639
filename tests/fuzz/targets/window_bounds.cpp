// The stored main-window rectangle ({"l":…,"t":…,"w":…,"h":…}): bounds that read have a size
// and write back as the same bounds.
#include "ui/frame/window_bounds.h"
#include "fuzz_input.h"

#include <cmath>

using namespace vexo;
using namespace vexo::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = storedText(data, size);
    const auto b = parseWindowBounds(text);
    if (b) {
        FUZZ_CHECK(std::isfinite(b->l) && std::isfinite(b->t) && b->w > 0 && b->h > 0, text);
        const auto again = parseWindowBounds(formatWindowBounds(*b));
        FUZZ_CHECK(again == b, text);
    }
    return 0;
}

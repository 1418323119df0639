// A note's `images` column (a JSON array of paths) and the columns read with it. Lines: images,
// text, updatedAt, pinned. A note that reads writes back the same images.
#include "core/records/notes.h"
#include "fuzz_input.h"

using namespace vexo;
using namespace vexo::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fixedNow();
    const QString text = storedText(data, size);
    const Row row = storedRow(
        {QStringLiteral("images"), QStringLiteral("text"), QStringLiteral("updatedAt"), QStringLiteral("pinned")}, text,
        {{QStringLiteral("text"), QStringLiteral("Title\nbody")}});
    Note n;
    try {
        n = Note::fromRow(row);
    } catch (const RowError &) {
        return 0;
    }
    (void)n.title();
    (void)n.body();
    FUZZ_CHECK(n.updatedAt.isValid(), text);
    const Note again = Note::fromRow(Row::fromMap(n.toRow()));
    FUZZ_CHECK(again.images == n.images, text);
    return 0;
}

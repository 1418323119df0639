// The dashboard's stored layout ("dash_layout_v1"): read over the default blocks, settled on the
// four-column grid and edited as the grid does. Whatever is stored, every default block appears
// once, the visible ones lie inside the columns without overlapping, and a settled layout
// writes back as itself.
#include "ui/dashboard/dash_layout.h"
#include "fuzz_input.h"

#include <QSet>

using namespace vexo;
using namespace vexo::fuzz;

namespace {

void checkGrid(const QList<DashBlock> &blocks, const QString &text)
{
    static const QStringList keys = dashBlockKeys();
    FUZZ_CHECK(blocks.size() == keys.size(), text);
    QSet<QString> seen;
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        const DashBlock &a = blocks[i];
        FUZZ_CHECK(keys.contains(a.id) && !seen.contains(a.id), text);
        seen.insert(a.id);
        if (!a.visible)
            continue;
        FUZZ_CHECK(a.placed() && a.w >= 1 && a.h >= 1 && a.x + a.w <= dashgrid::kColumns, text);
        for (qsizetype j = i + 1; j < blocks.size(); ++j)
            FUZZ_CHECK(!blocks[j].visible || !dashgrid::overlaps(a, blocks[j]), text);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = storedText(data, size);
    static const QList<DashBlock> defaults = defaultDashLayout();
    QList<DashBlock> blocks = DashBlock::decode(text, defaults);
    dashgrid::normalize(blocks);
    checkGrid(blocks, text);
    FUZZ_CHECK(DashBlock::decode(DashBlock::encode(blocks), defaults) == blocks, text);

    (void)dashgrid::rowsOf(blocks, true);
    (void)dashgrid::cellRect(1200, blocks[0].x, blocks[0].y, blocks[0].w, blocks[0].h);
    const QString first = blocks[0].id, last = blocks.last().id;
    dashgrid::resize(blocks, first, 3, -5);
    dashgrid::dropAt(blocks, last, 2, 1);
    dashgrid::hide(blocks, first);
    dashgrid::show(blocks, first);
    dashgrid::normalize(blocks);
    checkGrid(blocks, text);
    return 0;
}

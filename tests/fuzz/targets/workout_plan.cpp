// A routine item's per-set plan (JSON array of {"r","s","k"}) with the columns that stand in for
// a missing plan. Lines: plan, sets, reps. A plan that reads writes back the same plan.
#include "core/records/workout.h"
#include "fuzz_input.h"

using namespace vexo;
using namespace vexo::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = storedText(data, size);
    const Row row = storedRow({QStringLiteral("plan"), QStringLiteral("sets"), QStringLiteral("reps")}, text,
                              {{QStringLiteral("day"), 0}, {QStringLiteral("exerciseId"), 1}});
    const QList<PlanSet> plan = decodePlan(row.text(u"plan"));
    FUZZ_CHECK(decodePlan(encodePlan(plan)) == plan, text);
    RoutineItem item;
    try {
        item = RoutineItem::fromRow(row);
    } catch (const RowError &) {
        return 0;
    }
    FUZZ_CHECK(item.plan == plan, text);
    for (bool timed : {false, true}) {
        const QList<PlanSet> shown = item.effectivePlan(timed);
        FUZZ_CHECK(!plan.isEmpty() || shown.size() == qsizetype(std::max(0, item.sets)), text);
    }
    return 0;
}

// A to-do's repeat rule ("daily", "weekly:1,3,5", "monthly:15") read from its row with the
// columns it works with, and by the editor's draft. Lines: recur, dueAt, completedAt, priority,
// createdAt, title.
#include "core/editing/todo_recurrence.h"
#include "core/records/todos.h"
#include "fuzz_input.h"

using namespace vexo;
using namespace vexo::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QDateTime now = fixedNow();
    const QString text = storedText(data, size);
    const Row row = storedRow({QStringLiteral("recur"), QStringLiteral("dueAt"), QStringLiteral("completedAt"),
                               QStringLiteral("priority"), QStringLiteral("createdAt"), QStringLiteral("title")},
                              text, {{QStringLiteral("title"), QStringLiteral("t")}});
    Todo t;
    try {
        t = Todo::fromRow(row);
    } catch (const RowError &) {
        return 0; // the list skips the row and logs it
    }
    FUZZ_CHECK(t.createdAt.isValid(), text);
    (void)t.recurLabel();
    (void)t.overdue();
    (void)todoPriorityColor(t.priority);
    const auto next = t.nextOccurrence(now);
    if (next) {
        FUZZ_CHECK(next->isValid(), text);
        FUZZ_CHECK(next->date() > now.date(), text);
    }
    // What is written back reads as the same rule.
    const Todo again = Todo::fromRow(Row::fromMap(t.toRow()));
    FUZZ_CHECK(again.recur == t.recur, text);
    // The editor reads the rule and writes its canonical form: the dates it yields stay the same.
    const RecurrenceDraft draft = RecurrenceDraft::parse(t.recur, 15);
    Todo canonical = t;
    canonical.recur = draft.format();
    FUZZ_CHECK(canonical.nextOccurrence(now) == next, text);
    FUZZ_CHECK(RecurrenceDraft::parse(canonical.recur, 15).format() == canonical.recur, text);

    const bool moved = t.complete();
    FUZZ_CHECK(moved == next.has_value(), text);
    FUZZ_CHECK(moved ? !t.completedAt && t.dueAt == next : t.completedAt == now, text);
    return 0;
}

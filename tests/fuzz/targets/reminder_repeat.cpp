// A reminder's repeat rule (names of RepeatRule and RepeatUnit, a step count) read from its row,
// then labelled and advanced as the reminder service does. Lines: repeat, interval, repeatUnit,
// remindAt, notifiedAt, createdAt, title.
#include "core/records/reminders.h"
#include "fuzz_input.h"

using namespace vexo;
using namespace vexo::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QDateTime now = fixedNow();
    const QString text = storedText(data, size);
    const QString first = text.section(QLatin1Char('\n'), 0, 0);
    // The first line is tried both as a rule and as a unit. A result other than the default is
    // accepted only when its name equals the text exactly; text that names nothing has to give
    // none here and days below.
    FUZZ_CHECK(repeatRuleName(parseRepeatRule(first)) == first || parseRepeatRule(first) == RepeatRule::none, text);
    FUZZ_CHECK(repeatUnitName(parseRepeatUnit(first)) == first || parseRepeatUnit(first) == RepeatUnit::days, text);

    const Row row = storedRow({QStringLiteral("repeat"), QStringLiteral("interval"), QStringLiteral("repeatUnit"),
                               QStringLiteral("remindAt"), QStringLiteral("notifiedAt"), QStringLiteral("createdAt"),
                               QStringLiteral("title")},
                              text,
                              {{QStringLiteral("title"), QStringLiteral("r")},
                               {QStringLiteral("remindAt"), QStringLiteral("2026-03-01T08:00:00.000")}});
    Reminder r;
    try {
        r = Reminder::fromRow(row);
    } catch (const RowError &) {
        return 0;
    }
    // A step count below 1 in the row must not survive reading, since a repeat has to move
    // forward.
    FUZZ_CHECK(r.interval >= 1, text);
    (void)r.repeatLabel();
    (void)r.overdue();
    (void)r._step(r.remindAt);
    // Copied before advance, which may move remindAt; a reminder without a repeat must keep its
    // moment.
    const QDateTime before = r.remindAt;
    r.advance();
    if (r.repeat == RepeatRule::none)
        FUZZ_CHECK(r.remindAt == before, text);
    // The row is written after advance, so this covers the advanced reminder too. It is read
    // outside the try, so a RowError on a row the record wrote itself fails the run.
    const Reminder again = Reminder::fromRow(Row::fromMap(r.toRow()));
    FUZZ_CHECK(again.repeat == r.repeat && again.unit == r.unit && again.interval == r.interval, text);
    return 0;
}

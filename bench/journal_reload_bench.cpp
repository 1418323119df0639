// The journal section with 10,000 entries (one a day, back over 27 years): its reload after
// today's entry is saved, beside the plain SQL read of every entry.
#include "core/async.h"
#include "core/ops/tracking_ops.h"
#include "section_bench.h"
#include "ui/journal/journal_data.h"
#include "ui/journal/journal_screen.h"

using namespace vexo;

int main(int argc, char **argv)
{
    constexpr int kEntries = 10000;
    const QDate today = QDate::currentDate();
    bench::SectionBench b;
    b.section = "journal";
    b.scale = "10000 journal entries";
    b.fill = [&] {
        bench::insertRecords(QStringLiteral("journal"), kEntries, [&](int i) {
            JournalEntry e(journalDayKey(today.addDays(-1 - i)),
                           QStringLiteral("Day %1: a few lines about what happened, as a journal holds.").arg(i));
            e.mood = i % 6;
            e.createdAt = QDateTime(today.addDays(-1 - i), QTime(21, 0));
            return e;
        });
    };
    b.write = [&](int i) {
        JournalEntry e(journalDayKey(today), QStringLiteral("Today, take %1").arg(i));
        e.createdAt = QDateTime::currentDateTime();
        blockOn(ops::saveJournal(AppDb::instance(), e));
    };
    b.baseline = {{"SELECT * FROM journal ORDER BY day DESC", {}}};
    return bench::runSectionBench<JournalScreen>(argc, argv, b);
}

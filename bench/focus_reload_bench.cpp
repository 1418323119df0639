// The focus section with 10,000 sessions over the last two years: its reload after a session is
// logged, beside the plain SQL read of the same rows.
#include "core/async.h"
#include "core/ops/tracking_ops.h"
#include "section_bench.h"
#include "ui/focus/focus_screen.h"

using namespace vexo;

int main(int argc, char **argv)
{
    constexpr int kSessions = 10000;
    const QDateTime now = QDateTime::currentDateTime();
    bench::SectionBench b;
    b.section = "focus";
    b.scale = "10000 focus sessions";
    b.fill = [&] {
        bench::insertRecords(QStringLiteral("focus_sessions"), kSessions, [&](int i) {
            FocusSession s(25 + i % 35);
            s.startedAt = now.addSecs(-qint64(i) * 6300 - 3600);
            s.label = i % 3 ? QStringLiteral("Deep work") : QStringLiteral("Reading");
            return s;
        });
    };
    b.write = [&](int) {
        FocusSession s(25);
        s.startedAt = QDateTime::currentDateTime();
        s.label = QStringLiteral("Deep work");
        blockOn(ops::saveFocusSession(AppDb::instance(), s));
    };
    b.baseline = {{"SELECT * FROM focus_sessions ORDER BY startedAt DESC", {}}, {"SELECT * FROM projects", {}}};
    return bench::runSectionBench<FocusScreen>(argc, argv, b);
}

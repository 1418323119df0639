// The subscriptions section with 10,000 subscriptions: its reload after one is saved, beside the
// plain SQL read of the same rows.
#include "core/async.h"
#include "core/ops/finance_ops.h"
#include "section_bench.h"
#include "ui/subscriptions/subscriptions_screen.h"

using namespace vexo;

namespace {
// Builds the record from its index alone, so the same index gives the same values on the same day:
// sub(0) is yearly, paused, priced 3 and starts today.
Subscription sub(int i)
{
    Subscription s;
    s.name = QStringLiteral("Service number %1").arg(i);
    s.price = 3 + i % 40;
    s.cycle = i % 5 ? QStringLiteral("Monthly") : QStringLiteral("Yearly");
    s.category = QStringLiteral("Category %1").arg(i % 9);
    s.status = i % 11 ? QStringLiteral("Active") : QStringLiteral("Paused");
    s.startDate = QDateTime(QDate::currentDate().addDays(-(i % 700)), QTime(0, 0));
    return s;
}
} // namespace

int main(int argc, char **argv)
{
    bench::SectionBench b;
    b.section = "subscriptions";
    b.scale = "10000 subscriptions";
    b.fill = [] { bench::insertRecords(QStringLiteral("subscriptions"), 10000, sub); };
    // Saves the record with id 1 again, keeping the fields of sub(0) except the price, which runs
    // from 3 to 22 with i, so that consecutive values of i write different prices and the table
    // keeps its size.
    b.write = [](int i) {
        Subscription s = sub(0);
        s.id = 1;
        s.price = 3 + i % 20;
        blockOn(ops::saveSubscription(AppDb::instance(), s));
    };
    b.baseline = {{"SELECT * FROM subscriptions ORDER BY name COLLATE NOCASE", {}}};
    return bench::runSectionBench<SubscriptionsScreen>(argc, argv, b);
}

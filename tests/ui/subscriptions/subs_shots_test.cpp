// Pictures of the subscriptions section and its editor for a person to look at, wide and narrow
// in both palettes. Written only when VEXO_SHOTS_DIR names a folder.
#include "core/ops/finance_ops.h"
#include "ui/kit/theme.h"
#include "ui/shots.h"
#include "ui/subscriptions/sub_editor.h"
#include "ui/subscriptions/subscriptions_screen.h"

#include <QDir>
#include <QTest>

using namespace vexo;

namespace {

class SubsShots : public test::ShotsTest {
protected:
    void SetUp() override
    {
        ShotsTest::SetUp();
        // A skip in the base SetUp() returns only from that function, so this one still runs and
        // has to check for itself. The clock is fixed so that the seeds' dates look the same in
        // each run.
        if (!IsSkipped())
            fixClock(QDateTime(QDate(2026, 3, 20), QTime(12, 0)));
    }
    // Bound before SetUp() fills m_dir, but as a reference it shows the later value.
    const QString &dir = m_dir;
};

TEST_F(SubsShots, WideNarrowAndEditor)
{
    QDir().mkpath(dir);
    struct Seed {
        const char *name;
        double price;
        const char *cycle, *category, *status;
        QDate start;
        bool noRenew;
        // Days from the fixed 20 March 2026 to the end date, read only when noRenew is set: 3
        // gives 23 March, and -5 gives 15 March, already past.
        int endIn;
    };
    const Seed seeds[] = {
        {"Netflix", 15.99, "Monthly", "Streaming", "Active", QDate(2025, 1, 21), false, 0},
        {"Spotify Family", 17.99, "Monthly", "Music", "Active", QDate(2024, 6, 27), false, 0},
        {"iCloud+ 2 TB with a very long plan name that cannot fit anywhere", 9.99, "Monthly", "Storage", "Active",
         QDate(2023, 2, 4), false, 0},
        {"Domain renewal", 120, "Yearly", "Web", "Active", QDate(2022, 4, 10), false, 0},
        {"Gym", 39, "Monthly", "Health", "Paused", QDate(2025, 9, 1), false, 0},
        {"Old magazine", 6, "Monthly", "", "Cancelled", QDate(2021, 1, 1), false, 0},
        {"Trial VPN", 4.5, "Monthly", "Security", "Active", QDate(2026, 1, 23), true, 3},
        {"Newspaper", 12, "Monthly", "News", "Active", QDate(2025, 1, 1), true, -5},
        {"Backup service", 60, "Yearly", "Storage", "Active", {}, false, 0},
    };
    for (const Seed &s : seeds) {
        Subscription sub;
        sub.name = QString::fromUtf8(s.name);
        sub.price = s.price;
        sub.cycle = QString::fromLatin1(s.cycle);
        sub.category = QString::fromLatin1(s.category);
        sub.status = QString::fromLatin1(s.status);
        // "Backup service" has a null date, so its start date stays unset and the screen is also
        // pictured with such a row.
        if (s.start.isValid())
            sub.startDate = s.start.startOfDay();
        sub.willNotRenew = s.noRenew;
        if (s.noRenew)
            sub.endDate = QDate(2026, 3, 20).addDays(s.endIn).startOfDay();
        blockOn(ops::saveSubscription(AppDb::instance(), sub));
    }
    {
        SubscriptionsScreen screen;
        screen.resize(1280, 820);
        screen.show();
        // The rows load asynchronously; a picture taken before the first load is applied would
        // lack them.
        ASSERT_TRUE(QTest::qWaitFor([&] { return screen.applied() > 0; }, 20000));
        for (bool light : {false, true}) {
            switchPalette(light);
            // Two palettes by two widths give four files, from subs_wide_dark.png to
            // subs_narrow_light.png.
            for (int w : {1280, 420}) {
                screen.resize(w, 820);
                // Lets the new size and palette be laid out and painted before the grab.
                QTest::qWait(250);
                screen.grab().save(dir + QStringLiteral("/subs_%1_%2.png")
                                             .arg(w > 640 ? QStringLiteral("wide") : QStringLiteral("narrow"),
                                                  light ? QStringLiteral("light") : QStringLiteral("dark")));
            }
        }
        // The loop ends light and 420 wide, so the dark palette and full width are restored for
        // the editor's picture.
        switchPalette(false);
        screen.resize(1280, 820);
        QTest::qWait(200);
        // The index counts in the screen's own row order, not the order of the seeds, and needs at
        // least eight rows. Changing the seeds can therefore change which subscription is
        // pictured.
        const Subscription first = screen.snapshot()->rows.at(7).sub;
        SubEditor ed(&screen, first);
        // Set by hand so that the picture shows the editor in its will-not-renew state, whatever
        // the row holds.
        ed.setWillNotRenew(true);
        ed.show();
        QTest::qWait(300);
        ed.grab().save(dir + QStringLiteral("/subs_editor.png"));
        // Closes the editor without accepting it, while the screen that is its parent still
        // exists.
        ed.reject();
        QTest::qWait(50);
    }
}

} // namespace

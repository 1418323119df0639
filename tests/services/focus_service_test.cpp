/*
 * Checks the focus timer's countdown, pausing, completion, failed saves, section locking and
 * stored profiles against a fixed clock. Time passes when a test advances that clock, and a
 * session that has run out is noticed when the probe runs a tick, so the two go together in that
 * order. Several tests use a service whose saver records entries in the fixture and can be told to
 * fail; one uses the real saver and reads the row back. Notes counts the change signal, which
 * shows what listeners are told.
 */
#include "core/settings/focus_settings.h"
#include "services/focus_service.h"
#include "support/test_env.h"

#include <QEventLoop>
#include <QTimer>

namespace vexo {

// Runs one tick on demand, so a test decides when the service looks at the clock instead of
// waiting for real time.
struct FocusServiceProbe {
    static void tick(FocusService &focus) { focus._tick(); }
};

} // namespace vexo

using namespace vexo;

namespace {

// Counts the service's notifications; waits for the next one when asked.
struct Notes {
    explicit Notes(FocusService *f)
    {
        QObject::connect(f, &FocusService::changed, &ctx, [this] { ++count; });
    }
    // n is the total since this object was made, not a number of further signals. The count is
    // checked before exec(), because a signal that has already come needs no loop; the 5 ms poll
    // ends it on success, the single shot on timeout.
    bool waitFor(int n, int ms = 5000)
    {
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (count >= n)
                loop.quit();
        });
        poll.start(5);
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        if (count < n)
            loop.exec();
        return count >= n;
    }
    QObject ctx;
    int count = 0;
};

struct Saved {
    QList<FocusLogEntry> entries;
    bool fail = false;
};

} // namespace

class FocusTimer : public test::StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        clock = fixClock(QDateTime(QDate(2026, 2, 10), QTime(9, 0)));
    }
    // A service whose saver records instead of writing.
    std::unique_ptr<FocusService> recording()
    {
        // The saver captures the fixture, so the service must not outlive it. It finishes without
        // suspending, which lets a test look at the outcome right after a tick.
        return std::make_unique<FocusService>([this](FocusLogEntry e) -> QCoro::Task<> {
            if (saved.fail)
                throw SqlError(QStringLiteral("disk full"));
            saved.entries << e;
            co_return;
        });
    }
    void advance(qint64 ms) { clock->advanceMs(ms); }

    std::shared_ptr<FixedClock> clock;
    Saved saved;
};

TEST_F(FocusTimer, LabelsWhileIdleRunningAndPaused)
{
    auto f = recording();
    EXPECT_EQ(f->remainingLabel(), QStringLiteral("25:00"));
    EXPECT_FALSE(f->active());
    f->minutes = 120;
    EXPECT_EQ(f->remainingLabel(), QStringLiteral("120:00"));
    f->minutes = 25;

    Notes spy(f.get());
    f->start();
    EXPECT_TRUE(f->ticking());
    // Remaining time is rounded down: 1 ms in, 1499.999 s are left and 24:59 shows. At 10.5 s it
    // is 1489.5 s, or 24:49; with one more second after the pause, 24:48.
    advance(1);
    EXPECT_EQ(f->remainingLabel(), QStringLiteral("24:59"));
    advance(10500 - 1);
    f->pause();
    EXPECT_EQ(f->remainingLabel(), QStringLiteral("24:49"));
    EXPECT_TRUE(f->active());
    EXPECT_FALSE(f->startedAt());
    EXPECT_FALSE(f->ticking());
    advance(5 * 60000);
    EXPECT_EQ(f->remainingLabel(), QStringLiteral("24:49")) << "a pause stops the countdown";

    f->start();
    advance(1000);
    EXPECT_EQ(f->remainingLabel(), QStringLiteral("24:48")) << "resume continues where the pause left off";
    FocusServiceProbe::tick(*f);
    EXPECT_EQ(spy.count, 4); // start, pause, start, tick
    EXPECT_TRUE(saved.entries.isEmpty());
}

TEST_F(FocusTimer, RunningOutSavesThePlannedMinutesIntoFocusSessions)
{
    FocusService f; // the real saver: a row in focus_sessions
    f.minutes = 15;
    f.projectId = 42;
    f.label = QStringLiteral("Deep work");
    f.start();
    advance(6 * 60000);
    f.pause();
    advance(30 * 60000); // paused time does not count
    f.start();
    // 6 + 9 minutes less 1 ms. The label already rounds down to 00:00, but the session ends when
    // the planned time is fully used, so the tick must leave it active.
    advance(9 * 60000 - 1);
    FocusServiceProbe::tick(f);
    EXPECT_TRUE(f.active());
    EXPECT_EQ(f.remainingLabel(), QStringLiteral("00:00"));

    Notes spy(&f);
    advance(1);
    const QDateTime end = clock->now();
    FocusServiceProbe::tick(f);
    EXPECT_TRUE(f.saving());
    EXPECT_TRUE(f.active()) << "the timer stays until its session is logged";
    FocusServiceProbe::tick(f); // a tick meanwhile only repaints: nothing completes twice
    // The two signals are the repaint of the second tick and the end of the save.
    ASSERT_TRUE(spy.waitFor(2));
    EXPECT_FALSE(f.active());
    EXPECT_FALSE(f.ticking());
    EXPECT_EQ(f.justCompleted, 15);

    const auto rows = sql([](Sql &s) { return s.query(QStringLiteral("SELECT * FROM focus_sessions")); });
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].integer(u"minutes"), 15);
    // Ended at 09:45 after 36 paused minutes: the start is the end minus the planned 15.
    EXPECT_EQ(end, QDateTime(QDate(2026, 2, 10), QTime(9, 45)));
    EXPECT_EQ(rows[0].text(u"startedAt"), QStringLiteral("2026-02-10T09:30:00.000"));
    EXPECT_EQ(rows[0].optInteger(u"projectId"), 42);
    EXPECT_FALSE(rows[0].optInteger(u"todoId"));
    EXPECT_EQ(rows[0].text(u"label"), QStringLiteral("Deep work"));
    // Settings of the session carry over to the next one.
    EXPECT_EQ(f.minutes, 15);
    EXPECT_EQ(f.label, QStringLiteral("Deep work"));
}

TEST_F(FocusTimer, FinishLogsWholeElapsedMinutesOnly)
{
    auto f = recording();
    f->start();
    // 59 s is no whole minute: finish() returns 0 and nothing is logged, yet the timer is cleared.
    advance(59000);
    EXPECT_EQ(blockOn(f->finish()), 0);
    EXPECT_TRUE(saved.entries.isEmpty());
    EXPECT_FALSE(f->active());

    f->projectId = 5;
    f->start();
    advance(2 * 60000);
    f->pause();
    advance(10 * 60000);
    f->start();
    // 120 s before the pause and 100 s after it make 220 s, so 3 whole minutes; the logged start
    // is the end less 180 s, not less 220.
    advance(100000); // 3 min 40 s in all
    EXPECT_EQ(blockOn(f->finish()), 3);
    ASSERT_EQ(saved.entries.size(), 1);
    EXPECT_EQ(saved.entries[0].minutes, 3);
    EXPECT_EQ(saved.entries[0].startedAt, clock->now().addSecs(-180));
    EXPECT_EQ(saved.entries[0].projectId, 5);
    EXPECT_FALSE(f->active());
    EXPECT_EQ(f->remainingLabel(), QStringLiteral("25:00"));
}

TEST_F(FocusTimer, AFailedLogKeepsTheTimerAndSaysWhy)
{
    auto f = recording();
    saved.fail = true;
    f->minutes = 1;
    f->start();
    advance(60000);
    Notes spy(f.get());
    FocusServiceProbe::tick(*f);
    EXPECT_EQ(spy.count, 1) << "listeners hear of the end even though the log failed";
    EXPECT_FALSE(f->justCompleted);
    EXPECT_EQ(f->failedLog, QStringLiteral("disk full"));
    // Kept, paused at its end, until it can be logged.
    EXPECT_TRUE(f->active());
    EXPECT_FALSE(f->running());
    EXPECT_EQ(f->remainingLabel(), QStringLiteral("00:00"));
    saved.fail = false;
    EXPECT_EQ(blockOn(f->finish()), 1);
    ASSERT_EQ(saved.entries.size(), 1);
    EXPECT_FALSE(f->active());

    // "Finish & log" that fails leaves the session running as it was.
    saved.fail = true;
    f->start();
    // Two minutes on a plan of one, with no tick between: finish() counts the time that ran, not
    // the plan, so it logs 2 in the end, and elapsedMs() is not cut at 60000.
    advance(120000);
    EXPECT_THROW(blockOn(f->finish()), SqlError);
    EXPECT_TRUE(f->running());
    EXPECT_EQ(f->elapsedMs(), 120000);
    saved.fail = false;
    EXPECT_EQ(blockOn(f->finish()), 2);
    EXPECT_FALSE(f->active());
}

TEST_F(FocusTimer, ProfileLocksSectionsWhileActiveEvenWhenPaused)
{
    auto f = recording();
    f->profile =
        std::make_shared<FocusBlockProfile>(QStringLiteral("Habits only"), QStringList{QStringLiteral("habits")});
    for (PortalSection s : allSections())
        EXPECT_TRUE(f->sectionAllowed(s)) << "idle allows " << sectionName(s).toStdString();
    f->start();
    advance(10000);
    f->pause();
    // focus and dashboard pass though the caller named habits alone; the profile adds them itself,
    // as the encoded lists in the next test show.
    EXPECT_FALSE(f->sectionAllowed(PortalSection::projects));
    EXPECT_TRUE(f->sectionAllowed(PortalSection::habits));
    EXPECT_TRUE(f->sectionAllowed(PortalSection::focus));
    EXPECT_TRUE(f->sectionAllowed(PortalSection::dashboard));
    // The service holds the profile the caller chose, not a copy.
    f->profile->sections << QStringLiteral("projects");
    EXPECT_TRUE(f->sectionAllowed(PortalSection::projects));
    f->profile.reset();
    EXPECT_TRUE(f->sectionAllowed(PortalSection::gaming));
}

TEST_F(FocusTimer, ProfilesLoadAndSave)
{
    EXPECT_TRUE(blockOn(FocusService::loadProfiles()).isEmpty());
    // Text that is no JSON, is no array or holds unusable entries yields an empty list, not an
    // exception.
    for (const char *bad : {"not json", "{}", "[1]", R"([{"n":3}])", R"([{"s":["a",2]}])"}) {
        test::storeText(focus_settings::kBlockProfiles, QString::fromLatin1(bad));
        EXPECT_TRUE(blockOn(FocusService::loadProfiles()).isEmpty()) << bad;
    }

    // The missing name becomes Profile, the repeated habits is kept once, and focus and dashboard
    // are added at the end.
    const auto one = FocusService::parseProfiles(QStringLiteral(R"([{"s":["habits","habits"]}])"));
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(FocusService::encodeProfiles(one),
              QStringLiteral(R"([{"n":"Profile","s":["habits","focus","dashboard"]}])"));

    const QList<FocusBlockProfile> list{
        FocusBlockProfile(QStringLiteral("Deep work"), {QStringLiteral("projects"), QStringLiteral("dashboard")}),
        FocusBlockProfile(QStringLiteral("Evening"), {})};
    blockOn(FocusService::saveProfiles(list));
    EXPECT_EQ(
        test::storedText(focus_settings::kBlockProfiles),
        QStringLiteral(
            R"([{"n":"Deep work","s":["projects","dashboard","focus"]},{"n":"Evening","s":["focus","dashboard"]}])"));
    const auto back = blockOn(FocusService::loadProfiles());
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back[1].name, QStringLiteral("Evening"));
    EXPECT_EQ(back[0].sections, list[0].sections);
}

/*
 * Polls the reminder service by hand against a real test store, a fixed clock and a notifier that
 * records what it is asked to show. A tick reads the due reminders, asks the notifier and then
 * writes the outcome: a single reminder gets notifiedAt, a repeating one moves on to its next
 * moment, and a refused one stays due. The tests follow this through the store's rows, the changes
 * and undelivered values, the retry moment and the captured console lines. init has to come before
 * the first tick, because it sets up the notifier. The last part replays polls across
 * daylight-saving changes in several time zones.
 */
#include "core/iso_time.h"
#include "core/local_zone.h"
#include "core/ops/project_ops.h"
#include "core/ops/reminder_ops.h"
#include "core/record_io.h"
#include "services/alerts_service.h"
#include "services/reminder_service.h"
#include "support/case_name.h"
#include "support/test_env.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <set>
#include <thread>
#include <vector>

using namespace vexo;

namespace {

// Records what it is asked to show; refuses titles it is told to refuse.
class RecordingNotifier : public Notifier {
public:
    QCoro::Task<> setup(QString appName) override
    {
        // The parameter hides the field of the same name, hence this->.
        this->appName = appName;
        co_return;
    }
    QCoro::Task<> show(QString title, QString body) override
    {
        // Noted before any refusal, so attempts holds refused calls as well while shown holds only
        // the accepted ones.
        attempts << Clock::current();
        // The match is on the body, because a single notification carries the reminder's title
        // there and a heading in its title.
        if (refuseAll || refuse.contains(body))
            throw NotifyError(QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown"));
        shown << (title + QStringLiteral(" | ") + body);
        // Runs before show returns, and so before the service can write the result back. A refused
        // notification does not get this far.
        if (whileShowing)
            whileShowing(body);
        co_return;
    }
    // Emits the signal as a click on a notification would; the service's answer can be checked as
    // soon as this returns.
    void click() { Q_EMIT clicked(); }

    QString appName;
    QList<QDateTime> attempts; // every show, taken or refused, at the process clock
    QStringList shown;
    QStringList refuse;
    // Overrides the refuse list and also stops summaries, whose body is not the title of any one
    // reminder.
    bool refuseAll = false;
    // Another write that lands while the notification of `body` shows.
    std::function<void(const QString &body)> whileShowing;
};

} // namespace

class ReminderServiceTest : public test::StoreTest {
protected:
    // The clock is fixed before anything is saved or polled, so due times and results can be
    // compared exactly. The notifier is handed over here, but its setup runs only when a test
    // calls init.
    void SetUp() override
    {
        StoreTest::SetUp();
        clock = fixClock(now);
        notifier = std::make_shared<RecordingNotifier>();
        service.setNotifier(notifier);
        service.console = [this](const QString &line) { console << line; };
    }
    // Saves through the same operation the program uses and returns the reminder with its new id.
    // The copy does not follow later writes; use reload to see those.
    Reminder add(const QString &title, const QDateTime &at, RepeatRule repeat = RepeatRule::none,
                 std::optional<qint64> projectId = std::nullopt)
    {
        Reminder r;
        r.title = title;
        r.remindAt = at;
        r.repeat = repeat;
        r.projectId = projectId;
        r.id = blockOn(ops::saveReminder(store(), r));
        return r;
    }
    // Reads the row straight from the table, so it shows what was really stored. If the row is
    // gone, the test is marked as failed and an empty reminder comes back, which lets the
    // remaining checks run.
    Reminder reload(qint64 id)
    {
        const QList<Reminder> rows = sql([id](Sql &s) {
            return queryRecords<Reminder>(s, QStringLiteral("reminders"),
                                          QStringLiteral("SELECT * FROM reminders WHERE id = ?"), {id},
                                          &Reminder::fromRow);
        });
        if (rows.size() != 1) {
            ADD_FAILURE() << "no reminder " << id;
            return {};
        }
        return rows.first();
    }

    // Every due time is given relative to this moment: negative seconds are overdue, positive ones
    // are still to come.
    const QDateTime now{QDate(2026, 3, 10), QTime(9, 0)};
    std::shared_ptr<FixedClock> clock;
    std::shared_ptr<RecordingNotifier> notifier;
    ReminderService service;
    QStringList console;
};

TEST_F(ReminderServiceTest, TwoDueRemindersGiveTwoNotificationsInOrderAndOneChange)
{
    Project alpha;
    alpha.name = QStringLiteral("Alpha");
    alpha.id = blockOn(ops::saveProject(store(), alpha));
    // With the first project known to be 1, the id 99 used below is sure to belong to no project.
    ASSERT_EQ(alpha.id, 1);
    const Reminder later = add(QStringLiteral("Call the bank"), now.addSecs(-60), RepeatRule::none, alpha.id);
    // Saved second but due earlier, so the order of the notifications shows that due time decides
    // and not the id.
    const Reminder earlier = add(QStringLiteral("Stand up"), now.addSecs(-600), RepeatRule::none, qint64(99));
    const Reminder future = add(QStringLiteral("Not yet"), now.addSecs(60));
    blockOn(service.init());
    ASSERT_TRUE(service.ready());
    EXPECT_EQ(notifier->appName, QStringLiteral("VeXo Portal"));

    // Saving has already counted as changes to the store, so only the difference from here on is
    // checked.
    const int writes = store().changed.value();
    blockOn(service.tick());

    // A project that is gone leaves the plain heading.
    EXPECT_EQ(notifier->shown,
              (QStringList{QStringLiteral("Reminder | Stand up"), QStringLiteral("Alpha · Reminder | Call the bank")}));
    // One change for the whole poll, however many reminders fired, while the store counts one
    // write for each of the two.
    EXPECT_EQ(service.changes.value(), 1);
    EXPECT_EQ(store().changed.value(), writes + 2);
    EXPECT_EQ(reload(*earlier.id).notifiedAt, now);
    EXPECT_EQ(reload(*later.id).notifiedAt, now);
    // Being notified does not finish a reminder; done is left alone.
    EXPECT_FALSE(reload(*later.id).done);
    EXPECT_FALSE(reload(*future.id).notifiedAt);
    EXPECT_TRUE(console.isEmpty()) << console.join(u'\n').toStdString();

    // Nothing due any more: no notification, no write, no change.
    blockOn(service.tick());
    EXPECT_EQ(notifier->shown.size(), 2);
    EXPECT_EQ(service.changes.value(), 1);
    EXPECT_EQ(store().changed.value(), writes + 2);
}

// Firing writes only what it changes: a rename saved while the notification showed stays, and a
// reminder deleted meanwhile stays deleted, for one notification each and for the summary.
TEST_F(ReminderServiceTest, AnEditOrADeleteWhileTheNotificationShowsIsKept)
{
    blockOn(service.init());
    // The two counts take the two paths: 2 gives single notifications, and a number above
    // kSummaryAbove gives one summary for all.
    for (const int count : {2, ReminderService::kSummaryAbove + 2}) {
        SCOPED_TRACE(count);
        // Clears the rows of the round before, so that the count at the end belongs to this round
        // alone.
        sql([](Sql &s) { s.exec(QStringLiteral("DELETE FROM reminders")); });
        QList<Reminder> due;
        for (int i = 0; i < count; ++i)
            due << add(QStringLiteral("Reminder %1").arg(i), now.addSecs(-600 + i));
        const qint64 renamed = *due[0].id, deleted = *due[1].id;
        // This runs once for each notification shown. A repeat does no harm: the title is already
        // the new one and the delete finds no row.
        notifier->whileShowing = [&](const QString &) {
            sql([&](Sql &s) {
                s.exec(QStringLiteral("UPDATE reminders SET title = 'Stand up and stretch' WHERE id = ?"), {renamed});
                s.exec(QStringLiteral("DELETE FROM reminders WHERE id = ?"), {deleted});
            });
        };
        blockOn(service.tick());
        EXPECT_EQ(reload(renamed).title, QStringLiteral("Stand up and stretch"));
        EXPECT_EQ(reload(renamed).notifiedAt, now);
        for (int i = 2; i < count; ++i)
            EXPECT_EQ(reload(*due[i].id).notifiedAt, now);
        // Exactly one row is missing. A write-back of the whole record could have brought the
        // deleted reminder back.
        EXPECT_EQ(sql([](Sql &s) { return s.scalar(QStringLiteral("SELECT COUNT(*) FROM reminders")).toLongLong(); }),
                  count - 1);
        EXPECT_TRUE(console.isEmpty()) << console.join(u'\n').toStdString();
        // The function refers to variables of this round, which end with it, so it must not stay
        // behind.
        notifier->whileShowing = {};
    }
}

TEST_F(ReminderServiceTest, WeeklyReminderThreeWeeksOverdueFiresOnce)
{
    // First due on 17 February at 08:00, with now at 10 March, 09:00. Steps of a week give 24
    // February, 3 March and 10 March at 08:00, all of them past, so the next moment is 17 March at
    // 08:00. The missed weeks are skipped and not raised one after the other.
    const Reminder weekly =
        add(QStringLiteral("Take out the bins"), now.addDays(-21).addSecs(-3600), RepeatRule::weekly);
    blockOn(service.init());
    blockOn(service.tick());
    blockOn(service.tick());

    EXPECT_EQ(notifier->shown, QStringList{QStringLiteral("Reminder | Take out the bins")});
    const Reminder after = reload(*weekly.id);
    EXPECT_EQ(after.remindAt, now.addDays(7).addSecs(-3600)); // the first weekly moment after now
    // Empty again, because the reminder now stands for its next occurrence, which has not been
    // notified.
    EXPECT_FALSE(after.notifiedAt);
    EXPECT_EQ(service.changes.value(), 1);
}

TEST_F(ReminderServiceTest, ARefusedNotificationLeavesTheReminderDue)
{
    const Reminder refused = add(QStringLiteral("Pay rent"), now.addSecs(-120));
    const Reminder daily = add(QStringLiteral("Stretch"), now.addSecs(-100), RepeatRule::daily);
    const Reminder taken = add(QStringLiteral("Water plants"), now.addSecs(-60));
    // The two earliest are refused and the last is accepted, which shows that a refusal does not
    // end the poll for those after it.
    notifier->refuse = QStringList{QStringLiteral("Pay rent"), QStringLiteral("Stretch")};
    blockOn(service.init());
    blockOn(service.tick());

    EXPECT_EQ(notifier->shown, QStringList{QStringLiteral("Reminder | Water plants")});
    EXPECT_FALSE(reload(*refused.id).notifiedAt);
    EXPECT_EQ(reload(*daily.id).remindAt, now.addSecs(-100)); // not moved on
    EXPECT_EQ(reload(*taken.id).notifiedAt, now);
    EXPECT_EQ(service.changes.value(), 1);
    // Each refusal leaves two lines, the reason and the reminder itself, so its text is not lost
    // while the desktop refuses.
    EXPECT_EQ(console, (QStringList{
                           QStringLiteral("notification failed: org.freedesktop.DBus.Error.ServiceUnknown"),
                           QStringLiteral("[reminder] Reminder: Pay rent"),
                           QStringLiteral("notification failed: org.freedesktop.DBus.Error.ServiceUnknown"),
                           QStringLiteral("[reminder] Reminder: Stretch"),
                       }));
    const QList<Reminder> due = blockOn(ops::reminderssToFire(store(), now));
    ASSERT_EQ(due.size(), 2);

    // The desktop is left alone until the retry moment: a poll before it tries nothing.
    ASSERT_TRUE(service.retryAt());
    EXPECT_EQ(*service.retryAt(), now.addMSecs(ReminderService::kRetryFirstMs));
    // This reads 1 while two reminders are waiting, so it must not be taken as their number.
    EXPECT_EQ(service.undelivered.value(), 1);
    const qsizetype tries = notifier->attempts.size();
    // One poll step is shorter than the first wait, so this tick falls inside it and must not
    // reach the notifier.
    clock->advanceMs(ReminderService::kPollMs);
    blockOn(service.tick());
    EXPECT_EQ(notifier->attempts.size(), tries);

    // Still refused at the retry: no change, and the next wait is twice as long.
    notifier->refuseAll = true;
    // Set to the retry moment exactly: the wait ends at that moment, not after it.
    clock->setNow(*service.retryAt());
    blockOn(service.tick());
    EXPECT_EQ(service.changes.value(), 1);
    // The new wait counts from this failed try and not from the first one.
    EXPECT_EQ(*service.retryAt(), clock->now().addMSecs(2 * ReminderService::kRetryFirstMs));

    // Once the desktop answers, they go out and the waiting ends.
    notifier->refuseAll = false;
    notifier->refuse.clear();
    clock->setNow(*service.retryAt());
    blockOn(service.tick());
    // The plant reminder from the first poll plus the two that were held back.
    EXPECT_EQ(notifier->shown.size(), 3);
    EXPECT_EQ(service.changes.value(), 2);
    EXPECT_TRUE(blockOn(ops::reminderssToFire(store(), clock->now())).isEmpty());
    // Cleared after success, so a later refusal does not inherit the long wait.
    EXPECT_FALSE(service.retryAt());
    EXPECT_EQ(service.undelivered.value(), 0);
}

// Four due at once make a summary, while the three in the refusal test were still raised one by
// one. The body names the first three in order of due time and counts the rest: 4 - 3 gives "and 1
// more".
TEST_F(ReminderServiceTest, ManyDueAtOnceRaiseOneSummary)
{
    add(QStringLiteral("Pay rent"), now.addSecs(-400));
    const Reminder daily = add(QStringLiteral("Stretch"), now.addSecs(-300), RepeatRule::daily);
    add(QStringLiteral("Call the bank"), now.addSecs(-200));
    add(QStringLiteral("Water plants"), now.addSecs(-100));
    blockOn(service.init());
    const int writes = store().changed.value();
    blockOn(service.tick());

    EXPECT_EQ(notifier->shown,
              QStringList{QStringLiteral("4 reminders due | Pay rent, Stretch, Call the bank and 1 more")});
    EXPECT_TRUE(blockOn(ops::reminderssToFire(store(), now)).isEmpty());
    // Inside a summary a repeating reminder still moves on by its own rule: from today at 08:55 to
    // tomorrow at 08:55.
    EXPECT_EQ(reload(*daily.id).remindAt, now.addDays(1).addSecs(-300));
    EXPECT_EQ(store().changed.value(), writes + 1); // one write for all of them
    EXPECT_EQ(service.changes.value(), 1);
}

// 1,500 reminders overdue at start with a desktop that refuses every notification: a handful of
// tries in all, never several in a minute; once it answers, one summary and every one handled.
TEST_F(ReminderServiceTest, AFailingDesktopIsAskedRarelyAndThenGetsOneSummary)
{
    constexpr int kDue = 1500;
    // The rows go in with plain inserts in one transaction, which is far quicker than 1,500
    // separate saves. Row i is due i seconds after the same time yesterday, so all are overdue and
    // their numbers follow the due order.
    sql([this](Sql &s) {
        Transaction tx(s);
        for (int i = 0; i < kDue; ++i)
            s.exec(QStringLiteral("INSERT INTO reminders (title, remindAt, done, repeat) VALUES (?, ?, 0, 'none')"),
                   {QStringLiteral("Reminder %1").arg(i), localIso(now.addSecs(-86400 + i))});
        tx.commit();
    });
    notifier->refuseAll = true;
    blockOn(service.init());
    // Twenty minutes of polls every 30 seconds.
    for (int poll = 0; poll < 40; ++poll) {
        blockOn(service.tick());
        clock->advanceMs(ReminderService::kPollMs);
    }
    const QList<QDateTime> &tries = notifier->attempts;
    // Both bounds matter: at least two tries show that the service does not give up, and at most
    // six show that the waits grow. A try at each poll would make 40.
    EXPECT_GE(tries.size(), 2);
    EXPECT_LE(tries.size(), 6);
    for (qsizetype i = 0; i + 1 < tries.size(); ++i)
        EXPECT_GE(tries[i].msecsTo(tries[i + 1]), 60 * 1000) << "two tries within a minute";
    // The console is kept short as well: the bound depends on the number of tries and not on the
    // 1,500 reminders.
    EXPECT_LE(console.size(), 3 * tries.size());
    // Refused reminders are not used up, so all of them are still there to be raised.
    EXPECT_EQ(blockOn(ops::reminderssToFire(store(), clock->now())).size(), kDue);
    EXPECT_EQ(service.changes.value(), 0);

    notifier->refuseAll = false;
    // Jumps to the planned retry, since a tick before it would ask nothing.
    clock->setNow(*service.retryAt());
    blockOn(service.tick());
    ASSERT_EQ(notifier->shown.size(), 1);
    EXPECT_TRUE(notifier->shown.first().startsWith(QStringLiteral("1500 reminders due | Reminder 0, Reminder 1, ")));
    // Three are named in the body: 1500 - 3 = 1497.
    EXPECT_TRUE(notifier->shown.first().endsWith(QStringLiteral(" and 1497 more")));
    EXPECT_TRUE(blockOn(ops::reminderssToFire(store(), clock->now())).isEmpty());
    EXPECT_EQ(service.changes.value(), 1);
    EXPECT_EQ(service.undelivered.value(), 0);
}

TEST_F(ReminderServiceTest, WithoutSetUpOnlyTheConsoleHearsAndNothingIsConsumed)
{
    const Reminder r = add(QStringLiteral("Pay rent"), now.addSecs(-1));
    // Takes away the notifier that SetUp handed over. init then reports the problem on the console
    // and leaves the service not ready, without throwing.
    service.setNotifier(nullptr);
    blockOn(service.init());
    EXPECT_FALSE(service.ready());
    blockOn(service.tick());
    // The poll still runs and prints the reminder. Printing does not count as delivery, so
    // notifiedAt stays empty and no change is announced.
    EXPECT_EQ(console, (QStringList{QStringLiteral("notification setup failed: no notifier"),
                                    QStringLiteral("[reminder] Reminder: Pay rent")}));
    EXPECT_FALSE(reload(*r.id).notifiedAt);
    EXPECT_EQ(service.changes.value(), 0);
}

TEST_F(ReminderServiceTest, APollStartedWhileAnotherRunsReturnsAtOnce)
{
    add(QStringLiteral("Once only"), now.addSecs(-1));
    blockOn(service.init());
    // The store's worker waits on a gate, so the first poll's read cannot finish at once.
    std::atomic<bool> open{false};
    // Opens the gate on every way out, also when an ASSERT ends the test early. Otherwise the
    // store's worker would go round the loop for good and the test could not shut down.
    struct Opener {
        std::atomic<bool> &open;
        ~Opener() { open = true; }
    } opener{open};
    // Takes up the store's worker until the gate opens; work handed to the store after it has to
    // wait behind it.
    auto gate = store().run([&open](Sql &) {
        while (!open.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    // The task runs at once up to its first wait on the store, so the service is already busy when
    // the call returns.
    QCoro::Task<> first = service.tick(); // suspended on the store
    ASSERT_TRUE(service.busy());
    // The gate is still shut: if this second poll queued a read of its own instead of returning,
    // the wait here would not end.
    blockOn(service.tick());
    open = true;
    blockOn(std::move(first));
    EXPECT_FALSE(service.busy());
    // One notification and one change: the poll that was turned away did not raise the reminder a
    // second time.
    EXPECT_EQ(notifier->shown.size(), 1);
    EXPECT_EQ(service.changes.value(), 1);
}

TEST_F(ReminderServiceTest, ClickOpensTheNotificationCentre)
{
    // The default answer is the alerts service's open-centre request, which the shell takes.
    AlertsService::instance().openCenter.set(0);
    notifier->click();
    EXPECT_EQ(AlertsService::instance().openCenter.value(), 1);
    AlertsService::instance().openCenter.set(0);
}

TEST_F(ReminderServiceTest, StartMakesOneTimer)
{
    service.start();
    service.start();
    EXPECT_TRUE(service.hasTimer());
    // The second start must not add a timer, or each interval would poll twice. The count works
    // because the timer is a child of the service.
    EXPECT_EQ(service.findChildren<QTimer *>().size(), 1);
}

namespace {

// A repeating reminder polled by the service across a daylight-saving change.
struct ChangeCase {
    const char *name;
    const char *zone;
    RepeatRule rule;
    // Interval and unit count only for the custom rule. The other cases carry 1 and days as
    // fillers: the monthly ones still move by a month.
    int interval;
    RepeatUnit unit;
    const char *first;                // the reminder's own date and wall-clock time
    std::vector<const char *> raised; // each occurrence, with the offset it is raised at
};
void PrintTo(const ChangeCase &c, std::ostream *os) { *os << c.name; }

// A local time printed in ISO form has no offset. Fixing the offset first adds it, which tells the
// two passes of a repeated hour apart: 02:30+02:00 and 02:30+01:00.
QString withOffset(const QDateTime &t) { return t.toOffsetFromUtc(t.offsetFromUtc()).toString(Qt::ISODate); }

} // namespace

// Adds only the parameter interface, because the fixture already brings the GoogleTest base class
// and TestWithParam would bring it a second time.
class ReminderAcrossChange : public ReminderServiceTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ReminderAcrossChange, RaisesEachOccurrenceOnceAtItsWallClockTime)
{
    const ChangeCase &c = GetParam();
    // The zone has to be in force before the next line, which reads a text without an offset as
    // local time.
    test::LocalZone zone(c.zone);
    const QDateTime first = QDateTime::fromString(QString::fromLatin1(c.first), Qt::ISODate);
    Reminder r;
    r.title = QStringLiteral("Pay the rent");
    r.repeat = c.rule;
    r.interval = c.interval;
    r.unit = c.unit;
    // Stores the date and the clock time as such, the part that has to stay the same when the
    // offset changes.
    r.setWallTime({first.date(), first.time()});
    r.id = blockOn(ops::saveReminder(store(), r));
    blockOn(service.init());

    // Polls every quarter of an hour from an hour before each occurrence to three hours after
    // it (past a repeated hour); a reminder left due in between would be raised at the next poll.
    std::set<qint64> polls;
    for (const char *text : c.raised) {
        const QDateTime at = QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
        ASSERT_TRUE(at.isValid()) << text;
        // k runs from -4 to 12 in quarter hours, so from 60 minutes before to 180 minutes after.
        // At k = 0 a poll falls exactly on the occurrence, so the time of the attempt can be
        // compared with the expected text without any tolerance.
        for (int k = -4; k <= 12; ++k)
            polls.insert(at.toMSecsSinceEpoch() + k * 15 * 60 * 1000LL);
    }
    // The set gives the moments in rising order and without duplicates, so the clock only moves
    // forward.
    for (qint64 ms : polls) {
        clock->setNow(QDateTime::fromMSecsSinceEpoch(ms));
        blockOn(service.tick());
    }

    QStringList want;
    for (const char *text : c.raised)
        want << QString::fromLatin1(text);
    QStringList got;
    // Taken from every attempt, so a reminder raised twice, for example in both passes of a
    // repeated hour, would show up as an extra entry.
    for (const QDateTime &t : notifier->attempts)
        got << withOffset(t);
    EXPECT_EQ(got, want);
    EXPECT_EQ(notifier->shown.size(), notifier->attempts.size());
    const Reminder after = reload(*r.id);
    EXPECT_FALSE(after.notifiedAt);
    // After the last poll the reminder must already wait for a later moment; one left in the past
    // would fire again.
    EXPECT_GT(after.remindAt, clock->now());
}

// A time inside a skipped hour is raised when the hour ends, and the next occurrence returns to
// its own clock time: 02:30 in Berlin comes at 03:00+02:00 on 28 March and at 02:30 again in
// April. In a repeated hour only the first pass counts: 31 October gives 02:30+02:00 and nothing
// at 02:30+01:00. That monthly case also shows the day being cut to fit: 31 October leads to 30
// November and then to 30 December, not back to the 31st.
INSTANTIATE_TEST_SUITE_P(
    Zones, ReminderAcrossChange,
    ::testing::Values(
        // Europe/Berlin: 02:00 becomes 03:00 on 28 Mar 2027, 03:00 becomes 02:00 on 31 Oct 2027.
        ChangeCase{"berlin_monthly_rent_into_skipped_hour",
                   "Europe/Berlin",
                   RepeatRule::monthly,
                   1,
                   RepeatUnit::days,
                   "2027-02-28T02:30:00",
                   {"2027-02-28T02:30:00+01:00", "2027-03-28T03:00:00+02:00", "2027-04-28T02:30:00+02:00",
                    "2027-05-28T02:30:00+02:00"}},
        ChangeCase{"berlin_daily_into_skipped_hour",
                   "Europe/Berlin",
                   RepeatRule::daily,
                   1,
                   RepeatUnit::days,
                   "2027-03-27T02:30:00",
                   {"2027-03-27T02:30:00+01:00", "2027-03-28T03:00:00+02:00", "2027-03-29T02:30:00+02:00",
                    "2027-03-30T02:30:00+02:00"}},
        ChangeCase{"berlin_weekly_into_skipped_hour",
                   "Europe/Berlin",
                   RepeatRule::weekly,
                   1,
                   RepeatUnit::days,
                   "2027-03-21T02:15:00",
                   {"2027-03-21T02:15:00+01:00", "2027-03-28T03:00:00+02:00", "2027-04-04T02:15:00+02:00"}},
        ChangeCase{"berlin_monthly_from_repeated_hour",
                   "Europe/Berlin",
                   RepeatRule::monthly,
                   1,
                   RepeatUnit::days,
                   "2027-10-31T02:30:00",
                   {"2027-10-31T02:30:00+02:00", "2027-11-30T02:30:00+01:00", "2027-12-30T02:30:00+01:00"}},
        ChangeCase{"berlin_daily_through_repeated_hour",
                   "Europe/Berlin",
                   RepeatRule::daily,
                   1,
                   RepeatUnit::days,
                   "2027-10-30T02:30:00",
                   {"2027-10-30T02:30:00+02:00", "2027-10-31T02:30:00+02:00", "2027-11-01T02:30:00+01:00"}},
        // America/New_York: 02:00 becomes 03:00 on 14 Mar 2027, 02:00 becomes 01:00 on 7 Nov 2027.
        ChangeCase{"new_york_every_two_months_into_skipped_hour",
                   "America/New_York",
                   RepeatRule::custom,
                   2,
                   RepeatUnit::months,
                   "2027-01-14T02:30:00",
                   {"2027-01-14T02:30:00-05:00", "2027-03-14T03:00:00-04:00", "2027-05-14T02:30:00-04:00"}},
        ChangeCase{"new_york_daily_at_the_skipped_hours_start",
                   "America/New_York",
                   RepeatRule::daily,
                   1,
                   RepeatUnit::days,
                   "2027-03-13T02:00:00",
                   {"2027-03-13T02:00:00-05:00", "2027-03-14T03:00:00-04:00", "2027-03-15T02:00:00-04:00"}},
        ChangeCase{"new_york_weekly_through_repeated_hour",
                   "America/New_York",
                   RepeatRule::weekly,
                   1,
                   RepeatUnit::days,
                   "2027-10-31T01:30:00",
                   {"2027-10-31T01:30:00-04:00", "2027-11-07T01:30:00-04:00", "2027-11-14T01:30:00-05:00"}},
        ChangeCase{"new_york_every_two_months_through_repeated_hour",
                   "America/New_York",
                   RepeatRule::custom,
                   2,
                   RepeatUnit::months,
                   "2027-09-07T01:30:00",
                   {"2027-09-07T01:30:00-04:00", "2027-11-07T01:30:00-04:00", "2028-01-07T01:30:00-05:00"}},
        // America/Santiago changes at midnight: 24:00 becomes 23:00 on 3 Apr 2027, 00:00 becomes
        // 01:00 on 5 Sep 2027.
        ChangeCase{"santiago_daily_into_skipped_midnight_hour",
                   "America/Santiago",
                   RepeatRule::daily,
                   1,
                   RepeatUnit::days,
                   "2027-09-04T00:30:00",
                   {"2027-09-04T00:30:00-04:00", "2027-09-05T01:00:00-03:00", "2027-09-06T00:30:00-03:00"}},
        ChangeCase{"santiago_weekly_at_skipped_midnight",
                   "America/Santiago",
                   RepeatRule::weekly,
                   1,
                   RepeatUnit::days,
                   "2027-08-29T00:00:00",
                   {"2027-08-29T00:00:00-04:00", "2027-09-05T01:00:00-03:00", "2027-09-12T00:00:00-03:00"}},
        ChangeCase{"santiago_every_two_months_into_skipped_midnight_hour",
                   "America/Santiago",
                   RepeatRule::custom,
                   2,
                   RepeatUnit::months,
                   "2027-07-05T00:30:00",
                   {"2027-07-05T00:30:00-04:00", "2027-09-05T01:00:00-03:00", "2027-11-05T00:30:00-03:00"}},
        ChangeCase{"santiago_monthly_through_repeated_hour",
                   "America/Santiago",
                   RepeatRule::monthly,
                   1,
                   RepeatUnit::days,
                   "2027-03-03T23:30:00",
                   {"2027-03-03T23:30:00-03:00", "2027-04-03T23:30:00-03:00", "2027-05-03T23:30:00-04:00"}}),
    vexo::test::caseName);

// The subscriptions section: figures of one load, filters and sorting, the alert switches, the
// screen, and the subscription editor.
#include "core/money.h"
#include "core/ops/finance_ops.h"
#include "core/settings/subs_settings.h"
#include "ui/kit/screen_binding.h"
#include "ui/kit/theme.h"
#include "ui/screen_test.h"
#include "ui/subscriptions/renewal_band.h"
#include "ui/subscriptions/sub_editor.h"
#include "ui/subscriptions/subs_data.h"
#include "ui/subscriptions/subs_list.h"
#include "ui/subscriptions/subscriptions_screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace vexo;

namespace {

// Due figures in this file are counted from this fixed day, so the expected days left can be
// worked out by hand. The screen tests set the app clock to the same day.
const QDate kToday(2026, 3, 20);

// Builds a subscription in memory only; its id stays unset until a test sets one or saves it.
// Without a start date there is no day to count payments from, which several tests rely on.
Subscription sub(const QString &name, double price, const QString &cycle = QStringLiteral("Monthly"),
                 std::optional<QDate> start = {}, const QString &status = QStringLiteral("Active"))
{
    Subscription s;
    s.name = name;
    s.price = price;
    s.cycle = cycle;
    s.status = status;
    if (start)
        s.startDate = start->startOfDay();
    return s;
}

TEST(SubsFigures, DueColoursAndWords)
{
    // The edges of the colour bands: up to 7 days is err, 8 to 30 is warn and from 31 on it is
    // muted. Both sides of each edge are checked, so a shifted comparison shows up.
    for (auto [days, tone] :
         {std::pair{7, VColor::err}, {8, VColor::warn}, {30, VColor::warn}, {31, VColor::muted}, {0, VColor::err}})
        EXPECT_EQ(subsDueColor(days), tone) << days;
    EXPECT_EQ(subsBandDue(1), QStringLiteral("in 1 day"));
    EXPECT_EQ(subsBandDue(5), QStringLiteral("in 5 days"));
    EXPECT_EQ(subsRowDue(1), QStringLiteral("1 d"));
    EXPECT_EQ(subsMobileDue(1), QStringLiteral("in 1d"));
    // Zero days has words of its own in all three places, and only the band adds the exclamation
    // mark.
    EXPECT_EQ(subsBandDue(0), QStringLiteral("today!"));
    EXPECT_EQ(subsRowDue(0), QStringLiteral("today"));
    EXPECT_EQ(subsMobileDue(0), QStringLiteral("today"));
    // The first argument is the yearly switch and the second the monthly one; swapping them would
    // still compile and only the two middle cases would notice.
    EXPECT_EQ(subsAlertsLabel(true, true), QStringLiteral("Alerts: all"));
    EXPECT_EQ(subsAlertsLabel(true, false), QStringLiteral("Alerts: yearly"));
    EXPECT_EQ(subsAlertsLabel(false, true), QStringLiteral("Alerts: monthly"));
    EXPECT_EQ(subsAlertsLabel(false, false), QStringLiteral("Alerts: off"));
}

TEST(SubsFigures, TotalsBandAndEndedRows)
{
    // The end date of 1 March lies before today while the stored status is still "Active", so the
    // row must be taken as ended from its date alone.
    Subscription ended = sub(QStringLiteral("Old"), 99, QStringLiteral("Monthly"), QDate(2025, 1, 1));
    ended.willNotRenew = true;
    ended.endDate = QDate(2026, 3, 1).startOfDay();
    // Its monthly payment would next fall on 1 April, 12 days off, but it ends on 25 March. The
    // band below expects 5, so the days left run to the end date here.
    Subscription ending = sub(QStringLiteral("Ending"), 5, QStringLiteral("Monthly"), QDate(2025, 1, 1));
    ending.willNotRenew = true;
    ending.endDate = kToday.addDays(5).startOfDay();
    // Rows keep the order of this list, and the checks below pick them by position: 2 is Old, 3
    // Ending, 4 Gym and 5 Later.
    const SubsSnapshot s = subsSnapshotOf(
        {sub(QStringLiteral("Cloud"), 120, QStringLiteral("Yearly"), QDate(2025, 4, 19)),
         sub(QStringLiteral("Music"), 10, QStringLiteral("Monthly"), QDate(2026, 1, 27)), ended, ending,
         sub(QStringLiteral("Gym"), 30, QStringLiteral("Monthly"), QDate(2026, 1, 1), QStringLiteral("Paused")),
         sub(QStringLiteral("Later"), 1, QStringLiteral("Yearly"), QDate(2026, 4, 20)),
         sub(QStringLiteral("News"), 2, QStringLiteral("Monthly"), std::nullopt, QStringLiteral("Active"))},
        kToday, subs::kAlertsYearly.fallback, subs::kAlertsMonthly.fallback);
    EXPECT_TRUE(s.alertsYearly);
    EXPECT_FALSE(s.alertsMonthly);
    EXPECT_EQ(s.activeCount, 5); // Cloud, Music, Ending, Later, News
    // Yearly prices count as a twelfth: Cloud 120 / 12 = 10, Later 1 / 12. The paused Gym at 30
    // and the ended Old at 99 add nothing.
    EXPECT_DOUBLE_EQ(s.monthlyTotal, 10 + 10 + 5 + 1.0 / 12 + 2);
    // Monthly prices count twelve times: Music 10 gives 120, Ending 5 gives 60 and News 2 gives
    // 24, next to the yearly 120 and 1.
    EXPECT_DOUBLE_EQ(s.yearlyTotal, 120 + 120 + 60 + 1 + 24);
    const SubRow &old = s.rows.at(2);
    EXPECT_TRUE(old.ended);
    EXPECT_FALSE(old.active);
    // Old is also marked as not renewing, so this shows that the ended marker goes before the
    // other one.
    EXPECT_EQ(subsMarker(old), QStringLiteral("ENDED"));
    // The mobile line still names the stored status, in lower case, even for a row that has ended.
    EXPECT_EQ(subsMobileLine(old), QStringLiteral("Monthly \u00B7 won't renew \u00B7 active"));
    EXPECT_EQ(subsMarker(s.rows.at(3)), QStringLiteral("WON'T RENEW"));
    EXPECT_EQ(subsMarker(s.rows.at(4)), QStringLiteral("PAUSED"));
    // Band: Ending (5 days), Music (27th: 7 days), Cloud (30 days); Later (31 days) stays out.
    QStringList band;
    // The band holds indexes into rows, not copies, ordered by days left. Each row in it has a
    // value in daysLeft, which is why it can be dereferenced without a check.
    for (int i : s.band)
        band << s.rows.at(i).sub.name + QLatin1Char('=') + QString::number(*s.rows.at(i).daysLeft);
    EXPECT_EQ(band, (QStringList{QStringLiteral("Ending=5"), QStringLiteral("Music=7"), QStringLiteral("Cloud=30")}));
    EXPECT_EQ(*s.rows.at(5).daysLeft, 31);

    // The status filter compares the stored status: the ended "Active" one is listed.
    SubsFilter f;
    // Gym is paused and drops out; the other six are listed by name.
    f.status = QStringLiteral("Active");
    f.sort = QStringLiteral("name");
    QStringList names;
    for (int i : subsFiltered(s, f))
        names << s.rows.at(i).sub.name;
    EXPECT_EQ(names, (QStringList{QStringLiteral("Cloud"), QStringLiteral("Ending"), QStringLiteral("Later"),
                                  QStringLiteral("Music"), QStringLiteral("News"), QStringLiteral("Old")}));
}

// A load compared with the snapshot on screen: the rows whose look changed, and whether the band
// still holds the same chips; a load of other subscriptions is not compared at all.
TEST(SubsFigures, AReloadNamesTheRowsWhoseLookChanged)
{
    using Edit = std::function<void(QList<Subscription> &)>;
    // Builds the same four subscriptions afresh on each call, so two loads differ only by what the
    // edit did.
    const auto load = [](const Edit &edit) {
        QList<Subscription> subs{sub(QStringLiteral("Cloud"), 120, QStringLiteral("Yearly"), QDate(2025, 4, 19)),
                                 sub(QStringLiteral("Music"), 10, QStringLiteral("Monthly"), QDate(2026, 1, 27)),
                                 sub(QStringLiteral("Gym"), 30, QStringLiteral("Monthly"), QDate(2026, 1, 1)),
                                 sub(QStringLiteral("Later"), 1, QStringLiteral("Yearly"), QDate(2026, 4, 20))};
        // The ids are given before the edit runs, so that an edit can replace one and stand for
        // another subscription in the same place.
        for (int i = 0; i < subs.size(); ++i)
            subs[i].id = i + 1;
        edit(subs);
        return subsSnapshotOf(subs, kToday, true, false);
    };
    // The snapshot on screen is shared and const: a comparison writes its result into the fresh
    // one and leaves this one as it is.
    const auto shown = std::make_shared<const SubsSnapshot>(load([](auto &) {}));
    // The cases below depend on this band, so the test stops here if it differs. Days left are 7
    // for Music, 12 for Gym (1 April) and 30 for Cloud.
    ASSERT_EQ(shown->band, (QList<int>{1, 2, 0})); // Music, Gym, Cloud; Later renews in 31 days
    // The field changed lists row indexes. With compared false it is empty and bandSame is false,
    // so an empty list means "no change" only after a comparison. In the case of the moved start,
    // Later goes from 31 days to 21 (10 April) and enters the band.
    const struct {
        const char *what;
        Edit edit;
        bool compared;
        QList<int> changed;
        bool bandSame;
    } cases[] = {
        {"nothing", [](auto &) {}, true, {}, true},
        {"a price outside the band", [](auto &s) { s[3].price = 2; }, true, {3}, true},
        {"a name in the band", [](auto &s) { s[1].name = QStringLiteral("Tunes"); }, true, {1}, false},
        {"a category in the band", [](auto &s) { s[0].category = QStringLiteral("Work"); }, true, {0}, false},
        {"a note, which no row shows", [](auto &s) { s[0].notes = QStringLiteral("x"); }, true, {}, true},
        {"a pause that leaves the band", [](auto &s) { s[2].status = QStringLiteral("Paused"); }, true, {2}, false},
        {"a start that moves the next payment",
         [](auto &s) { s[3].startDate = QDate(2025, 4, 10).startOfDay(); },
         true,
         {3},
         false},
        {"another subscription in a place", [](auto &s) { s[2].id = 9; }, false, {}, false},
        {"one more subscription",
         [](auto &s) {
             // The new row has no start date and cannot enter the band; it is the different number
             // of rows alone that rules out a comparison.
             s << sub(QStringLiteral("New"), 1);
             s.last().id = 5;
         },
         false,
         {},
         false},
    };
    for (const auto &c : cases) {
        SubsSnapshot fresh = load(c.edit);
        // Fills changed and bandSame of the fresh snapshot. It also remembers which snapshot it
        // was compared with, which comparedWithIt() asks for next.
        compareSubsSnapshots(fresh, shown);
        EXPECT_EQ(fresh.comparedWithIt(shown), c.compared) << c.what;
        EXPECT_EQ(fresh.changed, c.changed) << c.what;
        EXPECT_EQ(fresh.bandSame, c.bandSame) << c.what;
    }
}

TEST(SubsFigures, SortKeys)
{
    // The four rows are picked so that the sort keys disagree: days left are beta 5, Alpha 1,
    // Delta 12 and gamma none, while the monthly costs are 11, 10, 5 and 30.
    Subscription a = sub(QStringLiteral("beta"), 11, QStringLiteral("Monthly"), QDate(2026, 3, 25));
    a.category = QStringLiteral("Zoo");
    // The start date lies one day ahead, so the first payment is the start itself and not a year
    // later.
    Subscription b = sub(QStringLiteral("Alpha"), 120, QStringLiteral("Yearly"), QDate(2026, 3, 21));
    b.category = QStringLiteral("apps");
    Subscription c = sub(QStringLiteral("gamma"), 30, QStringLiteral("Monthly"));
    Subscription d = sub(QStringLiteral("Delta"), 5, QStringLiteral("Monthly"), QDate(2026, 1, 1));
    d.category = QStringLiteral("Zoo");
    const SubsSnapshot s = subsSnapshotOf({a, b, c, d}, kToday, false, true);
    EXPECT_FALSE(s.alertsYearly);
    EXPECT_TRUE(s.alertsMonthly);
    // Each category is listed once, though two rows have "Zoo", and the row without one adds no
    // empty entry. Capitals sort before small letters, which puts "Zoo" ahead of "apps".
    EXPECT_EQ(s.categories, (QStringList{QStringLiteral("Zoo"), QStringLiteral("apps")}));
    // Sorts the same snapshot by one key with no other filter set, and gives back the names for
    // comparison.
    auto order = [&](const QString &key) {
        SubsFilter f;
        f.sort = key;
        QStringList out;
        for (int i : subsFiltered(s, f))
            out << s.rows.at(i).sub.name;
        return out;
    };
    // A row with no next payment comes last, here gamma.
    EXPECT_EQ(order(QStringLiteral("due")), (QStringList{"Alpha", "beta", "Delta", "gamma"}));
    // Highest monthly cost first: 30, 11, 10, 5. Alpha costs 120 a year and is compared as 10, not
    // 120.
    EXPECT_EQ(order(QStringLiteral("costM")), (QStringList{"gamma", "beta", "Alpha", "Delta"}));
    // The row without a category comes first, then the two in "Zoo", then "apps".
    EXPECT_EQ(order(QStringLiteral("category")), (QStringList{"gamma", "beta", "Delta", "Alpha"}));
    // Names sort without regard to case; otherwise "Alpha" and "Delta" would both stand before
    // "beta".
    EXPECT_EQ(order(QStringLiteral("name")), (QStringList{"Alpha", "beta", "Delta", "gamma"}));
    SubsFilter yearly;
    yearly.cycle = QStringLiteral("Yearly");
    EXPECT_EQ(subsFiltered(s, yearly).size(), 1);
}

// The name key is the name in lower case, plain ASCII names and others alike.
TEST(SubsFigures, NameKeysAreLowerCaseNames)
{
    const QStringList names{QStringLiteral("NETFLIX Plus 4K"), QStringLiteral("\u00C9T\u00C9 Radio"),
                            QStringLiteral("ZDF[]@`{}"), QStringLiteral("\u0130stanbul Maps"), QString()};
    QList<Subscription> subs;
    for (const QString &n : names)
        subs << sub(n, 1);
    const SubsSnapshot s = subsSnapshotOf(subs, kToday, true, false);
    ASSERT_EQ(s.rows.size(), names.size());
    for (const SubRow &r : s.rows)
        EXPECT_EQ(r.nameLower, r.sub.name.toLower()) << r.sub.name.toStdString();
}

TEST(SubsEditorRules, EndDateProposalAndAddresses)
{
    // The proposal is the first payment day after today: from 15 January the monthly steps pass 15
    // February and 15 March and stop at 15 April.
    EXPECT_EQ(proposedEndDate(QStringLiteral("Monthly"), QDate(2026, 1, 15), kToday), QDate(2026, 4, 15));
    EXPECT_EQ(proposedEndDate(QStringLiteral("Monthly"), std::nullopt, kToday), kToday);
    // A yearly start on 29 February falls on the 28th in years without that day; 28 February 2026
    // is already past, so 2027 is proposed.
    EXPECT_EQ(proposedEndDate(QStringLiteral("Yearly"), QDate(2024, 2, 29), kToday), QDate(2027, 2, 28));
    // Spaces around the address are ignored, and so is the case of the scheme in the next check.
    EXPECT_TRUE(subsOpenableUrl(QStringLiteral(" https://example.com/account ")));
    EXPECT_TRUE(subsOpenableUrl(QStringLiteral("HTTP://example.com")));
    for (const char *bad : {"file:///etc/passwd", "javascript:alert(1)", "example.com", "ftp://x.org", "https://"})
        EXPECT_FALSE(subsOpenableUrl(QString::fromUtf8(bad))) << bad;
}

// Runs the real screen over the test store with the clock held at kToday. A test saves with add(),
// shows the screen with open() and calls settle() after each change made to the store, before it
// looks at the widgets.
class SubsScreenTest : public test::ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        fixClock(QDateTime(kToday, QTime(12, 0)));
        // subsPlatform() gives out shared hooks that a test may replace, so a copy is kept and put
        // back in TearDown() to keep one test from affecting the next.
        m_saved = subsPlatform();
    }
    void TearDown() override
    {
        // settle() dereferences the screen, so it is skipped when a test never opened one. The
        // screen then goes before the hooks and the store are taken down, as it uses both.
        if (m_screen)
            settle();
        m_screen.reset();
        subsPlatform() = m_saved;
        ScreenTest::TearDown();
    }
    // Saves to the store and returns the subscription with its id, which the editor needs to
    // change that record instead of adding another.
    Subscription add(Subscription s)
    {
        s.id = blockOn(ops::saveSubscription(store(), s));
        return s;
    }
    // The default width gives the wide layout. The fixture owns the screen, so the pointer is good
    // until TearDown() or another call of open().
    SubscriptionsScreen *open(int width = 1100)
    {
        m_screen = std::make_unique<SubscriptionsScreen>();
        m_screen->resize(width, 760);
        m_screen->show();
        settle();
        return m_screen.get();
    }
    // Waits until the screen has taken in the latest load. The ASSERT ends only this function when
    // it fails; the calling test goes on.
    void settle()
    {
        ASSERT_TRUE(settleReload([&] { return m_screen->applied(); }, *m_screen->binding()->live(),
                                 [&] { return m_screen->loading(); }));
    }
    // Reads the store and not the screen, so it proves what was saved. It gives the first match,
    // or nothing once the subscription is gone.
    std::optional<Subscription> byName(const QString &name)
    {
        for (const Subscription &s : blockOn(ops::subscriptions(store())))
            if (s.name == name)
                return s;
        return std::nullopt;
    }
    std::unique_ptr<SubscriptionsScreen> m_screen;
    SubsPlatform m_saved;
};

TEST_F(SubsScreenTest, PillsBandAlertsAndFilters)
{
    SubscriptionsScreen *s = open();
    EXPECT_EQ(s->pillTexts(), (QStringList{subsMonthlyPill(0), subsYearlyPill(0), QStringLiteral("0 active")}));
    EXPECT_EQ(s->list()->subsModel()->rowCount(), 0);
    EXPECT_FALSE(s->findChild<SubsBand *>(QStringLiteral("band"))->isVisible());

    // Yearly from 21 March 2025, so the next payment is tomorrow.
    Subscription cloud = sub(QStringLiteral("Cloud"), 120, QStringLiteral("Yearly"), QDate(2025, 3, 21));
    cloud.category = QStringLiteral("Storage");
    add(cloud);
    add(sub(QStringLiteral("Music"), 12, QStringLiteral("Monthly"), QDate(2026, 1, 31)));
    settle();
    // Monthly 120 / 12 + 12 = 22, yearly 120 + 12 * 12 = 264.
    EXPECT_EQ(s->pillTexts(), (QStringList{subsMonthlyPill(22), subsYearlyPill(264), QStringLiteral("2 active")}));
    EXPECT_EQ(s->findChild<SubsBand *>(QStringLiteral("band"))->chipCount(),
              2); // 1 day and 8 days (31 Jan, 28 Feb, then the 28th)
    // Each month is counted from the payment before it and not from the start, so after February
    // the day stays at the 28th and does not return to the 31st.
    EXPECT_EQ(s->snapshot()->rows.at(1).next, QDate(2026, 3, 28));
    EXPECT_EQ(s->list()->subsModel()->rowAt(0).sub.name, QStringLiteral("Cloud"));

    // Alerts: both off, then monthly on.
    test::storeText(subs::kAlertsYearly, QStringLiteral("0"));
    // The value was written straight to the store, so the screen learns of it only through its
    // reload.
    settle();
    EXPECT_EQ(s->top()->findChild<QToolButton *>(QStringLiteral("alertsButton"))->text(),
              QStringLiteral("Alerts: off"));
    // The argument picks the switch, false being the monthly one; it does not mean "off". The
    // stored value becomes "1".
    blockOn(s->toggleAlerts(false));
    settle();
    EXPECT_EQ(test::storedText(subs::kAlertsMonthly), QStringLiteral("1"));
    EXPECT_EQ(s->top()->findChild<QToolButton *>(QStringLiteral("alertsButton"))->text(),
              QStringLiteral("Alerts: monthly"));

    // Choosing the same cycle a second time clears the filter, so the count goes from 1 back to 2.
    s->toggleCycleFilter(QStringLiteral("Yearly"));
    EXPECT_EQ(s->list()->subsModel()->rowCount(), 1);
    s->toggleCycleFilter(QStringLiteral("Yearly"));
    EXPECT_EQ(s->list()->subsModel()->rowCount(), 2);
    s->setCategoryFilter(QStringLiteral("Storage"));
    EXPECT_EQ(s->list()->subsModel()->rowCount(), 1);
    // A category set from code must also move the combo box, or the screen would show a choice
    // that is not in force.
    EXPECT_EQ(s->top()->findChild<QComboBox *>(QStringLiteral("subsCategory"))->currentText(),
              QStringLiteral("Storage"));
    s->setCategoryFilter(std::nullopt);
    s->setSort(QStringLiteral("costM"));
    EXPECT_EQ(s->list()->subsModel()->rowAt(0).sub.name, QStringLiteral("Music")); // 12 a month beats 120 a year
    // An empty key falls back to the default order by due date.
    s->setSort(QString());
    EXPECT_EQ(s->filter().sort, QStringLiteral("due"));

    s->resize(420, 760);
    // Lets the event loop run so that the new size reaches the layout before it is checked. The
    // band is then hidden although it still has two payments to show.
    QTest::qWait(50);
    EXPECT_TRUE(s->narrow());
    EXPECT_FALSE(s->findChild<SubsBand *>(QStringLiteral("band"))->isVisible());
    EXPECT_TRUE(s->list()->subsDelegate()->narrow());
}

TEST_F(SubsScreenTest, AnAlertSwitchThatCannotBeStoredFlipsBackAndSaysWhy)
{
    SubscriptionsScreen *s = open();
    QAction *monthly = nullptr;
    for (QAction *a :
         s->top()->findChild<QToolButton *>(QStringLiteral("alertsButton"))->findChild<QMenu *>()->actions())
        if (a->text() == QLatin1String("Notify for monthly renewals"))
            monthly = a;
    // The action is found by its text and used below through the pointer, so the test has to stop
    // if the text no longer matches.
    ASSERT_TRUE(monthly);
    EXPECT_FALSE(monthly->isChecked());
    blockOn(store().refuseWrites(QStringLiteral("the data folder is being moved")));
    // Triggering a checkable action flips its tick at once, before the refused write is known.
    // That is why the tick is checked again only after the message has appeared.
    monthly->trigger();
    ASSERT_TRUE(test::waitFor([&] { return !test::snackText(s).isEmpty(); }));
    EXPECT_TRUE(test::snackText(s).startsWith(QStringLiteral("Could not change the renewal alerts: ")));
    EXPECT_FALSE(monthly->isChecked());
    EXPECT_EQ(s->top()->findChild<QToolButton *>(QStringLiteral("alertsButton"))->text(),
              QStringLiteral("Alerts: yearly"));
    blockOn(store().allowWrites());
    // Nothing was stored, not even "0", so the setting still follows its default.
    EXPECT_EQ(test::storedText(subs::kAlertsMonthly), std::nullopt);
}

TEST(SubsTotals, AddedInWholeCents)
{
    // 0.30 + 9.15 + 0.55 is 10.000000000000002 in binary.
    QList<Subscription> subs;
    // In cents this is 30 + 915 + 55 = 1000, exactly 10.00.
    for (double price : {0.30, 9.15, 0.55})
        subs << sub(QStringLiteral("x"), price, QStringLiteral("Monthly"), QDate(2026, 1, 1));
    subs << sub(QStringLiteral("y"), 10, QStringLiteral("Yearly"), QDate(2026, 1, 1));
    const SubsSnapshot snap =
        subsSnapshotOf(subs, kToday, vexo::subs::kAlertsYearly.fallback, vexo::subs::kAlertsMonthly.fallback);
    // EXPECT_EQ is needed here: EXPECT_DOUBLE_EQ allows a few units in the last place and would
    // accept the binary sum as well.
    EXPECT_EQ(snap.monthlyTotal, 10 + 10.0 / 12);
    EXPECT_EQ(snap.yearlyTotal, 130.0);
}

TEST_F(SubsScreenTest, EditorAddsEditsAndProposesAnEndDate)
{
    SubscriptionsScreen *s = open();
    {
        // Without a subscription the editor adds a new one, so there is nothing to delete and no
        // stored site to open. The block ends the editor before the next one reads the saved
        // record.
        SubEditor ed(s, std::nullopt);
        EXPECT_EQ(ed.titleLabel()->text(), QStringLiteral("Add subscription"));
        EXPECT_EQ(ed.findChild<QPushButton *>(QStringLiteral("openSiteButton")), nullptr);
        EXPECT_EQ(ed.findChild<QPushButton *>(QStringLiteral("delete")), nullptr);
        // A name of spaces counts as empty, and saving it stores nothing.
        ed.findChild<QLineEdit *>(QStringLiteral("subName"))->setText(QStringLiteral("  "));
        blockOn(ed.save());
        EXPECT_TRUE(blockOn(ops::subscriptions(store())).isEmpty());
        ed.findChild<QLineEdit *>(QStringLiteral("subName"))->setText(QStringLiteral("Stream"));
        // The whole text must be a number; a number at its start is not enough. After the refusal
        // the same editor can be corrected and saved.
        ed.findChild<QLineEdit *>(QStringLiteral("priceEdit"))->setText(QStringLiteral("9.99 a month"));
        blockOn(ed.save());
        EXPECT_EQ(ed.findChild<QLabel *>(QStringLiteral("editorError"))->text(),
                  QStringLiteral("Not a number: 9.99 a month"));
        EXPECT_TRUE(blockOn(ops::subscriptions(store())).isEmpty());
        ed.findChild<QLineEdit *>(QStringLiteral("priceEdit"))
            ->setText(QStringLiteral("9,5")); // the finance reading: a comma is the decimal point
        ed.findChild<QLineEdit *>(QStringLiteral("urlEdit"))->setText(QStringLiteral("https://example.com"));
        blockOn(ed.save());
        EXPECT_EQ(ed.result(), QDialog::Accepted);
    }
    Subscription saved = *byName(QStringLiteral("Stream"));
    EXPECT_EQ(saved.price, 9.5);
    EXPECT_EQ(saved.cycle, QStringLiteral("Monthly"));
    EXPECT_EQ(saved.status, QStringLiteral("Active"));
    EXPECT_FALSE(saved.startDate);
    {
        // Opened again from the stored record: the price is written with two decimals, and on
        // saving the text "9.50" must be read back as 9.5.
        SubEditor ed(s, saved);
        EXPECT_EQ(ed.titleLabel()->text(), QStringLiteral("Stream"));
        EXPECT_EQ(ed.findChild<QLineEdit *>(QStringLiteral("priceEdit"))->text(), QStringLiteral("9.50"));
        EXPECT_EQ(ed.findChild<QLabel *>(QStringLiteral("startLabel"))->text(), QStringLiteral("No start date"));
        ed.setWillNotRenew(true);
        EXPECT_EQ(ed.endDate(), kToday); // no start date: today
        // Clearing the mark first makes the next tick propose a new end date, this time from the
        // start date set below.
        ed.setWillNotRenew(false);
        ed.setStartDate(QDate(2026, 1, 15));
        // Goes through the check box instead of the setter, to show that a click by the user leads
        // to the same proposal.
        ed.findChild<QCheckBox *>(QStringLiteral("renewBox"))->click();
        EXPECT_TRUE(ed.willNotRenew());
        EXPECT_EQ(ed.endDate(), QDate(2026, 4, 15));
        EXPECT_EQ(ed.findChild<QLabel *>(QStringLiteral("endLabel"))->text(), QStringLiteral("Runs until 15 Apr 2026"));
        ed.chooseCycle(QStringLiteral("Yearly")); // does not move the end date
        EXPECT_EQ(ed.endDate(), QDate(2026, 4, 15));
        blockOn(ed.save());
    }
    saved = *byName(QStringLiteral("Stream"));
    EXPECT_EQ(saved.price, 9.5);
    EXPECT_TRUE(saved.willNotRenew);
    EXPECT_EQ(saved.endDate->date(), QDate(2026, 4, 15));
    EXPECT_EQ(saved.cycle, QStringLiteral("Yearly"));
    {
        SubEditor ed(s, saved);
        // Taking the mark away must also remove the stored end date on saving.
        ed.setWillNotRenew(false);
        blockOn(ed.save());
    }
    EXPECT_FALSE(byName(QStringLiteral("Stream"))->endDate);
}

TEST_F(SubsScreenTest, OpenSiteTakesOnlyAStoredWebAddress)
{
    QList<QUrl> opened;
    // Records the addresses instead of opening a browser. It holds a reference to the local list,
    // so it must not outlive this test; TearDown() puts the earlier hook back.
    subsPlatform().openUrl = [&](const QUrl &u) {
        opened << u;
        return true;
    };
    SubscriptionsScreen *s = open();
    Subscription typed = add(sub(QStringLiteral("Typed"), 1));
    {
        SubEditor ed(s, typed);
        ed.findChild<QLineEdit *>(QStringLiteral("urlEdit"))->setText(QStringLiteral("https://example.com"));
        // The button depends on the record the editor was opened with, not on the text in the
        // field.
        EXPECT_EQ(ed.findChild<QPushButton *>(QStringLiteral("openSiteButton")), nullptr); // typed, not saved
    }
    Subscription local = sub(QStringLiteral("Local"), 1);
    local.url = QStringLiteral("file:///etc/passwd");
    local = add(local);
    {
        SubEditor ed(s, local);
        // A stored address of another kind still gets the button; it is the click that refuses it,
        // with a message and without calling openUrl.
        ASSERT_TRUE(ed.findChild<QPushButton *>(QStringLiteral("openSiteButton")));
        ed.findChild<QPushButton *>(QStringLiteral("openSiteButton"))->click();
        EXPECT_TRUE(opened.isEmpty());
        EXPECT_TRUE(ed.findChild<QLabel *>(QStringLiteral("editorError"))
                        ->text()
                        .startsWith(QStringLiteral("Only web addresses")));
    }
    Subscription web = sub(QStringLiteral("Web"), 1);
    web.url = QStringLiteral("https://example.com/cancel");
    web = add(web);
    SubEditor ed(s, web);
    ed.findChild<QPushButton *>(QStringLiteral("openSiteButton"))->click();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first(), QUrl(QStringLiteral("https://example.com/cancel")));
    EXPECT_NE(ed.result(), QDialog::Accepted); // stays open
    // Removing works on the stored record, so the check below asks the store.
    blockOn(ed.remove());
    EXPECT_FALSE(byName(QStringLiteral("Web")));
}

} // namespace

// The Sections, Appearance, Options and Diagnostics cards of Settings.
#include "core/money.h"
#include "core/settings/dashboard_settings.h"
#include "core/settings/finance_settings.h"
#include "core/settings/settings_page_settings.h"
#include "core/settings/shell_settings.h"
#include "core/settings/workout_settings.h"
#include "core/testing/fail_next_write.h"
#include "core/units.h"
#include "services/error_log.h"
#include "settings_test_kit.h"
#include "ui/kit/segmented_control.h"
#include "ui/settings/appearance_card.h"
#include "ui/settings/card_look.h"
#include "ui/settings/diagnostics_card.h"
#include "ui/settings/options_card.h"
#include "ui/settings/recent_errors_dialog.h"
#include "ui/settings/section_row.h"
#include "ui/settings/sections_card.h"
#include "ui/settings/settings_card.h"
#include "ui/settings/settings_fields.h"
#include "ui/settings/settings_switch.h"
#include "ui/settings/time_pick_dialog.h"
#include "ui/widgets/section_intro.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <qcoro/qcorosignal.h>

using namespace vexo;
using namespace vexo::test;

namespace {

// Opens the Settings page, works its cards by mouse, keys and direct coroutine calls, and checks
// the outcome in the widgets, the stored text and the change counters. The fixture swaps two
// shared hooks, the time picker and the link opener, for lambdas that record each request; the
// picker takes its answers from a queue, so a test fills `picks` before it calls pickWindow. A
// click may only start work that ends on the event loop, so waitFor follows it, while a coroutine
// called directly goes through blockOn. Tests of the real dialog put pickDayTime into the hook or
// call it themselves.
class LookCards : public SettingsTest {
protected:
    // The base fixture comes up first here and goes down last in TearDown, so the resets and hooks
    // run while it stands. Money, Units and the error log are shared by the whole process: a
    // currency or log entry left by one test would show in the next.
    void SetUp() override
    {
        SettingsTest::SetUp();
        Money::_reset();
        Units::_reset();
        ErrorLog::instance().resetForTests();
        // The hook is kept before it is replaced, so that TearDown can put back exactly what was
        // there.
        m_picker = SectionsCard::pickTime();
        // Stands in for the dialog: it notes the help text and the start time, then hands out the
        // next answer. With the queue empty it answers like a cancel, so takeFirst is never called
        // on an empty list.
        SectionsCard::pickTime() =
            [this](QWidget *, QString help, QTime initial,
                   std::function<QCoro::Task<>(QTime)> save) -> QCoro::Task<std::optional<QTime>> {
            pickerAsked.append({help, initial});
            if (picks.isEmpty())
                co_return std::nullopt;
            const std::optional<QTime> picked = picks.takeFirst();
            // A picked time is saved before it is returned, in the same order as the real picker.
            // A cancel leaves without calling the save.
            if (picked && save)
                co_await save(*picked);
            co_return picked;
        };
        m_opener = OptionsCard::openUrl();
        // Returning true reports the link as opened, so the card goes on as usual while no browser
        // starts.
        OptionsCard::openUrl() = [this](const QUrl &u) {
            opened.append(u);
            return true;
        };
    }
    void TearDown() override
    {
        // Both lambdas hold `this`, so they must leave the hooks before the fixture object is
        // gone.
        SectionsCard::pickTime() = m_picker;
        OptionsCard::openUrl() = m_opener;
        // The palette is shared as well, and the appearance test leaves it light.
        switchPalette(false);
        Money::_reset();
        Units::_reset();
        ErrorLog::instance().resetForTests();
        SettingsTest::TearDown();
    }
    // Gives the card's body as a T, or null when the body has another type. The key must name a
    // card of the page, as the result of card() is used directly.
    template <typename T>
    T *body(SettingsScreen &page, const char *key)
    {
        return qobject_cast<T *>(page.card(QString::fromLatin1(key))->body());
    }
    // Reads the stored text past the card. Nullopt and empty text are different answers: a cleared
    // window start compares equal to QString(), while a secret looked up this way gives nullopt.
    template <settings::Handle H>
    std::optional<QString> setting(const H &h)
    {
        return test::storedText(h);
    }

    QList<std::pair<QString, QTime>> pickerAsked;
    // Handed out from the front; a nullopt entry plays the user who cancels.
    QList<std::optional<QTime>> picks;
    QList<QUrl> opened;

private:
    SectionsCard::TimePicker m_picker;
    std::function<bool(const QUrl &)> m_opener;
};

// ---- sections ----

TEST(SectionsOrder, AMoveChangesOnlyItsGroupsSlots)
{
    const QList<PortalSection> order = settingsSectionOrder(QString());
    // The last life section to the top of the life group.
    const QList<PortalSection> life = [&] {
        QList<PortalSection> out;
        for (PortalSection s : order)
            if (sectionGroup(s) == NavGroup::life)
                out.append(s);
        return out;
    }();
    // Both indexes count inside the group, not in the whole list. With seven life sections this is
    // the move from 6 to 0.
    const std::optional<QList<PortalSection>> next = reorderInGroup(order, NavGroup::life, int(life.size()) - 1, 0);
    ASSERT_TRUE(next);
    // Every section outside the life group must keep its index in the whole list, so the move may
    // only refill the slots that life sections held before.
    for (int i = 0; i < order.size(); ++i)
        if (sectionGroup(order[i]) != NavGroup::life)
            EXPECT_EQ((*next)[i], order[i]) << i;
    QList<PortalSection> lifeAfter;
    for (PortalSection s : *next)
        if (sectionGroup(s) == NavGroup::life)
            lifeAfter.append(s);
    QList<PortalSection> expected = life;
    // Last to first shifts the others down by one: a, b, c becomes c, a, b.
    expected.prepend(expected.takeLast());
    EXPECT_EQ(lifeAfter, expected);
    // Out of the group, in place, or far past the end (clamped).
    EXPECT_FALSE(reorderInGroup(order, NavGroup::play, 2, 0));
    EXPECT_FALSE(reorderInGroup(order, NavGroup::play, 1, 1));
    // The play group has two sections, so 99 is cut down to slot 1 and gaming, which was first,
    // ends up behind backlog.
    const auto play = reorderInGroup(order, NavGroup::play, 0, 99);
    ASSERT_TRUE(play);
    EXPECT_LT(play->indexOf(PortalSection::backlog), play->indexOf(PortalSection::gaming));
}

// The rules are stored before the page opens because the card takes them in on load. Each case
// then passes its own time to redraw, so the result does not hang on the hour at which the test
// runs.
TEST_F(LookCards, AvailabilityFollowsTheWindowTheSwitchAndTheClock)
{
    // A window that runs past midnight: 23:00 and 1:00 fall inside, 12:00 does not, and neither
    // does 2:00, as the end itself is excluded.
    test::storeText(shell_settings::ruleFrom(PortalSection::gaming), QStringLiteral("22:00"));
    test::storeText(shell_settings::ruleTo(PortalSection::gaming), QStringLiteral("2:00"));
    // Equal ends stand for the whole day, which is why 3:00 counts as available although it lies
    // far from 18:00.
    test::storeText(shell_settings::ruleFrom(PortalSection::focus), QStringLiteral("18:00"));
    test::storeText(shell_settings::ruleTo(PortalSection::focus), QStringLiteral("18:00"));
    // Journal has a window but is switched off. At 10:00, well inside 9:05 to 17:30, it is still
    // hidden: the switch outranks the window.
    test::storeText(shell_settings::ruleEnabled(PortalSection::journal), QStringLiteral("false"));
    test::storeText(shell_settings::ruleFrom(PortalSection::journal), QStringLiteral("9:05"));
    test::storeText(shell_settings::ruleTo(PortalSection::journal), QStringLiteral("17:30"));
    auto page = openPage();
    auto *card = body<SectionsCard>(*page, "sections");
    ASSERT_NE(card, nullptr);
    struct Case {
        PortalSection section;
        QTime at;
        QString label;
    };
    const QList<Case> cases = {
        {PortalSection::gaming, QTime(23, 0), kAvailableNow},  {PortalSection::gaming, QTime(1, 0), kAvailableNow},
        {PortalSection::gaming, QTime(12, 0), kHiddenNow},     {PortalSection::gaming, QTime(2, 0), kHiddenNow},
        {PortalSection::focus, QTime(3, 0), kAvailableNow},    {PortalSection::journal, QTime(10, 0), kHiddenNow},
        {PortalSection::backlog, QTime(10, 0), kAvailableNow},
    };
    for (const Case &c : cases) {
        card->redraw(c.at);
        EXPECT_EQ(card->row(c.section)->availability()->text(), c.label)
            << sectionName(c.section).toStdString() << " " << c.at.toString().toStdString();
    }
    SectionRow *focus = card->row(PortalSection::focus);
    EXPECT_EQ(focus->findChild<QPushButton *>(QStringLiteral("windowButton"))->text(),
              QStringLiteral("18:00\u201318:00"));
    // isHidden speaks of the button itself, while isVisible would also depend on its parents being
    // on screen.
    EXPECT_FALSE(focus->clearButton()->isHidden());
    SectionRow *journal = card->row(PortalSection::journal);
    // The store holds the hour without a leading zero, and the button pads it: 9:05 is shown as
    // 09:05.
    EXPECT_EQ(journal->findChild<QPushButton *>(QStringLiteral("windowButton"))->text(),
              QStringLiteral("09:05\u201317:30"));
    // While a section is off its window stays readable but cannot be picked anew. Clearing it
    // remains possible, as the end of this test shows.
    EXPECT_FALSE(journal->findChild<QPushButton *>(QStringLiteral("windowButton"))->isEnabled());
    EXPECT_FALSE(journal->enabledSwitch()->isChecked());
    EXPECT_TRUE(card->row(PortalSection::backlog)->clearButton()->isHidden());
    EXPECT_EQ(card->row(PortalSection::backlog)->findChild<QPushButton *>(QStringLiteral("windowButton"))->text(),
              kAlwaysAvailable);
    // The pinned group holds Assistant and Review only; the dashboard has no row.
    EXPECT_EQ(card->groupList(NavGroup::pinned)->rows().size(), 2);
    EXPECT_EQ(card->row(PortalSection::dashboard), nullptr);

    // "Clear window" works on a section that is off.
    QTest::mouseClick(journal->clearButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return journal->clearButton()->isHidden(); }));
    // Clearing leaves empty text in the setting and does not turn the section back on; window and
    // switch are stored apart.
    EXPECT_EQ(setting(shell_settings::ruleFrom(PortalSection::journal)), QString());
    EXPECT_EQ(setting(shell_settings::ruleEnabled(PortalSection::journal)), QStringLiteral("false"));
}

TEST_F(LookCards, TheSwitchKeepsTheWindowAndTheOrderIsStoredAfterAMove)
{
    test::storeText(shell_settings::ruleFrom(PortalSection::gaming), QStringLiteral("18:00"));
    test::storeText(shell_settings::ruleTo(PortalSection::gaming), QStringLiteral("23:00"));
    auto page = openPage();
    auto *card = body<SectionsCard>(*page, "sections");
    SectionRow *gaming = card->row(PortalSection::gaming);
    QTest::mouseClick(gaming->enabledSwitch(), Qt::LeftButton);
    // The click returns before the change is through, so the test waits for the card's rules. Once
    // they show the new state, the stored text must agree with it.
    ASSERT_TRUE(waitFor([&] { return !card->rules().value(PortalSection::gaming).enabled; }));
    EXPECT_EQ(setting(shell_settings::ruleEnabled(PortalSection::gaming)), QStringLiteral("false"));
    EXPECT_FALSE(gaming->findChild<QPushButton *>(QStringLiteral("windowButton"))->isEnabled());
    QTest::mouseClick(gaming->enabledSwitch(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return card->rules().value(PortalSection::gaming).enabled; }));
    // Going off and on again must not have touched the stored window.
    EXPECT_EQ(setting(shell_settings::ruleFrom(PortalSection::gaming)), QStringLiteral("18:00"));
    EXPECT_EQ(gaming->findChild<QPushButton *>(QStringLiteral("windowButton"))->text(),
              QStringLiteral("18:00\u201323:00"));

    const QList<PortalSection> before = card->order();
    // Index 6 is the last of the seven life sections, here journal, which the final check finds at
    // the top.
    blockOn(card->reorderWithinGroup(NavGroup::life, 6, 0));
    // The card has to arrive at the same order as the plain function tested above when that is
    // given the order from before the move. Dereferencing its result needs a valid move, which 6
    // to 0 is.
    EXPECT_EQ(card->order(), *reorderInGroup(before, NavGroup::life, 6, 0));
    QStringList names;
    for (PortalSection s : card->order())
        names << sectionName(s);
    // The whole order is stored as section names joined by commas, not just the group that
    // changed.
    EXPECT_EQ(setting(settings_page::kSectionOrder), names.join(QLatin1Char(',')));
    EXPECT_EQ(card->groupList(NavGroup::life)->rows().first()->section(), PortalSection::journal);
}

// pickWindow asks for the start, then for the end, and nothing is stored until both are answered.
TEST_F(LookCards, TheWindowIsPickedFromThenUntilAndACancelChangesNothing)
{
    auto page = openPage();
    auto *card = body<SectionsCard>(*page, "sections");
    SectionRow *gaming = card->row(PortalSection::gaming);
    // The counter moves with each data change, so an equal value afterwards proves that the
    // cancelled pick wrote nothing.
    const qint64 before = store().dataChanged.value();
    // The start is answered and the end cancelled, so the 20:00 already picked has to be dropped.
    picks = {QTime(20, 0), std::nullopt};
    blockOn(card->pickWindow(PortalSection::gaming));
    ASSERT_EQ(pickerAsked.size(), 2);
    EXPECT_EQ(pickerAsked[0].first, QStringLiteral("Gaming \u2014 available FROM"));
    // With no window stored the two questions begin at 18:00 and 23:59.
    EXPECT_EQ(pickerAsked[0].second, QTime(18, 0));
    EXPECT_EQ(pickerAsked[1].first, QStringLiteral("Gaming \u2014 available UNTIL"));
    EXPECT_EQ(pickerAsked[1].second, QTime(23, 59));
    EXPECT_EQ(store().dataChanged.value(), before);
    EXPECT_EQ(gaming->findChild<QPushButton *>(QStringLiteral("windowButton"))->text(), kAlwaysAvailable);

    picks = {QTime(9, 5), QTime(17, 0)};
    blockOn(card->pickWindow(PortalSection::gaming));
    EXPECT_EQ(setting(shell_settings::ruleFrom(PortalSection::gaming)), QStringLiteral("9:05"));
    EXPECT_EQ(setting(shell_settings::ruleTo(PortalSection::gaming)), QStringLiteral("17:00"));
    EXPECT_EQ(gaming->findChild<QPushButton *>(QStringLiteral("windowButton"))->text(),
              QStringLiteral("09:05\u201317:00"));
    // The next pick starts at the stored times.
    pickerAsked.clear();
    // A cancel at the first question ends the pick, so the second one is never put and only one
    // request is recorded.
    picks = {std::nullopt};
    blockOn(card->pickWindow(PortalSection::gaming));
    ASSERT_EQ(pickerAsked.size(), 1);
    EXPECT_EQ(pickerAsked[0].second, QTime(9, 5));
}

// ---- appearance ----

TEST_F(LookCards, ThePaletteIsLocalButCurrencyUnitAndNameAreDataChanges)
{
    auto page = openPage();
    auto *card = body<AppearanceCard>(*page, "appearance");
    ASSERT_NE(card, nullptr);
    ASSERT_EQ(card->findChild<QComboBox *>(QStringLiteral("currencyBox"))->count(), 46);
    EXPECT_EQ(card->findChild<QComboBox *>(QStringLiteral("currencyBox"))->itemText(0),
              QStringLiteral("EUR \u00B7 \u20AC \u2014 Euro"));
    // Item i must carry the code of currency i, since the rest of the card goes by the item data
    // and not by the text shown.
    for (int i = 0; i < 46; ++i)
        EXPECT_EQ(card->findChild<QComboBox *>(QStringLiteral("currencyBox"))->itemData(i).toString(),
                  Money::currencies()[i].code);

    // Two counters tell the kinds of change apart. A palette click must raise themeRev by exactly
    // one and leave dataChanged alone, even though the choice is written to a setting.
    const int rev = themeRev().value();
    int data = store().dataChanged.value();
    QTest::mouseClick(card->paletteToggle()->segment(1), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return themeRev().value() == rev + 1; }));
    EXPECT_TRUE(Vexo::light);
    EXPECT_EQ(setting(shell_settings::kLightTheme), QStringLiteral("light"));
    EXPECT_EQ(store().dataChanged.value(), data);
    // The selected segment again: nothing.
    QTest::mouseClick(card->paletteToggle()->segment(1), Qt::LeftButton);
    // Nothing signals that a click had no effect, so the event loop gets 20 ms in which a wrong
    // second switch could show up.
    QTest::qWait(20);
    EXPECT_EQ(themeRev().value(), rev + 1);

    blockOn(card->pickCurrency(QStringLiteral("USD")));
    EXPECT_GT(store().dataChanged.value(), data);
    EXPECT_EQ(setting(fin::kCurrency), QStringLiteral("USD"));
    EXPECT_EQ(card->findChild<QComboBox *>(QStringLiteral("currencyBox"))->currentData().toString(),
              QStringLiteral("USD"));
    // The hint writes the sample 1234.5 through Money, and so does the expected text, which
    // therefore follows the currency just picked.
    EXPECT_EQ(card->findChild<QLabel *>(QStringLiteral("currencyHintLabel"))->text(),
              QStringLiteral("Changes how amounts are written \u2014 ") + Money::fmt(1234.5) +
                  QStringLiteral(". Existing numbers are not converted."));

    EXPECT_TRUE(card->findChild<QLabel *>(QStringLiteral("weightHintLabel"))
                    ->text()
                    .startsWith(QStringLiteral("Workout weights show as 20 kg \u2014")));
    // Read again, because the currency pick has already raised the counter and the old value would
    // let the next wait pass too early.
    data = store().dataChanged.value();
    QTest::mouseClick(card->unitToggle()->segment(1), Qt::LeftButton);
    // The change notice follows the stored value by a turn of the event loop.
    ASSERT_TRUE(waitFor([&] {
        return setting(workout_settings::kWeightInPounds) == QStringLiteral("lb") && store().dataChanged.value() > data;
    }));
    // The sample weight stays 20 kg and only its unit changes: 20 times 2.2046 is 44.09, shown as
    // 44.1.
    EXPECT_TRUE(card->findChild<QLabel *>(QStringLiteral("weightHintLabel"))
                    ->text()
                    .startsWith(QStringLiteral("Workout weights show as 44.1 lb \u2014")));

    data = store().dataChanged.value();
    // The blanks around the name are typed but not stored, so the wait is for the bare name.
    QTest::keyClicks(card->nameField(), QStringLiteral(" Ann "));
    ASSERT_TRUE(waitFor([&] {
        return setting(dash_settings::kUserName) == QStringLiteral("Ann") && store().dataChanged.value() > data;
    }));
    card->nameField()->selectAll();
    QTest::keyClick(card->nameField(), Qt::Key_Backspace);
    // An emptied field is stored as empty text. A removed setting would read as nullopt and not
    // match here.
    ASSERT_TRUE(waitFor([&] { return setting(dash_settings::kUserName) == QString(); }));
}

TEST_F(LookCards, TheStoredNameFillsTheField)
{
    // Stored before the page opens, so the name reaches the field through the load and not through
    // typing.
    test::storeText(dash_settings::kUserName, QStringLiteral("Ann"));
    auto page = openPage();
    EXPECT_EQ(body<AppearanceCard>(*page, "appearance")->nameField()->text(), QStringLiteral("Ann"));
}

// ---- options and diagnostics ----

TEST_F(LookCards, LinksOpenOutsideAndIntrosReplayEachTime)
{
    auto page = openPage();
    auto *card = body<OptionsCard>(*page, "options");
    ASSERT_NE(card, nullptr);
    ASSERT_EQ(card->linkButtons().size(), 4);
    QStringList labels;
    for (QPushButton *b : card->linkButtons()) {
        labels << b->text();
        // The click runs the opener hook before it returns, so the recorded links can be counted
        // without a wait.
        QTest::mouseClick(b, Qt::LeftButton);
    }
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Send feedback"), QStringLiteral("Website"), QStringLiteral("Terms"),
                                   QStringLiteral("Privacy")}));
    ASSERT_EQ(opened.size(), 4);
    // The buttons stand in the order of optionLinks(), and so must the recorded links.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(opened[i], QUrl(QString::fromLatin1(optionLinks()[i].url)));

    // One intro is marked as seen, so that the first press has something to reset.
    test::storeText(shell_settings::introSeen(PortalSection::gaming), QStringLiteral("1"));
    QStringList messages;
    QObject::connect(page.get(), &SettingsScreen::messageShown, page.get(), [&](const QString &t) { messages << t; });
    // The second press finds the mark already cleared and must show the message all the same.
    // Waiting for each message keeps the two resets from overlapping.
    for (int i = 0; i < 2; ++i) {
        QTest::mouseClick(card->findChild<QPushButton *>(QStringLiteral("replayButton")), Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return messages.size() == i + 1; }));
    }
    EXPECT_EQ(messages, (QStringList{kIntrosReset, kIntrosReset}));
    EXPECT_EQ(setting(shell_settings::introSeen(PortalSection::gaming)), QString());
}

TEST_F(LookCards, CoverArtKeysAreWriteOnly)
{
    // Saved before the page opens, so the card learns of this key on load. The other key is left
    // out to show both states side by side.
    blockOn(saveSecret(settings_page::kTmdbKey, QStringLiteral("tmdb-old")));
    auto page = openPage();
    auto *card = body<OptionsCard>(*page, "options");
    // A saved key never comes back into its field; the placeholder alone tells that there is one.
    EXPECT_EQ(card->tmdbKeyField()->text(), QString());
    EXPECT_EQ(card->tmdbKeyField()->placeholderText(), kKeySavedHint);
    EXPECT_EQ(card->artKeyField()->placeholderText(), kNoKeyHint);
    EXPECT_FALSE(card->removeArtKeyButton()->isEnabled());
    EXPECT_EQ(card->artKeyField()->echoMode(), QLineEdit::Password);

    // Empty: the stored key stays.
    blockOn(card->saveKey(settings_page::kTmdbKey.name()));
    EXPECT_EQ(blockOn(loadSecret(settings_page::kTmdbKey)), QStringLiteral("tmdb-old"));

    // Return saves the key with its blanks trimmed. The field empties when the save is through,
    // and that is what the test waits for before it reads the secret.
    QTest::keyClicks(card->artKeyField(), QStringLiteral("  sgdb-123 "));
    QTest::keyClick(card->artKeyField(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return card->artKeyField()->text().isEmpty(); }));
    EXPECT_EQ(blockOn(loadSecret(settings_page::kSteamGridKey)), QStringLiteral("sgdb-123"));
    EXPECT_EQ(card->artKeyField()->placeholderText(), kKeySavedHint);
    // The secret just read through loadSecret must not also lie among the plain settings: the
    // ordinary read finds nothing at all, not even empty text.
    EXPECT_FALSE(setting(settings_page::kSteamGridKey));

    QTest::mouseClick(card->removeTmdbKeyButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return card->tmdbKeyField()->placeholderText() == kNoKeyHint; }));
    EXPECT_EQ(blockOn(loadSecret(settings_page::kTmdbKey)), QString());
}

TEST_F(LookCards, TheLogDialogShowsClearsAndTheReportIsCopied)
{
    auto page = openPage();
    auto *card = body<DiagnosticsCard>(*page, "diagnostics");
    ASSERT_NE(card, nullptr);
    // Presses the button and waits until the dialog exists under the page's window. ASSERT_TRUE
    // cannot be used in a lambda that returns a value, so a failed wait gives null and each caller
    // asserts on the pointer.
    auto open = [&] {
        QTest::mouseClick(card->viewButton(), Qt::LeftButton);
        RecentErrorsDialog *dlg = nullptr;
        EXPECT_TRUE(waitFor([&] { return (dlg = page->window()->findChild<RecentErrorsDialog *>()) != nullptr; }));
        return dlg;
    };
    RecentErrorsDialog *dlg = open();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->findChild<QPlainTextEdit *>(QStringLiteral("textView"))->toPlainText(),
              QStringLiteral("(nothing logged \u2014 no errors recorded)"));
    QTest::mouseClick(dlg->clearButton(), Qt::LeftButton);
    // Clearing also closes the dialog. It must be gone from the object tree before the next
    // open(), whose search would otherwise find the old one.
    ASSERT_TRUE(waitFor([&] { return page->window()->findChild<RecentErrorsDialog *>() == nullptr; }));

    ErrorLog::instance().write(QStringLiteral("test"), QStringLiteral("something broke"));
    dlg = open();
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->findChild<QPlainTextEdit *>(QStringLiteral("textView"))
                    ->toPlainText()
                    .contains(QStringLiteral("something broke")));
    QTest::mouseClick(dlg->clearButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return page->window()->findChild<RecentErrorsDialog *>() == nullptr; }));
    // Opened once more to prove that clearing emptied the log itself and not just the text on
    // view.
    dlg = open();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->findChild<QPlainTextEdit *>(QStringLiteral("textView"))->toPlainText(),
              QStringLiteral("(nothing logged \u2014 no errors recorded)"));
    QTest::mouseClick(dlg->closeButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return page->window()->findChild<RecentErrorsDialog *>() == nullptr; }));

    QTest::mouseClick(card->copyButton(), Qt::LeftButton);
    // The message marks the end of the copy, so the clipboard is read only after it.
    ASSERT_TRUE(waitFor([&] { return page->lastMessage() == kDiagnosticsCopied; }));
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("VeXo Portal diagnostics")));
}

} // namespace

namespace {

TEST_F(LookCards, ANarrowPageTakesPressesOnItsRows)
{
    auto page = openPage(420);
    auto *card = body<SectionsCard>(*page, "sections");
    SectionRow *row = card->row(PortalSection::habits);
    // Press and release at the same point are no drag, so the group must still have its seven
    // rows.
    QTest::mousePress(row, Qt::LeftButton, {}, QPoint(40, 20));
    QTest::mouseRelease(row, Qt::LeftButton, {}, QPoint(40, 20));
    EXPECT_EQ(card->groupList(NavGroup::life)->rows().size(), 7);
    // A position beyond either end is cut to a valid slot: -1 gives 0, and 100000 gives 1, the
    // last slot of the two play rows.
    EXPECT_EQ(card->groupList(NavGroup::play)->dropIndexAt(-1, 0), 0);
    EXPECT_EQ(card->groupList(NavGroup::play)->dropIndexAt(100000, 0), 1);
}

} // namespace

namespace {

// The second picker stores the window: a failed save keeps it open with the reason and the
// time as set, and the same OK stores it once the store is well.
TEST_F(LookCards, TheUntilPickerStoresTheWindowAndStaysOpenWhenThatFails)
{
    // The real dialog takes the place of the recording lambda for this test; TearDown puts back
    // the hook kept in SetUp.
    SectionsCard::pickTime() = &pickDayTime;
    auto page = openPage();
    auto *card = page->findChild<SectionsCard *>();
    ASSERT_NE(card, nullptr);
    // The task is held and not waited for: it stops at its first question, and blocking here would
    // wait for an answer that only the lines below can give.
    auto picking = card->pickWindow(PortalSection::gaming);
    TimePickDialog *from = nullptr;
    ASSERT_TRUE(waitFor([&] { return (from = page->findChild<TimePickDialog *>()) != nullptr && from->isVisible(); }));
    from->editor()->setTime(QTime(19, 30));
    QTest::mouseClick(from->okButton(), Qt::LeftButton);
    // A QPointer turns null when the dialog is deleted, so the test can see it close without
    // touching a dead object.
    QPointer<TimePickDialog> until;
    ASSERT_TRUE(waitFor([&] {
        // The first dialog may still exist when the second opens, so the search goes by title and
        // visibility and not by type alone.
        for (TimePickDialog *d : page->findChildren<TimePickDialog *>())
            if (d->isVisible() && d->titleLabel()->text().contains(QStringLiteral("UNTIL")))
                until = d;
        return !until.isNull();
    }));
    until->editor()->setTime(QTime(22, 15));
    // Makes a single write fail: the first OK meets the error and the second goes through.
    test::failNextWriteWhenIdle(QStringLiteral("disk I/O error"), 10);
    QTest::mouseClick(until->okButton(), Qt::LeftButton);
    // Waits for either outcome, an error text or a closed dialog, so that a wrongly closed picker
    // reaches the assert below with its own message.
    ASSERT_TRUE(waitFor([&] { return !until || !until->errorText().isEmpty(); }));
    ASSERT_TRUE(until) << "the picker closed on a failed save";
    EXPECT_EQ(until->errorText(), QStringLiteral("Could not save the window: disk I/O error"));
    EXPECT_EQ(until->editor()->time(), QTime(22, 15));
    // The card's rules must not run ahead of the store: after the failed save the section still
    // has no end time.
    EXPECT_FALSE(card->rules().value(PortalSection::gaming).to.has_value());

    QTest::mouseClick(until->okButton(), Qt::LeftButton);
    blockOn(std::move(picking));
    EXPECT_TRUE(waitFor([&] { return until.isNull(); }));
    const SectionRule stored = card->rules().value(PortalSection::gaming);
    // Both ends arrive with the one save, 19:30 kept from the first dialog and 22:15 from the
    // second.
    ASSERT_TRUE(stored.from && stored.to);
    EXPECT_EQ(stored.from->hour, 19);
    EXPECT_EQ(stored.from->minute, 30);
    EXPECT_EQ(stored.to->hour, 22);
    EXPECT_EQ(stored.to->minute, 15);
}

TEST_F(LookCards, ThePickerAnswersItsTimeOrNothing)
{
    SectionsCard::pickTime() = &pickDayTime;
    auto page = openPage();
    // The same steps with OK and with Cancel: the time is changed to 9:05 both times, but only OK
    // hands it back.
    for (bool ok : {true, false}) {
        auto picking = pickDayTime(page.get(), QStringLiteral("Gaming \u2014 available FROM"), QTime(18, 0));
        TimePickDialog *dlg = nullptr;
        ASSERT_TRUE(waitFor([&] { return (dlg = page->findChild<TimePickDialog *>()) != nullptr; }));
        EXPECT_EQ(dlg->editor()->time(), QTime(18, 0));
        dlg->editor()->setTime(QTime(9, 5));
        QTest::mouseClick(ok ? dlg->okButton() : dlg->findChild<QPushButton *>(QStringLiteral("cancel")),
                          Qt::LeftButton);
        const std::optional<QTime> picked = blockOn(std::move(picking));
        EXPECT_EQ(picked, ok ? std::optional<QTime>(QTime(9, 5)) : std::nullopt);
        // The dialog has to be gone before the next round, or findChild could return the old one.
        ASSERT_TRUE(waitFor([&] { return page->findChild<TimePickDialog *>() == nullptr; }));
    }
}

// A write that ends once `release` is set.
QCoro::Task<> writeOnRelease(const bool *release, int *writes)
{
    // Counted at the start, so the test knows that the write is under way before it tries to close
    // the picker.
    ++*writes;
    QTimer tick;
    tick.start(10);
    // Looks at the flag every 10 ms. Each co_await returns to the event loop, so the dialog goes
    // on receiving keys and clicks meanwhile. The flag must outlive this coroutine.
    while (!*release)
        co_await qCoro(&tick, &QTimer::timeout);
}

// While its write runs the picker cannot be closed: Escape and a click beside the card wait for
// the write, which then closes it with the picked time (and the picker's caller still gets it).
TEST_F(LookCards, ThePickerStaysOpenUntilItsWriteEnds)
{
    auto page = openPage();
    bool release = false;
    int writes = 0;
    // The lambda is no coroutine itself; it passes plain addresses on, so the running write does
    // not depend on the lambda's captures.
    TimePickDialog::Save slowSave = [&](QTime) { return writeOnRelease(&release, &writes); };
    auto picking = pickDayTime(page.get(), QStringLiteral("Gaming \u2014 available UNTIL"), QTime(18, 0), slowSave);
    QPointer<TimePickDialog> dlg;
    ASSERT_TRUE(waitFor([&] { return (dlg = page->findChild<TimePickDialog *>()) != nullptr; }));
    dlg->editor()->setTime(QTime(21, 40));
    QTest::mouseClick(dlg->okButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return writes == 1; }));
    QTest::keyClick(dlg, Qt::Key_Escape);
    QTest::mouseClick(dlg, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    // Gives a wrong close 50 ms to happen before the dialog is checked.
    QTest::qWait(50);
    ASSERT_TRUE(dlg);
    EXPECT_TRUE(dlg->isVisible());
    release = true;
    // The picked time comes back, so the Escape pressed during the write was not turned into a
    // cancel afterwards.
    EXPECT_EQ(blockOn(std::move(picking)), std::optional<QTime>(QTime(21, 40)));
    EXPECT_TRUE(waitFor([&] { return dlg.isNull(); }));
    EXPECT_EQ(writes, 1);
}

} // namespace

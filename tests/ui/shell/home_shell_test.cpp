/*
 * Drives a shell window over the test store with clicks, keys and navigation requests, and checks
 * the section shown, the history, the dialogs opened and the settings written. Navigation
 * requests, hooks, the focus session and the palette are shared by the whole process, so the
 * fixture or the test itself puts them back. What the shell should know from its first load is
 * stored before start(), which returns once that load is done; after a later write, settle() or a
 * waitFor() lets the reload arrive before the check.
 */
#include "core/navigation.h"
#include "core/ops/finance_ops.h"
#include "core/ops/reminder_ops.h"
#include "core/ops/section_ops.h"
#include "core/ops/todo_ops.h"
#include "core/settings/cooking_settings.h"
#include "core/settings/dashboard_settings.h"
#include "core/settings/settings_page_settings.h"
#include "core/settings/shell_settings.h"
#include "services/alerts_service.h"
#include "services/focus_service.h"
#include "services/reminder_service.h"
#include "ui/assistant/assistant_overlay.h"
#include "ui/assistant/assistant_screen.h"
#include "ui/assistant/composer.h"
#include "ui/dashboard/blocks/reminders_block.h"
#include "ui/dashboard/dash_links.h"
#include "ui/dashboard/dashboard_screen.h"
#include "ui/editors/quick_capture.h"
#include "ui/editors/todo_dialog.h"
#include "ui/frame/shell_factory.h"
#include "ui/kit/glyph_button.h"
#include "ui/kit/icons.h"
#include "ui/kit/theme.h"
#include "ui/projects/project_editor.h"
#include "ui/projects/projects_screen.h"
#include "ui/reminders/reminder_dialog.h"
#include "ui/reminders/reminder_tile.h"
#include "ui/screen_test.h"
#include "ui/shell/fab_clearance.h"
#include "ui/shell/home_shell.h"
#include "ui/shell/notification_centre.h"
#include "ui/shell/search_palette.h"
#include "ui/shell/shell_bridges.h"
#include "ui/shell/side_panel.h"
#include "ui/shell/sidebar.h"
#include "ui/shell/welcome_dialog.h"
#include "ui/widgets/clamped_text.h"
#include "ui/widgets/hotkeys.h"
#include "ui/widgets/section_intro.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTest>

using namespace vexo;
using vexo::test::snackText;
using vexo::test::waitFor;
using S = PortalSection;

namespace {

// Presses and releases in the middle of the widget. The ASSERT leaves only this helper: with a
// null widget the test is marked as failed but goes on after the call.
void click(QWidget *w)
{
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// Finds the visible top-level widgets of one type. A dialog that is closed but not yet deleted is
// hidden and does not count. The tests check for a size of 1 before they take the first.
template <typename T>
QList<T *> openDialogs()
{
    QList<T *> out;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<T *>(w); d && d->isVisible())
            out << d;
    return out;
}

// Rejects each open dialog, as Escape would, so nothing typed in it is accepted. The events run
// afterwards give code waiting for a dialog's end its turn before the next step.
void closeDialogs()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible())
            d->reject();
    QCoreApplication::processEvents();
}

} // namespace

class ShellTest : public vexo::test::ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // A test's hooks may capture its local variables by reference, so they must not be called
        // by a shell of the next test. A request left in portalNav() would likewise steer that
        // shell.
        ShellHooks::instance() = {};
        portalNav().set({});
    }
    void TearDown() override
    {
        // The order matters: the session is finished while the store is still there to take its
        // writes, the dialogs close before the shell they lie over is destroyed, and the shell
        // goes before the base fixture takes its surroundings down.
        auto &focus = FocusService::instance();
        if (focus.active())
            blockOn(focus.finish());
        focus.profile.reset();
        closeDialogs();
        m_shell.reset();
        QCoreApplication::processEvents();
        ScreenTest::TearDown();
    }
    template <settings::Handle H>
    void set(const H &h, const QString &value)
    {
        test::storeText(h, value);
    }
    template <settings::Handle H>
    std::optional<QString> setting(const H &h)
    {
        return test::storedText(h);
    }
    // Most tests are not about the welcome or the introductions: mark them handled.
    void quiet()
    {
        set(shell_settings::kOnboarded, QStringLiteral("done"));
        // Call before start(): the flags have to be stored before the shell decides whether to
        // open a dialog over itself, which would get in the way of clicks and keys.
        for (S s : allSections())
            set(shell_settings::introSeen(s), QStringLiteral("seen"));
    }
    // Builds the shell, shows it and waits for its first load. The checks are EXPECTs because an
    // ASSERT cannot be used in a function that returns a value.
    HomeShell *start(int width = 1200, int height = 800)
    {
        // The new shell is created before reset() destroys a former one, so for a moment both
        // would live. A test that imitates a restart therefore empties m_shell first.
        m_shell.reset(static_cast<HomeShell *>(createHomeShell(nullptr)));
        m_shell->resize(width, height);
        m_shell->show();
        m_shell->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_shell.get()));
        EXPECT_TRUE(waitFor([&] { return m_shell->loaded(); }));
        return m_shell.get();
    }
    // Waits until a write made now has been reloaded by the shell.
    void settle()
    {
        // Events run first so the shell can hear of the write; before that it may still call
        // itself settled from the load before.
        QCoreApplication::processEvents();
        EXPECT_TRUE(waitFor([&] { return m_shell->settled(); }));
    }
    QWidget *item(const QString &name) { return m_shell->findChild<QWidget *>(QStringLiteral("nav_") + name); }

    std::unique_ptr<HomeShell> m_shell;
};

TEST_F(ShellTest, ClickingASidebarEntryShowsItsSectionAndKeepsTheView)
{
    quiet();
    HomeShell *shell = start();
    EXPECT_TRUE(portalShellMounted());
    // viewAt() gives nullptr for a section not visited yet, while the dashboard at index 0 has its
    // view from the start.
    EXPECT_EQ(shell->viewAt(int(S::projects)), nullptr); // created only on the first visit
    click(shell->findChild<Sidebar *>(QStringLiteral("sidebar"))->itemFor(int(S::projects)));
    EXPECT_EQ(shell->currentIndex(), int(S::projects));
    // The new section fades in under a veil, and nothing of it stays over the section after.
    auto *veil = shell->findChild<QWidget *>(QStringLiteral("sectionVeil"));
    ASSERT_NE(veil, nullptr);
    EXPECT_TRUE(veil->isVisible());
    // The veil covers the section while it fades. Left visible, it would stay between the user and
    // the section.
    EXPECT_TRUE(waitFor([&] { return !veil->isVisible(); }, 2000));
    EXPECT_NE(qobject_cast<DashboardScreen *>(shell->viewAt(0)), nullptr);
    auto *view = qobject_cast<ProjectsScreen *>(shell->shownView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->findChild<QLabel *>(QStringLiteral("projectsTitle"))->text(), QStringLiteral("Projects"));
    click(shell->findChild<Sidebar *>(QStringLiteral("sidebar"))->itemFor(kSettingsIdx));
    EXPECT_EQ(shell->currentIndex(), kSettingsIdx);
    set(cooking_settings::kUnits, QStringLiteral("us")); // a setting no open screen reads
    settle();
    // The same pointer as before the write: the reload must update views in place, or the user
    // would lose the scroll position and unsaved input of an open section.
    EXPECT_EQ(shell->viewAt(int(S::projects)), view); // a write does not recreate it
    // the assistant button hides on the assistant; the pill only shows with a session
    EXPECT_TRUE(shell->assistantButton()->isVisible());
    shell->goSection(S::assistant);
    EXPECT_FALSE(shell->assistantButton()->isVisible());
    EXPECT_FALSE(shell->focusPill()->isVisible());
}

// Two rules at noon: gaming is open from 18:00 to 23:30 and so closed now, habits is switched off
// altogether. The sidebar still lists the first and refuses the click with a message; it leaves
// out the second.
TEST_F(ShellTest, SectionOutsideItsWindowIsRefusedBySidebarAndFallsBackElsewhere)
{
    quiet();
    auto clock = fixClock(QDateTime(QDate(2026, 3, 2), QTime(12, 0)));
    blockOn(ops::saveSectionRule(store(), S::gaming, SectionRule{true, DayTime{18, 0}, DayTime{23, 30}}));
    blockOn(ops::saveSectionRule(store(), S::habits, SectionRule{false, {}, {}}));
    HomeShell *shell = start();
    EXPECT_EQ(shell->findChild<Sidebar *>(QStringLiteral("sidebar"))->itemFor(int(S::habits)),
              nullptr); // switched off: not listed

    click(shell->findChild<Sidebar *>(QStringLiteral("sidebar"))->itemFor(int(S::gaming)));
    EXPECT_EQ(shell->currentIndex(), 0);
    EXPECT_EQ(snackText(shell), QStringLiteral("Gaming is available 18:00\u201323:30 \u2014 set in Settings"));
    // A refused click is not a visit: nothing may be added for Back to return to.
    EXPECT_TRUE(shell->nav().history().isEmpty());

    requestSection(S::gaming); // every other route is let through and falls back to the dashboard
    EXPECT_FALSE(portalNav().value().isValid());
    EXPECT_EQ(shell->currentIndex(), 0);
    // The request, unlike the click, does move the shell: the history gains an entry and the
    // gaming view is created. Only the index shown falls back to 0, as long as the window is
    // closed.
    EXPECT_EQ(shell->nav().history().size(), 1);
    EXPECT_NE(shell->viewAt(int(S::gaming)), nullptr);

    clock->setNow(QDateTime(QDate(2026, 3, 2), QTime(19, 0)));
    // Moving the fixed clock tells nobody, so the shell is asked to look at the time again. At
    // 19:00 the same click that was refused at noon opens the section.
    shell->refresh();
    click(shell->findChild<Sidebar *>(QStringLiteral("sidebar"))->itemFor(int(S::gaming)));
    EXPECT_EQ(shell->currentIndex(), int(S::gaming));
    // One minute after the end at 23:30. The section being shown is given up as soon as the shell
    // looks at the time again, without a click.
    clock->setNow(QDateTime(QDate(2026, 3, 2), QTime(23, 31))); // the window closes while shown
    shell->refresh();
    EXPECT_EQ(shell->currentIndex(), 0);
}

TEST_F(ShellTest, BackWalksTheHistoryFromButtonAndKeys)
{
    quiet();
    HomeShell *shell = start();
    EXPECT_FALSE(shell->findChild<Sidebar *>(QStringLiteral("sidebar"))
                     ->findChild<GlyphButton *>(QStringLiteral("backButton"))
                     ->isEnabled());
    // Escape with nothing to go back to must neither leave the dashboard nor close the window.
    QTest::keyClick(shell, Qt::Key_Escape); // empty history: nothing
    EXPECT_EQ(shell->currentIndex(), 0);
    shell->goSection(S::projects);
    shell->goSection(S::events);
    shell->go(kSettingsIdx);
    shell->go(kSettingsIdx); // the shown one again adds nothing
    // The history holds the sections left behind, oldest first, and not the one shown: dashboard,
    // projects and events, with settings on screen. Each step back takes the last entry off, so
    // three steps, by Escape, the button and the Back key, end at the dashboard.
    EXPECT_EQ(shell->nav().history(), (QList<int>{0, int(S::projects), int(S::events)}));
    QTest::keyClick(shell, Qt::Key_Escape);
    EXPECT_EQ(shell->currentIndex(), int(S::events));
    click(
        shell->findChild<Sidebar *>(QStringLiteral("sidebar"))->findChild<GlyphButton *>(QStringLiteral("backButton")));
    EXPECT_EQ(shell->currentIndex(), int(S::projects));
    QTest::keyClick(shell, Qt::Key_Back);
    EXPECT_EQ(shell->currentIndex(), 0);
    EXPECT_FALSE(shell->findChild<Sidebar *>(QStringLiteral("sidebar"))
                     ->findChild<GlyphButton *>(QStringLiteral("backButton"))
                     ->isEnabled());
}

TEST_F(ShellTest, ShortcutsFireOnlyForTheirExactKeys)
{
    quiet();
    int search = 0, capture = 0, assistant = 0;
    auto &hooks = ShellHooks::instance();
    // The hooks stand in for the real views, so each shortcut only counts and no dialog opens to
    // take the keyboard from the shell.
    hooks.searchPalette = [&](QWidget *, std::function<void(PortalSection)>) { ++search; };
    hooks.quickCapture = [&](QWidget *) { ++capture; };
    hooks.assistantOverlay = [&](QWidget *) { ++assistant; };
    HomeShell *shell = start();
    // Shortcuts work only in the active window; keys sent earlier could be lost and the counts
    // would come out too low.
    ASSERT_TRUE(QTest::qWaitForWindowActive(shell));
    QTest::keyClick(shell, Qt::Key_K, Qt::ControlModifier);
    QTest::keyClick(shell, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(shell, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier);
    // Three presses, one count: an added Shift or Alt makes it another shortcut, not a looser
    // match of the same one.
    EXPECT_EQ(search, 1);
    QTest::keyClick(shell, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(shell, Qt::Key_N, Qt::ControlModifier);
    // Of the two N presses exactly one may fire, so one count after both shows that Shift tells
    // them apart.
    EXPECT_EQ(capture, 1);
    QTest::keyClick(shell, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(shell, Qt::Key_A, Qt::MetaModifier | Qt::ShiftModifier);
    // The assistant takes both Ctrl+Shift+A and Meta+Shift+A; its button and the sidebar's search
    // button then go through the same hooks as the keys.
    EXPECT_EQ(assistant, 2);
    click(shell->assistantButton());
    EXPECT_EQ(assistant, 3);
    click(shell->findChild<Sidebar *>(QStringLiteral("sidebar"))->findChild<QWidget *>(QStringLiteral("searchButton")));
    EXPECT_EQ(search, 2);
    QTest::keyClick(shell, Qt::Key_Slash, Qt::ControlModifier);
    const auto sheets = openDialogs<HotkeySheet>();
    ASSERT_EQ(sheets.size(), 1);
    const auto caps = sheets[0]->findChildren<KeyCaps *>();
    // The number and places of the entries are fixed here: adding a shortcut to the sheet, or
    // moving one, means changing this count and the indexes 3 and 8.
    ASSERT_EQ(caps.size(), 9);
    EXPECT_EQ(caps[3]->caps(), (QStringList{QStringLiteral("Ctrl"), QStringLiteral("/")}));
    EXPECT_EQ(caps[8]->caps(), QStringList{QStringLiteral("Drag a block")});
}

TEST_F(ShellTest, EachIntroductionShowsOnceAndAgainAfterReset)
{
    set(shell_settings::kOnboarded, QStringLiteral("done"));
    HomeShell *shell = start();
    shell->goSection(S::assistant);
    // The dashboard, the assistant and the review have been shown by now without an introduction.
    // The short wait gives one that was opened by mistake the time to appear before the check for
    // none.
    shell->goSection(S::review);
    QTest::qWait(50);
    EXPECT_TRUE(openDialogs<SectionIntroDialog>().isEmpty());
    shell->goSection(S::projects);
    ASSERT_TRUE(waitFor([] { return openDialogs<SectionIntroDialog>().size() == 1; }));
    auto *dialog = openDialogs<SectionIntroDialog>().first();
    EXPECT_EQ(dialog->section(), S::projects);
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("introHeadline"))->text(),
              QStringLiteral("Everything you are building, in one place."));
    // The flag is stored when the introduction opens, not when it is confirmed, so a program
    // closed in between does not show it again.
    EXPECT_EQ(setting(shell_settings::introSeen(PortalSection::projects)), QStringLiteral("seen"));
    click(dialog->findChild<QAbstractButton *>(QStringLiteral("gotIt")));
    EXPECT_TRUE(waitFor([] { return openDialogs<SectionIntroDialog>().isEmpty(); }));
    shell->goSection(S::dashboard);
    shell->goSection(S::projects);
    QTest::qWait(50);
    EXPECT_TRUE(openDialogs<SectionIntroDialog>().isEmpty());

    blockOn(SectionIntro::resetAll());
    // Resetting stores an empty text and does not remove the setting: the result is a value that
    // is empty, where a setting never written gives std::nullopt.
    EXPECT_EQ(setting(shell_settings::introSeen(PortalSection::projects)), QString());
    EXPECT_EQ(setting(shell_settings::introSeen(PortalSection::dashboard)), QString()); // sections without one too
    shell->goSection(S::dashboard);
    shell->goSection(S::projects);
    EXPECT_TRUE(waitFor([] { return openDialogs<SectionIntroDialog>().size() == 1; }));
}

// The request for a switched-off section ends on the dashboard, but the introduction belongs to
// the section asked for, so it is cooking's that opens.
TEST_F(ShellTest, IntroductionIsOfferedEvenWhenTheSectionFallsBack)
{
    set(shell_settings::kOnboarded, QStringLiteral("done"));
    blockOn(ops::saveSectionRule(store(), S::cooking, SectionRule{false, {}, {}}));
    HomeShell *shell = start();
    requestSection(S::cooking);
    EXPECT_EQ(shell->currentIndex(), 0);
    ASSERT_TRUE(waitFor([] { return openDialogs<SectionIntroDialog>().size() == 1; }));
    EXPECT_EQ(openDialogs<SectionIntroDialog>().first()->section(), S::cooking);
}

// Nothing is marked as handled here, so the shell meets an empty store, as on a first start.
TEST_F(ShellTest, WelcomeStoresTheTrimmedNameOnce)
{
    HomeShell *shell = start();
    ASSERT_TRUE(waitFor([] { return openDialogs<WelcomeDialog>().size() == 1; }));
    // The flag is stored while the welcome is still open, so leaving the program without answering
    // does not bring it back.
    EXPECT_EQ(setting(shell_settings::kOnboarded), QStringLiteral("done"));
    auto *welcome = openDialogs<WelcomeDialog>().first();
    QTest::keyClicks(welcome->findChild<QLineEdit *>(QStringLiteral("welcomeName")),
                     QStringLiteral("  ada lovelace  "));
    // The field changes the case while typing but leaves the blanks alone; they are cut off only
    // when the name is stored: "  ada lovelace  " shows as "  Ada Lovelace  " and is kept as "Ada
    // Lovelace".
    EXPECT_EQ(welcome->findChild<QLineEdit *>(QStringLiteral("welcomeName"))->text(),
              QStringLiteral("  Ada Lovelace  "));
    click(welcome->findChild<QAbstractButton *>(QStringLiteral("startFresh")));
    EXPECT_TRUE(waitFor([&] { return setting(dash_settings::kUserName) == QStringLiteral("Ada Lovelace"); }));
    EXPECT_EQ(shell->currentIndex(), 0);

    // A second start over the same store: the flag written by the first one has to keep the
    // welcome away.
    m_shell.reset();
    start();
    QTest::qWait(80);
    EXPECT_TRUE(openDialogs<WelcomeDialog>().isEmpty());
}

TEST_F(ShellTest, WelcomePairLeavesTheUserOnSettingsAndEmptyNameWritesNothing)
{
    HomeShell *shell = start();
    ASSERT_TRUE(waitFor([] { return openDialogs<WelcomeDialog>().size() == 1; }));
    click(openDialogs<WelcomeDialog>().first()->findChild<QAbstractButton *>(QStringLiteral("pairDevice")));
    EXPECT_EQ(shell->currentIndex(), kSettingsIdx);
    // The dashboard is in the history, so one step back leads from the settings to it.
    EXPECT_EQ(shell->nav().history(), QList<int>{0});
    QTest::qWait(50);
    // std::nullopt, not an empty text: leaving the name empty must not create the setting at all.
    EXPECT_EQ(setting(dash_settings::kUserName), std::nullopt);
}

TEST_F(ShellTest, DatabaseWithAProjectGetsTheFlagButNoWelcome)
{
    // The row is written before the shell starts, as data from earlier use would be. Such a user
    // is no newcomer: the flag is stored all the same, so the question is settled for later starts
    // too.
    sql([](Sql &s) { s.exec(QStringLiteral("INSERT INTO projects(name) VALUES ('Old')")); });
    start();
    EXPECT_TRUE(waitFor([&] { return setting(shell_settings::kOnboarded) == QStringLiteral("done"); }));
    QTest::qWait(50);
    EXPECT_TRUE(openDialogs<WelcomeDialog>().isEmpty());
}

// The layout changes between 639 and 640 pixels. The test starts on the narrow side and ends by
// widening the window one pixel past the limit, which must bring the sidebar back in the same
// shell.
TEST_F(ShellTest, NarrowWindowUsesTheAppBarAndDrawer)
{
    quiet();
    blockOn(ops::saveSectionRule(store(), S::habits, SectionRule{false, {}, {}}));
    HomeShell *shell = start(639, 700);
    EXPECT_TRUE(shell->narrow());
    EXPECT_FALSE(shell->findChild<Sidebar *>(QStringLiteral("sidebar"))->isVisible());
    // Corner widgets stand 86 pixels up in the narrow layout and 16 in the wide one, checked at
    // the end.
    EXPECT_EQ(shell->cornerOffset(), 86);
    click(shell->findChild<QWidget *>(QStringLiteral("appBarMenu")));
    ASSERT_TRUE(shell->drawerPanel()->isOpen());
    EXPECT_EQ(shell->findChild<QWidget *>(QStringLiteral("drawer_gaming")), nullptr);
    ASSERT_NE(shell->findChild<QWidget *>(QStringLiteral("drawer_settings")), nullptr);
    // The drawer can be open before its entries are visible, and a click sent to a hidden widget
    // would not be delivered, so the entry is waited for.
    ASSERT_TRUE(waitFor([&] { return shell->findChild<QWidget *>(QStringLiteral("drawer_projects"))->isVisible(); }));
    click(shell->findChild<QWidget *>(QStringLiteral("drawer_projects")));
    EXPECT_EQ(shell->currentIndex(), int(S::projects));
    // Choosing an entry both goes to the section and closes the drawer, which would otherwise
    // cover it.
    EXPECT_FALSE(shell->drawerPanel()->isOpen());
    auto *title = shell->findChild<QLabel *>(QStringLiteral("appBarTitle"));
    EXPECT_EQ(title->text(), QStringLiteral("Projects"));
    // The tick is a running count shared by the process, so the test compares it with its value
    // before the click and not with a fixed number.
    const int ticks = portalAddTick().value();
    click(shell->findChild<QWidget *>(QStringLiteral("appBarAdd")));
    EXPECT_EQ(portalAddTick().value(), ticks + 1);
    // The projects section answers with its new-project editor.
    ASSERT_TRUE(waitFor([&] { return shell->window()->findChild<ProjectEditor *>() != nullptr; }));
    // The editor has to be gone before the drawer opens again, or it would lie over the entries
    // clicked next.
    shell->window()->findChild<ProjectEditor *>()->reject();
    ASSERT_TRUE(waitFor([&] { return shell->window()->findChild<ProjectEditor *>() == nullptr; }));

    shell->openDrawer(); // a switched-off section is listed, and falls back when chosen
    ASSERT_TRUE(waitFor([&] { return shell->findChild<QWidget *>(QStringLiteral("drawer_habits"))->isVisible(); }));
    click(shell->findChild<QWidget *>(QStringLiteral("drawer_habits")));
    EXPECT_EQ(shell->currentIndex(), 0);

    shell->resize(640, 700);
    QCoreApplication::processEvents();
    EXPECT_FALSE(shell->narrow());
    EXPECT_TRUE(shell->findChild<Sidebar *>(QStringLiteral("sidebar"))->isVisible());
    EXPECT_EQ(shell->cornerOffset(), 16);
}

// The profile lets only projects through. A click on gaming and a request for it are both turned
// away, while projects and the settings open; the settings stay within reach so that the user is
// not shut out of them during a session.
TEST_F(ShellTest, FocusLockRefusesBlockedSectionsButNotSettings)
{
    quiet();
    fixClock(QDateTime(QDate(2026, 3, 2), QTime(12, 0)));
    auto &focus = FocusService::instance();
    focus.profile =
        std::make_shared<FocusBlockProfile>(QStringLiteral("Deep work"), QStringList{QStringLiteral("projects")});
    focus.start();
    HomeShell *shell = start();
    click(shell->findChild<Sidebar *>(QStringLiteral("sidebar"))->itemFor(int(S::gaming)));
    EXPECT_EQ(shell->currentIndex(), 0);
    EXPECT_TRUE(snackText(shell).startsWith(QStringLiteral("\U0001F512 Gaming is locked while you focus \u2014 ")));
    requestSection(S::gaming);
    EXPECT_EQ(shell->currentIndex(), 0);
    EXPECT_FALSE(portalNav().value().isValid()); // the request is used up
    EXPECT_TRUE(shell->focusPill()->isVisible());
    shell->goSection(S::projects); // the profile's own sections still open
    EXPECT_EQ(shell->currentIndex(), int(S::projects));
    shell->go(kSettingsIdx);
    EXPECT_EQ(shell->currentIndex(), kSettingsIdx);
    // Ending the session lifts the lock at once.
    blockOn(focus.finish());
    shell->goSection(S::gaming);
    EXPECT_EQ(shell->currentIndex(), int(S::gaming));
    EXPECT_FALSE(shell->focusPill()->isVisible());
}

// Checks how a stored order with mistakes in it is read, then that one and the same request works
// twice in a row.
TEST_F(ShellTest, OrderFollowsSettingsAndRequestsRepeat)
{
    quiet();
    HomeShell *shell = start();
    set(settings_page::kSectionOrder, QStringLiteral("gaming, projects,,gaming,dashboard,nosuch"));
    settle();
    // From "gaming, projects,,gaming,dashboard,nosuch" the blank before projects is cut, the empty
    // entry, the second gaming and the unknown name are dropped, and the dashboard moves to the
    // front though it is listed near the end. Only the first three are compared, since the
    // sections not listed come after them.
    EXPECT_EQ(shell->order().mid(0, 3), (QList<S>{S::dashboard, S::gaming, S::projects}));
    requestSection(S::journal);
    EXPECT_EQ(shell->currentIndex(), int(S::journal));
    shell->goSection(S::dashboard);
    requestSection(S::journal); // reset after each request, so the same one works again
    EXPECT_EQ(shell->currentIndex(), int(S::journal));
}

TEST_F(ShellTest, BellCountsAlertsAndTheCentreLeadsToTheirSection)
{
    quiet();
    // The store has no alerts at this point: the first half looks at the empty centre, the second
    // adds two alerts while the shell is running.
    HomeShell *shell = start();
    // Made on first use: laying out the centre's text at start-up costs the first frame a font.
    EXPECT_EQ(shell->findChild<NotificationCentre *>(), nullptr);
    EXPECT_EQ(shell->findChild<SidePanel *>(), nullptr);
    shell->openNotificationCentre();
    EXPECT_TRUE(waitFor([&] { return !shell->notificationCentre()->emptyText().isEmpty(); }));
    EXPECT_EQ(shell->notificationCentre()->emptyText(),
              QStringLiteral("All clear \u2014 nothing needs attention. \U0001F389"));
    // While the desktop refuses reminders, a line over the list says they are listed here.
    QLabel *note = shell->notificationCentre()->findChild<QLabel *>(QStringLiteral("centreUndelivered"));
    EXPECT_FALSE(note->isVisible());
    // The label follows the count without a reload: visible at 1, hidden again at 0.
    ReminderService::instance().undelivered.set(1);
    EXPECT_TRUE(note->isVisible());
    ReminderService::instance().undelivered.set(0);
    EXPECT_FALSE(note->isVisible());
    shell->centrePanel()->close();

    // An overdue reminder and a yearly plan renewing the day after tomorrow, at a fixed moment.
    const QDateTime now(QDate(2026, 6, 8), QTime(10, 0));
    fixClock(now);
    Reminder r;
    r.title = QStringLiteral("Call mum");
    // One hour before the fixed time, so the reminder counts as overdue.
    r.remindAt = now.addSecs(-3600);
    blockOn(ops::saveReminder(store(), r));
    Subscription sub;
    sub.name = QStringLiteral("Netflix");
    sub.cycle = QStringLiteral("Yearly");
    // A yearly plan from 10 June 2025 renews on 10 June 2026 at 00:00. From 8 June at 10:00 that
    // is 38 hours, one whole day and a rest, hence "Renews in 1 day" on the card.
    sub.startDate = QDateTime(QDate(2025, 6, 10), QTime(0, 0));
    sub.price = 99;
    blockOn(ops::saveSubscription(store(), sub));
    settle();
    EXPECT_EQ(shell->alertCount(), 2);
    EXPECT_EQ(shell->findChild<Sidebar *>(QStringLiteral("sidebar"))
                  ->findChild<GlyphButton *>(QStringLiteral("bellButton"))
                  ->badge(),
              2);
    AlertsService::instance().openCenter.set(1); // a reminder notification was clicked
    // The shell sets the value back to 0 as it opens the centre; left at 1, the next click on a
    // notification would be no change and open nothing.
    EXPECT_EQ(AlertsService::instance().openCenter.value(), 0);
    EXPECT_TRUE(shell->centrePanel()->isOpen());
    ASSERT_TRUE(waitFor([&] { return shell->notificationCentre()->cardCount() == 2; }));
    // The reminder is card 0 and the subscription card 1. The cards are counted before they are
    // visible, and the click further down needs a visible one.
    ASSERT_TRUE(waitFor([&] { return shell->notificationCentre()->card(1)->isVisible(); }));
    QStringList texts;
    for (QLabel *l : shell->notificationCentre()->card(1)->findChildren<QLabel *>())
        texts << l->text();
    // Only the title is a QLabel. The subtitle is a ClampedLabel, which this search does not find,
    // so it is looked up by its own type and name.
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts.first(), QStringLiteral("Netflix"));
    auto *subtitle = shell->notificationCentre()->card(1)->findChild<ClampedLabel *>(QStringLiteral("alertSubtitle"));
    ASSERT_NE(subtitle, nullptr);
    EXPECT_TRUE(subtitle->text().startsWith(QStringLiteral("Renews in 1 day"))) << subtitle->text().toStdString();
    // Renewing within two days is pressing: its subtitle takes the palette's err colour.
    EXPECT_EQ(subtitle->color(), Vexo::err);
    click(shell->notificationCentre()->card(1));
    // A click on a card closes the panel as well, so that the section it leads to is not covered.
    EXPECT_FALSE(shell->centrePanel()->isOpen());
    EXPECT_EQ(shell->currentIndex(), int(S::subscriptions));
}

// The assistant's button floats over the content's bottom right corner. In every section, wide
// and narrow, the section and its lists reach the content's bottom (a padding of the lists left a
// dead band of 80 to 150 px there), and a list whose end lies under the button scrolls that much
// further, so scrolled to its end its last row stands above the button.
TEST_F(ShellTest, ListsReachTheBottomAndTheirLastRowsClearTheAssistantsButton)
{
    quiet();
    // Sixty entries are enough to make the to-do list longer than the window, so there is an end
    // to scroll to.
    for (int i = 0; i < 60; ++i) {
        Todo t;
        t.title = QStringLiteral("Errand %1").arg(i);
        blockOn(ops::saveTodo(store(), t));
    }
    // A scroll area inside another that scrolls moves with the outer one.
    const auto outermost = [](const QAbstractScrollArea *area, const QWidget *top) {
        // An outer area whose vertical bar is switched off does not scroll its content, so it is
        // passed over and the walk goes on up to the section itself.
        for (const QWidget *p = area->parentWidget(); p && p != top; p = p->parentWidget())
            if (auto *outer = qobject_cast<const QAbstractScrollArea *>(p);
                outer && outer->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
                return false;
        return true;
    };
    // Where the area's content ends, in the content host's coordinates; -1 unknown.
    const auto lastRowBottom = [](QAbstractScrollArea *area, const QWidget *content) {
        if (auto *sa = qobject_cast<QScrollArea *>(area)) {
            // The children are measured and not the widget around them: the extra room below the
            // last child is part of the widget and would be taken for content.
            const QRect kids = sa->widget()->childrenRect();
            return sa->widget()->mapTo(content, QPoint(0, kids.bottom())).y();
        }
        if (auto *view = qobject_cast<QAbstractItemView *>(area); view && view->model()) {
            const int rows = view->model()->rowCount(view->rootIndex());
            if (rows == 0)
                return -1;
            // visualRect() answers for the present scroll position, so the bar has to be at its
            // end before this is called. An empty model has no last row and gives -1, which skips
            // the check.
            const QRect last = view->visualRect(view->model()->index(rows - 1, 0, view->rootIndex()));
            return view->viewport()->mapTo(content, QPoint(0, last.bottom())).y();
        }
        return -1;
    };
    // One size for the wide layout and one below 640 pixels for the narrow one, where the button
    // stands higher.
    for (const QSize size : {QSize(1200, 800), QSize(560, 860)}) {
        HomeShell *shell = start(size.width(), size.height());
        QWidget *fab = shell->assistantButton();
        // The button's parent is the content area, so the button's geometry and the points mapped
        // to `content` share one coordinate system and can be compared directly.
        QWidget *content = fab->parentWidget();
        for (S section : allSections()) {
            if (section == S::assistant)
                continue; // no button there
            shell->goSection(section);
            // After the section is shown its data still has to arrive; a list measured before that
            // would be empty or too short.
            settle();
            ASSERT_TRUE(fab->isVisible());
            const QRect button = fab->geometry();
            const std::string where = sectionName(section).toStdString() + " at " + std::to_string(size.width());
            QWidget *view = shell->shownView();
            // The section fills the content area down to the window's bottom.
            EXPECT_TRUE(waitFor([&] {
                return view->mapTo(content, QPoint(0, view->height())).y() == content->height();
            })) << where
                << ": the section ends at " << view->mapTo(content, QPoint(0, view->height())).y() << " of "
                << content->height();
            // A section lays its lists out over a few turns; on a busy machine those take longer.
            const auto underButton = [&](QAbstractScrollArea *area) {
                // Only areas the button really covers need room: visible, in this window and not
                // in a dialog, able to scroll, not moved by an outer area, and with a viewport
                // that meets the button's rectangle.
                return area->isVisible() && area->window() == shell->window() &&
                       area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff && outermost(area, view) &&
                       QRect(area->viewport()->mapTo(content, QPoint(0, 0)), area->viewport()->size())
                           .intersects(button);
            };
            // The result is dropped on purpose: if the room does not come in time, the check in
            // the loop below fails with the name of the area, which says more than a timeout.
            waitFor([&] {
                for (QAbstractScrollArea *area : view->findChildren<QAbstractScrollArea *>())
                    if (underButton(area) && FabClearance::roomOf(area) == 0)
                        return false;
                return true;
            });
            for (QAbstractScrollArea *area : view->findChildren<QAbstractScrollArea *>()) {
                if (!area->isVisible() || area->window() != shell->window())
                    continue;
                const std::string what =
                    where + ": " + area->metaObject()->className() + " " + area->objectName().toStdString();
                // No band inside the frame: the viewport reaches the area's bottom (a text field's
                // padding of a few pixels aside).
                const QScrollBar *hbar = area->horizontalScrollBar();
                // What may lie below the viewport: the frame, a visible horizontal bar and 8
                // pixels of padding. QRect::bottom() is the last row inside the rectangle, hence
                // the + 1 in the comparison.
                const int below = area->frameWidth() + (hbar->isVisible() ? hbar->height() : 0) + 8;
                EXPECT_GE(area->viewport()->geometry().bottom() + 1, area->height() - below) << what;
                if (!underButton(area))
                    continue;
                EXPECT_GT(FabClearance::roomOf(area), 0) << what;
                QScrollBar *bar = area->verticalScrollBar();
                // The maximum already includes the room added for the button, so this is the
                // furthest the user can scroll.
                bar->setValue(bar->maximum());
                QCoreApplication::processEvents();
                const int end = lastRowBottom(area, content);
                // Strictly above: both values name pixel rows, and an equal one would put the last
                // row's lowest pixels under the button's first.
                if (end >= 0)
                    EXPECT_LT(end, button.top())
                        << what << " room=" << FabClearance::roomOf(area) << " fab=" << button.top();
                bar->setValue(0);
            }
        }
        // Destroyed before the second round, so the narrow shell is built new and is not a wide
        // one made smaller.
        m_shell.reset();
    }
}

TEST_F(ShellTest, CompactAndFoldedGroupsAreRemembered)
{
    quiet();
    HomeShell *shell = start();
    click(shell->findChild<Sidebar *>(QStringLiteral("sidebar"))->groupHeader(NavGroup::life));
    EXPECT_TRUE(shell->folded().contains(QStringLiteral("life")));
    click(shell->findChild<Sidebar *>(QStringLiteral("sidebar"))->findChild<QWidget *>(QStringLiteral("widthSwitch")));
    EXPECT_TRUE(shell->compact());
    EXPECT_EQ(shell->findChild<Sidebar *>(QStringLiteral("sidebar"))->width(), Sidebar::kCompactWidth);
    // The shell changes at once and the store follows later, so the look is checked directly and
    // the two settings are waited for. Both must be stored before the restart below reads them.
    EXPECT_TRUE(waitFor([&] { return setting(shell_settings::kSidebarCompact) == QStringLiteral("1"); }));
    EXPECT_TRUE(waitFor([&] { return setting(shell_settings::kNavFolded) == QStringLiteral("life"); }));
    // compact shows every item, folded or not, with the label as tooltip
    EXPECT_EQ(shell->findChild<Sidebar *>(QStringLiteral("sidebar"))->itemFor(int(S::journal))->toolTip(),
              QStringLiteral("Journal"));

    m_shell.reset();
    // A new shell over the same store must come up compact and with the group folded. It may take
    // this over after its first load, hence the wait.
    shell = start();
    EXPECT_TRUE(waitFor([&] { return shell->compact() && shell->folded().contains(QStringLiteral("life")); }));
}

TEST_F(ShellTest, SidebarHeaderKeepsItsPaddingsWideAndCompact)
{
    quiet();
    HomeShell *shell = start();
    Sidebar *bar = shell->findChild<Sidebar *>(QStringLiteral("sidebar"));
    // Gives a widget's rectangle in the sidebar's coordinates, however deep it is nested. It is
    // worked out anew at each call, so the same names can be used after the switch to compact.
    auto at = [&](const char *name) {
        auto *w = bar->findChild<QWidget *>(QString::fromLatin1(name));
        return QRect(w->mapTo(bar, QPoint(0, 0)), w->size());
    };
    // 14 left, 8 right, a 9-pixel gap after the 32-pixel logo; glyph buttons 5 (bell 6) around their glyph
    EXPECT_EQ(at("sidebarTitle").left(), 14 + 32 + 9);
    EXPECT_EQ(at("bellButton").right() + 1, Sidebar::kWidth - 8);
    EXPECT_EQ(at("bellButton").width(), 18 + 12);
    EXPECT_EQ(at("searchButton").width(), 17 + 10);
    EXPECT_EQ(at("backButton").width(), 17 + 10);
    auto *title = bar->findChild<QLabel *>(QStringLiteral("sidebarTitle"));
    EXPECT_GE(title->height(), title->heightForWidth(title->width())); // the whole name shows, wrapped if need be
    click(bar->findChild<QWidget *>(QStringLiteral("widthSwitch")));
    ASSERT_TRUE(shell->compact());
    // The compact header stacks its buttons, but only after a new layout. Until then the two share
    // one row and the positions below would be those of the wide header.
    waitFor([&] { return at("backButton").top() != at("searchButton").top(); });
    // The bell's middle is the middle of the space between the paddings: 14 from the left, then
    // half of what the compact width leaves after 14 and 8 are taken off.
    EXPECT_EQ(at("bellButton").left() + at("bellButton").width() / 2, 14 + (Sidebar::kCompactWidth - 14 - 8) / 2);
    // The back button stands right on top of the search button, with no gap between them.
    EXPECT_EQ(at("backButton").top(), at("searchButton").top() - at("backButton").height());
}

TEST_F(ShellTest, AnOpenModalRetakesTheWindowBehindItAfterAPaletteSwitch)
{
    quiet();
    HomeShell *shell = start();
    shell->openHotkeys();
    ASSERT_TRUE(waitFor([] { return openDialogs<HotkeySheet>().size() == 1; }));
    VexoModal *sheet = openDialogs<HotkeySheet>().first();
    QTest::qWait(50);
    // Three pixels from the bottom right corner the modal shows the window behind it and not its
    // card, so this pixel tells which picture of the window it holds.
    const QPoint corner(sheet->width() - 3, sheet->height() - 3);
    const QColor dark = sheet->grab().toImage().pixelColor(corner);
    switchPalette(true);
    QCoreApplication::processEvents();
    const QColor light = sheet->grab().toImage().pixelColor(corner);
    // Put back before the check: the palette belongs to the whole process and the tests that
    // follow expect the dark one.
    switchPalette(false);
    // A margin and not exact colours, as the window is seen through the modal. A picture kept from
    // before the switch would leave the two values about equal.
    EXPECT_GT(light.lightness(), dark.lightness() + 40);
    closeDialogs();
}

// While one shell replaces another both exist for a moment. A simple flag that each shell clears
// as it is destroyed would be false here though the second one lives; it may fall only with the
// last.
TEST_F(ShellTest, MountedFlagHoldsWhileAnyShellLives)
{
    quiet();
    start();
    auto second = std::unique_ptr<QWidget>(createHomeShell(nullptr));
    m_shell.reset(); // the outgoing shell leaves after the incoming one started
    EXPECT_TRUE(portalShellMounted());
    second.reset();
    EXPECT_FALSE(portalShellMounted());
}

TEST_F(ShellTest, SearchQuickCaptureAndAssistantOpenTheirViews)
{
    quiet();
    Todo todo;
    todo.title = QStringLiteral("Renew passport");
    blockOn(ops::saveTodo(store(), todo));
    HomeShell *shell = start();

    shell->openSearch();
    ASSERT_TRUE(waitFor([] { return openDialogs<SearchPalette>().size() == 1; }));
    SearchPalette *palette = openDialogs<SearchPalette>().first();
    palette->setQuery(QStringLiteral("renew"));
    // The search runs on after the query is set. Return acts on the hits shown, so pressing it
    // earlier would open nothing.
    ASSERT_TRUE(waitFor([palette] { return !palette->searching(); }));
    ASSERT_GT(palette->shownCount(), 0);
    QTest::keyClick(palette->field(), Qt::Key_Return);
    // the hit opens the shared to-do editor over the shell
    ASSERT_TRUE(waitFor([] { return openDialogs<TodoDialog>().size() == 1; }));
    EXPECT_EQ(openDialogs<TodoDialog>().first()->titleField()->text(), QStringLiteral("Renew passport"));
    closeDialogs();

    shell->openQuickCapture();
    ASSERT_TRUE(waitFor([] { return openDialogs<QuickCaptureDialog>().size() == 1; }));
    closeDialogs();

    // The assistant's button opens its panel over the shell.
    click(shell->assistantButton());
    ASSERT_TRUE(waitFor([] { return openDialogs<AssistantOverlay>().size() == 1; }));
    // The assistant's data is loaded before its panel is closed, so no load is left running behind
    // it when the test ends.
    ASSERT_TRUE(waitFor([] { return openDialogs<AssistantOverlay>().first()->screen()->state()->loaded(); }));
    closeDialogs();
    ASSERT_TRUE(waitFor([] { return openDialogs<AssistantOverlay>().isEmpty(); }));
}

TEST_F(ShellTest, DashboardNavigatesThroughTheShellAndEditsOverItsWindow)
{
    quiet();
    const QDateTime now(QDate(2026, 3, 2), QTime(9, 0));
    fixClock(now);
    Reminder r;
    r.title = QStringLiteral("Water the plants");
    r.remindAt = now.addSecs(2 * 3600);
    blockOn(ops::saveReminder(store(), r));
    HomeShell *shell = start(1400, 900);
    auto *dash = qobject_cast<DashboardScreen *>(shell->viewAt(0));
    ASSERT_NE(dash, nullptr);
    // applied() counts the loads the dashboard has taken over. Above 0 its blocks hold data, and a
    // later increase proves a further reload.
    ASSERT_TRUE(waitFor([&] { return dash->applied() > 0; }));

    // The request's value is set before the section, so the section finds it when it starts.
    QStringList order;
    // The context of the three connections: they end when it is destroyed at the end of the test,
    // while `order`, declared before it, still exists.
    QObject probe;
    QObject::connect(&portalNavProject(), &ObservableValue::valueChanged, &probe, [&](const QVariant &v) {
        // Clearing a value signals a change as well. Only a valid value is a request, so the
        // resets by the receivers are not noted.
        if (v.isValid())
            order << QStringLiteral("project");
    });
    QObject::connect(&assistantPrefill(), &ObservableValue::valueChanged, &probe, [&](const QVariant &v) {
        if (v.isValid())
            order << QStringLiteral("prefill");
    });
    QObject::connect(&portalNav(), &ObservableValue::valueChanged, &probe, [&](const QVariant &v) {
        if (v.isValid())
            order << QStringLiteral("nav");
    });
    dashlinks::openProject(42);
    EXPECT_EQ(shell->currentIndex(), int(S::projects));
    EXPECT_EQ(portalNavProject().value().toLongLong(), 42);
    dashlinks::askAssistant(QStringLiteral("Plan my week"));
    EXPECT_EQ(shell->currentIndex(), int(S::assistant));
    // the assistant screen took the question into its input
    EXPECT_TRUE(assistantPrefill().value().isNull());
    auto *assistant = qobject_cast<AssistantScreen *>(shell->viewAt(int(S::assistant)));
    ASSERT_NE(assistant, nullptr);
    EXPECT_EQ(assistant->composer()->text(), QStringLiteral("Plan my week"));
    dashlinks::openSection(S::dashboard);
    EXPECT_EQ(shell->currentIndex(), 0);
    // The five entries come from three calls: openProject() gives project and nav, askAssistant()
    // gives prefill and nav, openSection() gives nav alone.
    EXPECT_EQ(order, (QStringList{"project", "nav", "prefill", "nav", "nav"}));
    // The project number is still set at this point, as checked above, and would be taken up by a
    // projects section opened in a later test.
    portalNavProject().set({});
    assistantPrefill().set({});

    // The reminders block lists the reminders; a row opens the shared editor over the window,
    // which outlives the reload a reminder poll causes.
    auto *reminders = static_cast<RemindersBlock *>(dash->block(QStringLiteral("reminders")));
    ASSERT_EQ(reminders->model()->rowCount(), 1);
    EXPECT_EQ(reminders->model()->reminder(0).title, QStringLiteral("Water the plants"));
    const QRect row = reminders->list()->visualRect(reminders->model()->index(0, 0));
    // The viewport gets the click, not the list, because an item view receives its mouse events
    // there. The offset lands inside the row, away from its left edge.
    QTest::mouseClick(reminders->list()->viewport(), Qt::LeftButton, Qt::NoModifier, row.topLeft() + QPoint(40, 20));
    ASSERT_TRUE(waitFor([] { return openDialogs<ReminderDialog>().size() == 1; }));
    // A QPointer turns null when its object is deleted, so the check after the reload can tell a
    // destroyed editor without touching it.
    QPointer<ReminderDialog> editor = openDialogs<ReminderDialog>().first();
    // Parented to the window and not to the row or the block: a reload may replace those, and the
    // editor would be destroyed with them.
    EXPECT_EQ(editor->parentWidget(), shell->window());
    const int applied = dash->applied();
    // Does what a poll does when it finds a change. The wait for a higher count makes sure the
    // reload has really happened before the editor is checked.
    ReminderService::instance().changes.advance();
    ASSERT_TRUE(waitFor([&] { return dash->applied() > applied; }));
    EXPECT_TRUE(editor && editor->isVisible());
    closeDialogs();

    // The block's own "Add" opens a new reminder in the same shared editor.
    QPushButton *add = nullptr;
    for (auto *b : dash->block(QStringLiteral("reminders"))->findChildren<QPushButton *>())
        if (b->text() == QStringLiteral("Add"))
            add = b;
    ASSERT_NE(add, nullptr);
    add->click();
    ASSERT_TRUE(waitFor([] { return openDialogs<ReminderDialog>().size() == 1; }));
    // The same dialog serves both ways in; editing() is false here because it was opened without a
    // reminder to change.
    EXPECT_FALSE(openDialogs<ReminderDialog>().first()->editing());
    EXPECT_EQ(openDialogs<ReminderDialog>().first()->parentWidget(), shell->window());
}

TEST_F(ShellTest, PaletteSwitchRestylesTheShellAndDashboardInPlace)
{
    quiet();
    HomeShell *shell = start(1400, 900);
    auto *dash = qobject_cast<DashboardScreen *>(shell->viewAt(0));
    ASSERT_NE(dash, nullptr);
    ASSERT_TRUE(waitFor([&] { return dash->applied() > 0; }));
    QStyle *style = QApplication::style();
    // Four pixels inside the section's corner there is only background, so the pixel can be
    // compared with the palette's colour exactly.
    const QPoint inContent = shell->shownView()->mapTo(shell, QPoint(4, 4));
    // Light first and dark second, so both directions are tried and the palette is back at dark
    // for the next test.
    for (bool light : {true, false}) {
        switchPalette(light);
        QCoreApplication::processEvents();
        // Only the sheet and palette were regenerated: the style under the live widgets is the same.
        EXPECT_EQ(QApplication::style(), style);
        EXPECT_EQ(qApp->palette().color(QPalette::Window), Vexo::bg);
        const QImage img = shell->grab().toImage();
        EXPECT_EQ(img.pixelColor(inContent), Vexo::bg) << light;
    }
    EXPECT_TRUE(dash->isVisible());
}

TEST(ShellIcons, EveryGlyphTheShellNamesIsInTheFont)
{
    QStringList names;
    // `<=` because the settings entry, whose index comes after the sections, has an icon too.
    for (int i = 0; i <= kSettingsIdx; ++i)
        names << viewIcon(i);
    for (S s : allSections())
        if (auto intro = sectionIntroFor(s))
            for (const auto &p : intro->points)
                names << p.glyph;
    // Names that come neither from viewIcon() nor from an introduction. A glyph the shell names in
    // a further place has to be added here to be covered.
    names << QStringLiteral("lock_clock") << QStringLiteral("expand_more_rounded") << QStringLiteral("menu_rounded")
          << QStringLiteral("keyboard_rounded") << QStringLiteral("pause_rounded") << QStringLiteral("sync_rounded")
          << QStringLiteral("dashboard_rounded") << QStringLiteral("notifications_none_rounded");
    for (const QString &n : names)
        EXPECT_NE(glyphCode(n), 0u) << n.toStdString();
}

// Optional preview (VEXO_DASH_SHOTS): the welcome, an introduction and the shortcut sheet over
// the window, in both palettes, written as images for a look by eye.
TEST_F(ShellTest, ModalsOverTheWindowScreenshots)
{
    const QString dir = QString::fromUtf8(qgetenv("VEXO_DASH_SHOTS"));
    if (dir.isEmpty())
        GTEST_SKIP() << "set VEXO_DASH_SHOTS to a folder to write the images";
    HomeShell *shell = start(1200, 800);
    // The modal is a window of its own, so a picture of the shell does not contain it. Its picture
    // is drawn over the shell's at the same place, worked out through screen coordinates.
    auto shoot = [&](VexoModal *modal, const QString &name) {
        for (bool light : {false, true}) {
            switchPalette(light);
            // Gives the restyling and the modal's new picture of the window behind it time to
            // finish, or the image could mix both palettes.
            QTest::qWait(300);
            QPixmap shot = shell->grab();
            QPainter p(&shot);
            p.drawPixmap(shell->mapFromGlobal(modal->mapToGlobal(QPoint(0, 0))), modal->grab());
            // The painter has to let go of the pixmap before it is saved.
            p.end();
            shot.save(dir + QLatin1Char('/') + name +
                      (light ? QStringLiteral("_light.png") : QStringLiteral("_dark.png")));
        }
        switchPalette(false);
    };
    // quiet() is left out in this test because the welcome and the introduction are what it takes
    // pictures of. Each is closed before the next opens, so one image shows one modal.
    ASSERT_TRUE(waitFor([] { return openDialogs<WelcomeDialog>().size() == 1; }));
    shoot(openDialogs<WelcomeDialog>().first(), QStringLiteral("welcome"));
    closeDialogs();
    shell->goSection(S::projects);
    ASSERT_TRUE(waitFor([] { return openDialogs<SectionIntroDialog>().size() == 1; }));
    shoot(openDialogs<SectionIntroDialog>().first(), QStringLiteral("intro_projects"));
    closeDialogs();
    shell->openHotkeys();
    ASSERT_TRUE(waitFor([] { return openDialogs<HotkeySheet>().size() == 1; }));
    shoot(openDialogs<HotkeySheet>().first(), QStringLiteral("shortcuts"));
    closeDialogs();
}

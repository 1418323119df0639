// Pictures of the Settings page for a person to look at: wide and narrow, both palettes, cards
// open and collapsed. Written only when VEXO_SHOTS_DIR names a folder.
#include "core/settings/shell_settings.h"
#include "core/settings/sync_settings.h"
#include "services/backup.h"
#include "services/folder_sync.h"
#include "services/sync_keys.h"
#include "services/sync_pause.h"
#include "services/sync_service.h"
#include "settings_test_kit.h"
#include "ui/frame/root_window.h"
#include "ui/settings/data_location_card.h"
#include "ui/settings/device_sync_card.h"
#include "ui/settings/folder_sync_card.h"
#include "ui/settings/settings_card.h"
#include "ui/shell/restart_banner.h"
#include "ui/shots.h"
#include "ui/widgets/section_intro.h"

#include <QDir>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>

using namespace vexo;
using namespace vexo::test;

namespace {

// Draws the Settings page, single cards and the whole window to PNG files, with a few checks on
// the way. Each test first puts its values into stored settings, services or the keyring, then
// builds the page or window, waits until it is ready and takes the pictures. The page tests run on
// the fakes of SettingsTest, while the move test opens the real dialog and has to click it itself.
// Palette and services are shared by the whole process, so the loops set the palette before
// building anything.
class SettingsShots : public WithShots<SettingsTest> {
protected:
    void shoot(SettingsScreen &page, const QString &name)
    {
        QTest::qWait(400); // animations end
        // In pieces of a screen's height, so each one can be looked at.
        QWidget *content = page.scroller()->widget();
        // The pixmap has the size of the scrolled column, not of the viewport, so one render also
        // holds the cards below the visible part.
        QPixmap all(content->size());
        all.fill(Vexo::bg); // the window's background, which the page leaves to show through
        content->render(&all);
        // A column 2300 high gives pieces starting at 0, 1000 and 2000, the last only 300 high
        // because qMin stops at the bottom edge. They are numbered from 0, as in
        // settings_dark_wide_0.png.
        for (int y = 0, i = 0; y < all.height(); y += 1000, ++i)
            all.copy(0, y, all.width(), qMin(1000, all.height() - y))
                .save(QDir(m_dir).filePath(QStringLiteral("settings_%1_%2.png").arg(name).arg(i)));
    }
};

TEST_F(SettingsShots, WideNarrowPalettesOpenAndCollapsed)
{
    // Long paths, here and in setFolder below, put the narrow layout under strain.
    const QString backups = QDir(m_tmp->path()).filePath(QStringLiteral("Backups/a rather long folder name/VeXo"));
    QDir().mkpath(backups);
    test::storeText(sync_keys::kBackupDir, backups);
    test::storeText(sync_keys::kBackupLast, QStringLiteral("2026-12-03T14:05:00.000"));
    test::storeText(sync_settings::kLast, QStringLiteral("2026-12-03T14:05:00.000|pulled from 192.168.1.23"));
    test::storeText(sync_settings::kHost, QStringLiteral("192.168.1.40"));
    blockOn(FolderSync::instance().setFolder(QStringLiteral("/home/someone/Dropbox/Apps/VeXo Portal exchange folder")));
    for (bool light : {false, true}) {
        switchPalette(light);
        const QString pal = light ? QStringLiteral("light") : QStringLiteral("dark");
        for (int width : {1100, 420}) {
            SettingsScreen page;
            page.resize(width, 900);
            page.show();
            ASSERT_TRUE(waitFor([&] { return page.loaded(); }));
            const QString w = width > 640 ? QStringLiteral("wide") : QStringLiteral("narrow");
            shoot(page, pal + QStringLiteral("_") + w);
            for (const char *key : {"sections", "appearance", "options", "assistant", "transcription", "tags"})
                blockOn(page.toggleBlock(QString::fromLatin1(key)));
            shoot(page, pal + QStringLiteral("_") + w + QStringLiteral("_collapsed"));
            // Toggling the same six blocks again opens them, so a state kept longer than this page
            // cannot make the next pass start collapsed.
            for (const char *key : {"sections", "appearance", "options", "assistant", "transcription", "tags"})
                blockOn(page.toggleBlock(QString::fromLatin1(key)));
        }
    }
}

// The device sync and folder cards while sync is paused after a restore.
TEST_F(SettingsShots, SyncCardsWhilePaused)
{
    blockOn(FolderSync::instance().setFolder(QStringLiteral("/home/someone/Dropbox/VeXo exchange")));
    blockOn(sync_pause::pause(sync_pause::Reason::restore));
    SyncService::instance().peerPaused().set(QStringLiteral("restore")); // and the other device too
    for (bool light : {false, true}) {
        switchPalette(light);
        for (int width : {1100, 420}) {
            SettingsScreen page;
            page.resize(width, 900);
            page.show();
            ASSERT_TRUE(waitFor([&] { return page.loaded(); }));
            // grab() does not go through shoot() and its wait, so the animations need their time
            // here.
            QTest::qWait(400);
            // The casts give the braced list one element type, as the two cards are of different
            // classes. The object name in the file name keeps their pictures apart.
            for (QWidget *card : {static_cast<QWidget *>(page.deviceSync()), static_cast<QWidget *>(page.folderSync())})
                card->grab().save(QDir(m_dir).filePath(QStringLiteral("settings_paused_%1_%2_%3.png")
                                                           .arg(light ? "light" : "dark")
                                                           .arg(width)
                                                           .arg(card->objectName())));
        }
    }
    // The service outlives the page, so the other device's pause is taken back here.
    SyncService::instance().peerPaused().set(QString());
}

// Settings opened from the welcome's "Pair another device" (a dialog over the window) in the
// whole window, before and after "Show code" asked the keyring.
TEST_F(SettingsShots, AfterTheKeyringQuestionInTheWindow)
{
    auto keyring = std::make_shared<MemoryCredentialStore>();
    keyring->secrets.insert(sync_settings::kCode.name(), QStringLiteral("482913"));
    // This keyring replaces the fixture's empty one before the window exists, so the test can
    // count its calls and knows which code to wait for.
    CredentialStore::setInstance(keyring);
    for (PortalSection s : allSections())
        test::storeText(shell_settings::introSeen(s), QStringLiteral("seen"));
    RootWindow win;
    win.quit = [] {};
    win.restart = [] {};
    win.resize(1280, 800);
    win.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&win));
    QPushButton *pair = nullptr;
    // The lookup is repeated on each poll, as the button may not exist at first; pair keeps the
    // last result for the click below.
    ASSERT_TRUE(waitFor([&] {
        pair = win.findChild<QPushButton *>(QStringLiteral("pairDevice"));
        return pair && pair->isVisible();
    }));
    QTest::mouseClick(pair, Qt::LeftButton);
    SettingsScreen *page = nullptr;
    ASSERT_TRUE(waitFor([&] {
        page = win.findChild<SettingsScreen *>();
        return page && page->isVisible() && page->loaded();
    }));
    // Opening the page must leave the keyring alone. The count is checked before the click on the
    // show code button, which does ask it.
    EXPECT_EQ(keyring->calls, 0);
    test::shoot(&win, QStringLiteral("settings_window_before_keyring"), 600);
    DeviceSyncCard *card = page->deviceSync();
    page->scroller()->ensureWidgetVisible(card, 0, 0);
    QTest::mouseClick(card->showCodeButton(), Qt::LeftButton);
    auto *line = card->findChild<QLabel *>(QStringLiteral("serverLabel"));
    // The code reaches the label some time after the click, so the second picture waits for its
    // text.
    ASSERT_TRUE(waitFor([&] { return line->text().contains(QStringLiteral("482913")); }));
    test::shoot(&win, QStringLiteral("settings_window_after_keyring"), 600);
}

} // namespace

namespace {

// After "Move data folder…": the question with "Restart now" and "Later", and the window's banner
// while editing waits for the restart. The real dialog, not the settings fakes.
class MoveShots : public ShotsTest {};

TEST_F(MoveShots, TheMoveDialogAndThePausedBanner)
{
    // Unlike the test above, which needs the welcome, this one marks onboarding as done so that
    // nothing stands over the banner.
    test::storeText(shell_settings::kOnboarded, QStringLiteral("done"));
    for (PortalSection s : allSections())
        test::storeText(shell_settings::introSeen(s), QStringLiteral("seen"));
    for (bool light : {false, true}) {
        switchPalette(light);
        const QString pal = light ? QStringLiteral("light") : QStringLiteral("dark");
        RootWindow win;
        win.quit = [] {};
        win.restart = [] {};
        win.resize(1100, 720);
        win.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&win));
        QTest::qWait(600);
        // Each palette moves to a folder of its own, "Apps dark" and then "Apps light", so the
        // second pass does not meet the first one's files. The returned path goes into the
        // dialog's text.
        const QString moved =
            blockOn(BackupService::migrateTo(QDir(m_tmp->path()).filePath(QStringLiteral("Dropbox/Apps %1").arg(pal))));
        ASSERT_TRUE(win.findChild<RestartBanner *>(QStringLiteral("restartBanner"))->isVisible());
        shoot(&win, QStringLiteral("move_banner_") + pal, 400);

        // The task is kept and not waited for yet: blockOn here would never return, since the
        // dialog closes only with the click further down.
        auto asking =
            settingsPlatform().inform(&win, QStringLiteral("Data folder moved"), DataLocationCard::movedText(moved),
                                      QStringLiteral("Restart now"), QStringLiteral("Later"));
        QPushButton *later = nullptr;
        ASSERT_TRUE(waitFor([&] {
            later = win.findChild<QPushButton *>(QStringLiteral("laterButton"));
            return later && later->isVisible();
        }));
        shoot(later->window(), QStringLiteral("move_dialog_") + pal, 400); // it draws the window beneath
        QTest::mouseClick(later, Qt::LeftButton);
        // The later button answers false. Waiting for the result also makes sure the question has
        // ended before the window is resized.
        EXPECT_FALSE(blockOn(std::move(asking)));
        win.resize(420, 720); // the text wraps beside the button
        shoot(&win, QStringLiteral("move_banner_narrow_") + pal, 400);
        // The move left writing paused, and the store is shared by both passes, so it is opened
        // again before the next one.
        blockOn(store().allowWrites());
    }
}

} // namespace

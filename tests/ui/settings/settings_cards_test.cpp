// The Device sync, Sync through a folder, Data location and Importing cards of Settings.
#include "core/settings/assistant_settings.h"
#include "core/settings/settings_page_settings.h"
#include "core/settings/sync_settings.h"
#include "services/backup.h"
#include "services/folder_sync.h"
#include "services/sync_keys.h"
#include "services/sync_pause.h"
#include "settings_test_kit.h"
#include "support/backup_service_probe.h"
#include "support/sync_service_probe.h"
#include "ui/settings/card_look.h"
#include "ui/settings/data_location_card.h"
#include "ui/settings/device_sync_card.h"
#include "ui/settings/folder_sync_card.h"
#include "ui/settings/importing_card.h"
#include "ui/settings/settings_switch.h"
#include "ui/widgets/filter_chip.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QToolButton>

using namespace vexo;
using namespace vexo::test;

namespace {

// Drives the cards through a settings page and compares what they show, store and ask. A typical
// test first prepares stored settings, the sync endpoint, the clock or the keyring, then opens the
// page, acts on a card and reads its labels, the page's last message and the stored values.
// Pickers and dialogs are scripted by the fixture: `nextPath`, `answer` and `informAnswer` are set
// before the action, and `pickerTitles`, `asked` and `informed` are read after it. Card methods
// run under `blockOn` are finished when it returns, while clicks and key presses can return before
// their effect, which is then awaited with `waitFor`.
class SettingsCards : public SettingsTest {
protected:
    QString tmpPath(const QString &name) const { return QDir(m_tmp->path()).filePath(name); }
    template <settings::Handle H>
    QString setting(const H &h)
    {
        return test::storedText(h).value_or(QStringLiteral("<none>"));
    }
    // Overwrites an existing file, but does not create folders, so a name such as
    // "empty-notes/a.md" needs its folder made first. The file is closed when `f` goes out of
    // scope, so the bytes are on disk before an importer opens the path. The check is an EXPECT
    // because ASSERT cannot be used in a function that returns a value.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = tmpPath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
};

// ---- device sync ----

TEST(SyncServerLine, RunningFailedAndOff)
{
    // While running, the address comes from the status text, which already holds it with the port;
    // only the code is added from the other arguments.
    EXPECT_EQ(syncServerLine(true, QStringLiteral("running at 192.168.1.23:8765"), QStringLiteral("192.168.1.23"),
                             QStringLiteral("123456")),
              QStringLiteral("Server running at 192.168.1.23:8765 \u00B7 pairing code 123456"));
    // A failure is shown as it stands, without address or code.
    EXPECT_EQ(syncServerLine(false, QStringLiteral("failed: boom"), QStringLiteral("?"), QStringLiteral("1")),
              QStringLiteral("failed: boom"));
    // "off" is replaced by an invitation built from the address and the code, and an address of
    // "?" goes in unchanged.
    EXPECT_EQ(syncServerLine(false, QStringLiteral("off"), QStringLiteral("?"), QStringLiteral("123456")),
              QStringLiteral("Server off \u2014 enable to let your phone sync (IP ?, code 123456)"));
}

TEST_F(SettingsCards, AServerThatCannotBindShowsWhyInTheErrorColourAndStillStoresOn)
{
    // Holds its port until the test ends, so the sync server's own bind to the same address and
    // port has to fail. Port 0 lets the system pick a free one, which is read back for the
    // endpoint and for the expected message.
    QTcpServer blocker;
    ASSERT_TRUE(blocker.listen(QHostAddress(QStringLiteral("127.0.0.7")), 0));
    SyncServiceProbe::setEndpoint(QHostAddress(QStringLiteral("127.0.0.7")), blocker.serverPort());
    auto page = openPage();
    DeviceSyncCard *card = page->deviceSync();
    EXPECT_TRUE(card->findChild<QLabel *>(QStringLiteral("serverLabel"))
                    ->text()
                    .startsWith(QStringLiteral("Server off \u2014 enable")));
    // The bind result arrives after the click has returned, hence the wait for a message before
    // anything is compared.
    QTest::mouseClick(card->serverSwitch(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !page->lastMessage().isEmpty(); }));
    const QString why = QStringLiteral("failed: port %1 is already in use \u2014 is another copy of VeXo Portal still "
                                       "running?")
                            .arg(blocker.serverPort());
    EXPECT_EQ(page->lastMessage(), why);
    EXPECT_EQ(card->findChild<QLabel *>(QStringLiteral("serverLabel"))->text(), why);
    // The colour itself is not compared; the label's `failed` property stands for it.
    EXPECT_TRUE(card->findChild<QLabel *>(QStringLiteral("serverLabel"))->property("failed").toBool());
    // The switch shows what is really running, while the setting keeps what the user asked for.
    // The two differ after a failed start: unchecked here, yet "1" is stored.
    EXPECT_FALSE(card->serverSwitch()->isChecked());
    EXPECT_EQ(setting(sync_settings::kServerOn), QStringLiteral("1"));
}

TEST_F(SettingsCards, WhileCodesAreRefusedTheCardSaysUntilWhen)
{
    // With the time standing still, the end of the wait can be worked out exactly: 9:00 plus
    // `kFirstWaitSecs`.
    auto clock = fixClock(QDateTime(QDate(2026, 3, 5), QTime(9, 0)));
    // Listening on port 0 finds a free port. The probe must be closed before the service starts,
    // or it would hold the port that the service is to bind.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress(QStringLiteral("127.0.0.7")), 0));
    const quint16 free = probe.serverPort();
    probe.close();
    SyncServiceProbe::setEndpoint(QHostAddress(QStringLiteral("127.0.0.7")), free);
    auto page = openPage();
    DeviceSyncCard *card = page->deviceSync();
    blockOn(card->setServer(true));
    ASSERT_TRUE(SyncService::instance().isRunning());
    EXPECT_FALSE(card->findChild<QLabel *>(QStringLiteral("codeRefusedLine"))->isVisibleTo(card));
    for (int i = 0; i < GuessBackoff::kFreeFailures; ++i)
        SyncServiceProbe::tryCode("000000", QHostAddress(QStringLiteral("192.168.1.%1").arg(40 + i)));
    EXPECT_FALSE(
        card->findChild<QLabel *>(QStringLiteral("codeRefusedLine"))->isVisibleTo(card)); // a handful costs nothing
    SyncServiceProbe::tryCode("000000", QHostAddress(QStringLiteral("192.168.1.60")));
    EXPECT_TRUE(card->findChild<QLabel *>(QStringLiteral("codeRefusedLine"))->isVisibleTo(card));
    // The text names the address of the guess that started the wait, not the earlier ones.
    EXPECT_EQ(card->findChild<QLabel *>(QStringLiteral("codeRefusedLine"))->text(),
              SyncService::codeRefusalLine(clock->now().addSecs(GuessBackoff::kFirstWaitSecs),
                                           QStringLiteral("192.168.1.60")));
    card->grab().save(QStringLiteral("/tmp/i63_card_refused.png"));
    // An empty refusal text means that no wait is on. Setting it directly hides the line without
    // moving the clock.
    SyncService::instance().codeRefusal.set(QString()); // the wait's end
    EXPECT_FALSE(card->findChild<QLabel *>(QStringLiteral("codeRefusedLine"))->isVisibleTo(card));
}

TEST_F(SettingsCards, PullAsksFirstPushDoesNotAndNetworkErrorsAreSyncFailures)
{
    // A port nobody listens on.
    quint16 closed = 0;
    {
        // The inner block destroys the server and so frees the port before the card dials it. A
        // server still listening there would accept the connection and there would be no network
        // error to report.
        QTcpServer s;
        ASSERT_TRUE(s.listen(QHostAddress(QStringLiteral("127.0.0.8")), 0));
        closed = s.serverPort();
    }
    SyncServiceProbe::setEndpoint(QHostAddress(QStringLiteral("127.0.0.8")), closed);
    auto page = openPage();
    DeviceSyncCard *card = page->deviceSync();
    card->findChild<QLineEdit *>(QStringLiteral("hostField"))->setText(QStringLiteral(" 127.0.0.8 "));
    card->codeField()->setText(QStringLiteral("123456"));

    // Stands for "Cancel". The pull then ends without a message and with its button usable again.
    answer = false;
    blockOn(card->run(SyncAction::pull));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].title, QStringLiteral("Pull from other device?"));
    EXPECT_EQ(asked[0].text, QStringLiteral("This REPLACES all data on THIS device with the other device's data."));
    EXPECT_EQ(asked[0].label, QStringLiteral("Pull"));
    EXPECT_TRUE(page->lastMessage().isEmpty());
    EXPECT_TRUE(card->findChild<QPushButton *>(QStringLiteral("pullButton"))->isEnabled());

    // `answer` is still false, so a question here would both raise the count to 2 and stop the
    // push. The failure message shows that the push went straight to the network.
    blockOn(card->run(SyncAction::push));
    EXPECT_EQ(asked.size(), 1);
    EXPECT_TRUE(page->lastMessage().startsWith(QStringLiteral("Sync failed: "))) << page->lastMessage().toStdString();
    // A failed run has to clear the busy state too, or the buttons would stay disabled after one
    // network error.
    EXPECT_FALSE(card->syncBusy());
    EXPECT_TRUE(card->findChild<QPushButton *>(QStringLiteral("mergeButton"))->isEnabled());
}

// A mistyped code: the other device (here this one's own server) refuses it; the message and a
// line of the card say so, and a right code makes the line go.
TEST_F(SettingsCards, ARefusedPairingCodeIsSaidOnTheCardUntilARightOneSyncs)
{
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress(QStringLiteral("127.0.0.7")), 0));
    const quint16 free = probe.serverPort();
    probe.close();
    SyncServiceProbe::setEndpoint(QHostAddress(QStringLiteral("127.0.0.7")), free);
    auto page = openPage();
    DeviceSyncCard *card = page->deviceSync();
    // This server plays the other device: the card dials the address that its own process listens
    // on.
    blockOn(card->setServer(true));
    ASSERT_TRUE(SyncService::instance().isRunning());
    auto *line = card->findChild<QLabel *>(QStringLiteral("syncPeerRefusedLine"));
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->isVisibleTo(card));
    card->findChild<QLineEdit *>(QStringLiteral("hostField"))->setText(QStringLiteral("127.0.0.7"));
    // The real code is whatever the service holds and could happen to be "000001". In that case
    // "000002" is typed, so the first attempt is wrong on every run.
    const QString right = blockOn(SyncService::instance().pairingCode());
    card->codeField()->setText(right == QLatin1String("000001") ? QStringLiteral("000002") : QStringLiteral("000001"));
    blockOn(card->run(SyncAction::merge));
    EXPECT_TRUE(page->lastMessage().startsWith(QStringLiteral("The other device refused this pairing code")))
        << page->lastMessage().toStdString();
    EXPECT_TRUE(line->isVisibleTo(card));
    // The message and the line carry the same text, but the line stays on the card until a sync
    // gets through.
    EXPECT_EQ(line->text(), page->lastMessage());
    card->grab().save(QStringLiteral("/tmp/card_code_refused.png"));

    card->codeField()->setText(right);
    // The same action with the right code both reports a merge and removes the line; typing the
    // code alone is not what is tested here.
    blockOn(card->run(SyncAction::merge));
    EXPECT_TRUE(page->lastMessage().startsWith(QStringLiteral("Merged"))) << page->lastMessage().toStdString();
    EXPECT_FALSE(line->isVisibleTo(card));
}

TEST_F(SettingsCards, TheStoredCodeIsNeverShownAndTypingStoresTheTrimmedText)
{
    // The code is stored before the page opens, so the card finds it on loading and can only hint
    // at it through the placeholder.
    blockOn(SyncService::setClientCode(QStringLiteral("654321")));
    // The value is a time and a text joined by "|". The card splits it and shortens the time to
    // day/month without leading zeros: 2026-12-03T14:05 becomes "3/12 14:05".
    test::storeText(sync_settings::kLast, QStringLiteral("2026-12-03T14:05:00.000|pulled from 192.168.1.23"));
    auto page = openPage();
    DeviceSyncCard *card = page->deviceSync();
    EXPECT_TRUE(card->codeField()->text().isEmpty());
    EXPECT_EQ(card->codeField()->placeholderText(), QStringLiteral("Code saved"));
    EXPECT_EQ(card->lastLabel()->text(), QStringLiteral("Last sync: 3/12 14:05 \u2014 pulled from 192.168.1.23"));
    // The test stores nothing for either switch, so these are the defaults: live sync on,
    // automatic sync off.
    EXPECT_TRUE(card->liveSwitch()->isChecked());
    EXPECT_FALSE(card->autoSwitch()->isChecked());

    card->codeField()->setFocus();
    // Storing follows the typing, with no button or Enter needed. The wait is for the final text,
    // since shorter ones may be stored while the keys arrive, and the spaces at both ends must be
    // gone.
    QTest::keyClicks(card->codeField(), QStringLiteral(" 111222 "));
    ASSERT_TRUE(waitFor([] { return blockOn(SyncService::clientCode()) == QLatin1String("111222"); }));
    EXPECT_EQ(setting(sync_settings::kClientCode), QStringLiteral("<none>")); // never in settings
    QTest::keyClicks(card->findChild<QLineEdit *>(QStringLiteral("hostField")), QStringLiteral("10.0.0.9 "));
    ASSERT_TRUE(waitFor([&] { return setting(sync_settings::kHost) == QLatin1String("10.0.0.9"); }));

    QTest::mouseClick(card->autoSwitch(), Qt::LeftButton);
    EXPECT_TRUE(card->autoSwitch()->isChecked());
    ASSERT_TRUE(waitFor([&] { return setting(sync_settings::kAuto) == QLatin1String("1"); }));
}

// While sync is paused after a restore or an import, both sync cards say so and show their
// switches off; turning one on, a merge or "Sync now" asks first and resumes only on "Turn on".
TEST_F(SettingsCards, WhilePausedTheSyncCardsSaySoAndAskBeforeSyncRunsAgain)
{
    // Both switches are stored as on, so when they show off below, only the pause can be the
    // reason.
    test::storeText(sync_settings::kLive, QStringLiteral("1"));
    test::storeText(sync_settings::kAuto, QStringLiteral("1"));
    const QString shared = tmpPath(QStringLiteral("shared"));
    QDir().mkpath(shared);
    blockOn(FolderSync::instance().setFolder(shared));
    blockOn(FolderSync::instance().setAutoSync(true));
    blockOn(sync_pause::pause(sync_pause::Reason::restore));
    // Kept to compare after the cancelled attempts: a folder sync that ran anyway would change
    // this text.
    const QString folderStatus = FolderSync::instance().status.text();
    auto page = openPage();
    DeviceSyncCard *card = page->deviceSync();
    FolderSyncCard *folder = page->folderSync();
    EXPECT_TRUE(card->pausedLabel()->isVisibleTo(card));
    // The last argument picks the wording: false for the device sync card, true for the folder
    // card.
    EXPECT_EQ(card->pausedLabel()->text(), syncPausedLine(QStringLiteral("restore"), false));
    EXPECT_TRUE(card->pausedLabel()->text().contains(QStringLiteral("Push (full copy)")));
    EXPECT_FALSE(card->liveSwitch()->isChecked());
    EXPECT_FALSE(card->autoSwitch()->isChecked());
    EXPECT_TRUE(folder->pausedLabel()->isVisibleTo(folder));
    EXPECT_EQ(folder->pausedLabel()->text(), syncPausedLine(QStringLiteral("restore"), true));
    EXPECT_FALSE(folder->autoSwitch()->isChecked());

    // "Cancel": nothing changes.
    answer = false;
    QTest::mouseClick(card->liveSwitch(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return asked.size() == 1; }));
    EXPECT_EQ(asked.last().title, kSyncResumeTitle);
    EXPECT_EQ(asked.last().text, syncResumeQuestion(QStringLiteral("restore"), false));
    EXPECT_TRUE(asked.last().text.contains(QStringLiteral("newer changes and deletions will come back")));
    EXPECT_EQ(asked.last().label, QStringLiteral("Turn on"));
    // The click may turn the switch on for a moment while the question is open, so the test waits
    // for it to fall back after "Cancel".
    ASSERT_TRUE(waitFor([&] { return !card->liveSwitch()->isChecked(); }));
    // The merge and the folder sync each ask for themselves, which makes three questions with the
    // one from the switch. The folder card asks last, so the last text is its wording.
    blockOn(card->run(SyncAction::merge));
    blockOn(folder->syncNow());
    EXPECT_EQ(asked.size(), 3);
    EXPECT_EQ(asked.last().text, syncResumeQuestion(QStringLiteral("restore"), true));
    EXPECT_EQ(FolderSync::instance().status.text(), folderStatus); // nothing ran
    EXPECT_TRUE(blockOn(sync_pause::isPaused()));

    // "Turn on": sync runs again, and both cards show it.
    answer = true;
    // The pause is shared, so one "Turn on" from the device card lifts it for the folder card as
    // well. The stored settings were left alone during the pause, which is why the other switches
    // come back on by themselves.
    blockOn(card->setAuto(true));
    EXPECT_FALSE(blockOn(sync_pause::isPaused()));
    EXPECT_FALSE(card->pausedLabel()->isVisibleTo(card));
    EXPECT_FALSE(folder->pausedLabel()->isVisibleTo(folder));
    EXPECT_TRUE(card->autoSwitch()->isChecked());
    EXPECT_TRUE(card->liveSwitch()->isChecked()); // stored on, no longer held off
    EXPECT_TRUE(folder->autoSwitch()->isChecked());

    // An import pauses again; the cards follow at once.
    blockOn(sync_pause::pause(sync_pause::Reason::import));
    EXPECT_EQ(card->pausedLabel()->text(), syncPausedLine(QStringLiteral("import"), false));
    EXPECT_FALSE(folder->autoSwitch()->isChecked());
    // `answer` is still true, so "Sync now" lifts the pause and then goes on to sync in the same
    // call. The shared folder was created empty, so there is nothing from another device to take
    // in.
    blockOn(folder->syncNow());
    EXPECT_FALSE(blockOn(sync_pause::isPaused()));
    EXPECT_EQ(page->lastMessage(), QStringLiteral("published \u2014 no other device has written here yet"));
}

// The other device turned a merge away while its sync is paused: the card says so, and says
// no more once it takes merges again.
TEST_F(SettingsCards, TheSyncCardSaysWhenTheOtherDeviceHasPausedSync)
{
    auto page = openPage();
    DeviceSyncCard *card = page->deviceSync();
    EXPECT_FALSE(card->findChild<QLabel *>(QStringLiteral("syncPeerPausedLine"))->isVisibleTo(card));
    // The service's peer state holds the reason for the pause, and empty text means that the peer
    // is not paused. Setting it here replaces a real merge turned away by a second device.
    SyncService::instance().peerPaused().set(QStringLiteral("restore"));
    EXPECT_TRUE(card->findChild<QLabel *>(QStringLiteral("syncPeerPausedLine"))->isVisibleTo(card));
    EXPECT_TRUE(card->findChild<QLabel *>(QStringLiteral("syncPeerPausedLine"))
                    ->text()
                    .startsWith(QStringLiteral("The other device has paused sync after a restore.")));
    // The first 50 characters are exactly this sentence with its trailing space. The comparison
    // covers the article, "an import" against "a restore".
    EXPECT_EQ(syncPeerPausedLine(QStringLiteral("import")).left(50),
              QStringLiteral("The other device has paused sync after an import. "));
    SyncService::instance().peerPaused().set(QString());
    EXPECT_FALSE(card->findChild<QLabel *>(QStringLiteral("syncPeerPausedLine"))->isVisibleTo(card));
}

TEST_F(SettingsCards, WithoutAKeyringTheCardSaysOnceThatTheCodesAreInTheDataFolder)
{
    // The test keeps its own pointer to the store. It is made unavailable and installed before the
    // page opens, so that no code can reach a working keyring first.
    auto keyring = std::make_shared<MemoryCredentialStore>();
    keyring->available = false;
    CredentialStore::setInstance(keyring);
    auto page = openPage();
    QSignalSpy said(page.get(), &SettingsScreen::messageShown);
    DeviceSyncCard *card = page->deviceSync();
    // Showing the code makes the service save or read this device's own code, and that is the
    // first moment when the missing keyring matters.
    QTest::mouseClick(card->showCodeButton(), Qt::LeftButton);
    // This device's own code went there.
    ASSERT_TRUE(waitFor([&] { return page->lastMessage() == kKeyringlessPairing; }));
    // Drops the first notice, so the count below covers only the typed code.
    said.clear();
    card->codeField()->setFocus();
    QTest::keyClicks(card->codeField(), QStringLiteral("222333"));
    // With no keyring the client code falls back to the settings, where it is absent when a
    // keyring works. Waiting for it also makes sure the save is done before the messages are
    // counted.
    ASSERT_TRUE(waitFor([&] { return setting(sync_settings::kClientCode) == QLatin1String("222333"); }));
    EXPECT_EQ(said.count(), 0);
    EXPECT_EQ(blockOn(SyncService::clientCode()), QStringLiteral("222333"));
}

// Opening Settings asks the keyring nothing: a locked or missing keyring would put up its own
// password prompt with no word why. The sync card's "Show code" asks, even after the keyring
// refused a question in the background, and opening the page again asks nothing more.
TEST_F(SettingsCards, OpeningSettingsAsksTheKeyringNothingUntilTheSyncCardIsUsed)
{
    auto keyring = std::make_shared<MemoryCredentialStore>();
    // Several cards' secrets are put in, so that a read of any of them on opening would have
    // something to find and would raise `calls`.
    keyring->secrets.insert(sync_settings::kCode.name(), QStringLiteral("482913"));
    keyring->secrets.insert(settings_page::kTmdbKey.name(), QStringLiteral("tmdb"));
    keyring->secrets.insert(kAiKey(QStringLiteral("openai")).name(), QStringLiteral("sk-openai"));
    keyring->secrets.insert(kSttKey.name(), QStringLiteral("stt"));
    keyring->available = false; // the user dismissed the prompt of a background read
    CredentialStore::setInstance(keyring);
    // A read while the keyring is unavailable gives empty text. It leaves the refusal behind that
    // "Show code" must get past later.
    EXPECT_EQ(blockOn(loadSecret(kAiKey(QStringLiteral("anthropic")))), QString());
    keyring->available = true; // and would now answer one
    // Taken after the background read, so that its call is not blamed on the page.
    const int before = keyring->calls;

    auto page = openPage(1280);
    DeviceSyncCard *card = page->deviceSync();
    auto *line = card->findChild<QLabel *>(QStringLiteral("serverLabel"));
    EXPECT_EQ(keyring->calls, before);
    // The brackets hold the address alone. Once a code is known, ", code 123456" would follow it,
    // as in the server line test.
    EXPECT_EQ(line->text(), QStringLiteral("Server off \u2014 enable to let your phone sync (IP 192.168.1.23)"));
    ASSERT_TRUE(card->showCodeButton()->isVisibleTo(page.get()));

    QTest::mouseClick(card->showCodeButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return line->text().contains(QStringLiteral("code 482913")); }))
        << line->text().toStdString();
    EXPECT_GT(keyring->calls, before);
    EXPECT_FALSE(card->showCodeButton()->isVisibleTo(page.get()));
    // Showing must read the stored code. Replacing it with a new one would shut out devices that
    // were paired with the old one.
    EXPECT_EQ(keyring->secrets.value(sync_settings::kCode.name()), QStringLiteral("482913")); // no new code

    // This number hides the fixture's list of questions, also called `asked`, for the rest of the
    // test.
    const int asked = keyring->calls;
    // A second page shows the code with no further keyring call, so the code read once is kept
    // outside the page.
    auto again = openPage(1280);
    EXPECT_EQ(keyring->calls, asked);
    EXPECT_TRUE(again->deviceSync()
                    ->findChild<QLabel *>(QStringLiteral("serverLabel"))
                    ->text()
                    .contains(QStringLiteral("code 482913")));
}

// ---- data location and backups ----

TEST_F(SettingsCards, BackupsNeedAFolderAndTellWhereAndWhen)
{
    fixClock(QDateTime(QDate(2026, 12, 3), QTime(14, 5)));
    auto page = openPage();
    DataLocationCard *card = page->dataLocation();
    // With no folder there is nowhere to write, so the button stays disabled until one is chosen.
    EXPECT_FALSE(card->findChild<QPushButton *>(QStringLiteral("backupButton"))->isEnabled());
    EXPECT_EQ(card->backupBox()->text(), QStringLiteral("No backup folder chosen"));
    EXPECT_EQ(card->chooseButton()->text(), QStringLiteral("Choose\u2026"));
    EXPECT_FALSE(
        card->findChild<QPushButton *>(QStringLiteral("resetButton"))->isVisibleTo(card)); // the default folder
    // The chips are addressed by position: 1 is "Daily" and 2 is "Weekly". A change in their order
    // breaks the checks below.
    ASSERT_EQ(card->chips().size(), 3);
    EXPECT_TRUE(card->chips()[1]->isSelected()); // "Daily" when missing

    nextPath = tmpPath(QStringLiteral("backups"));
    QDir().mkpath(nextPath);
    blockOn(card->chooseBackupDir());
    EXPECT_EQ(pickerTitles.last(), QStringLiteral("Choose backup folder"));
    EXPECT_EQ(setting(sync_keys::kBackupDir), nextPath);
    EXPECT_EQ(card->chooseButton()->text(), QStringLiteral("Change"));
    EXPECT_TRUE(card->findChild<QPushButton *>(QStringLiteral("backupButton"))->isEnabled());

    QTest::mouseClick(card->chips()[2], Qt::LeftButton);
    // The chip changes at once, whereas the stored value follows later and needs the wait.
    EXPECT_TRUE(card->chips()[2]->isSelected());
    ASSERT_TRUE(waitFor([&] { return setting(sync_keys::kBackupFreq) == QLatin1String("weekly"); }));

    blockOn(card->backupNow());
    ASSERT_TRUE(page->lastMessage().startsWith(QStringLiteral("Backed up to ") + nextPath + QStringLiteral("/")));
    EXPECT_EQ(card->lastLabel()->text(), QStringLiteral("Last backup: 3 Dec 2026 \u00B7 14:05"));
    EXPECT_FALSE(card->busy());
    // Old backups are still being pruned after `backupNow` has returned. Without this wait, the
    // folder would be deleted while that work is using it.
    BackupServiceProbe::waitForPruning();

    // A folder that went away makes nothing.
    QDir(nextPath).removeRecursively();
    // The setting still names the deleted folder, so the backup is tried and fails; the folder is
    // not silently made again.
    blockOn(card->backupNow());
    EXPECT_EQ(page->lastMessage(), QStringLiteral("Backup failed \u2014 check the folder"));
}

TEST_F(SettingsCards, AMoveShowsTheNewFolderAndOffersARestart)
{
    auto page = openPage();
    DataLocationCard *card = page->dataLocation();
    // Picking the folder already in use is refused with a reason and shows no dialog, which is why
    // the count of dialogs below is 1 and not 2.
    nextPath = dataDir();
    blockOn(card->moveData());
    EXPECT_TRUE(page->lastMessage().startsWith(QStringLiteral("Move failed: That is the data folder in use")));
    EXPECT_FALSE(card->busy());

    nextPath = tmpPath(QStringLiteral("Cloud"));
    QDir().mkpath(nextPath);
    blockOn(card->moveData());
    ASSERT_EQ(informed.size(), 1);
    EXPECT_EQ(informed[0].title, QStringLiteral("Data folder moved"));
    EXPECT_EQ(informed[0].label, QStringLiteral("Restart now"));
    EXPECT_EQ(informed[0].laterLabel, QStringLiteral("Later"));
    // The data goes into a subfolder of the picked folder: picking ".../Cloud" gives
    // ".../Cloud/VexoPortal".
    const QString moved = QDir(nextPath).filePath(QStringLiteral("VexoPortal"));
    EXPECT_TRUE(informed[0].text.startsWith(QStringLiteral("A full copy is now at:\n\n") + moved));
    EXPECT_TRUE(informed[0].text.endsWith(
        QStringLiteral("Editing is paused until the restart, so that nothing is left behind in the old folder.")));
    EXPECT_EQ(card->dataDir(), moved);
    EXPECT_TRUE(card->findChild<QPushButton *>(QStringLiteral("resetButton"))->isVisibleTo(card));
    EXPECT_EQ(restarts, 0); // "Later"
    // After "Later" the program still runs on the old folder, so the store refuses writes. An edit
    // made now would be missing from the copy.
    EXPECT_EQ(store().writeRefusal.value().toString(), BackupService::pausedMessage());

    // "Restart now" restarts.
    blockOn(store().allowWrites());
    informAnswer = true;
    nextPath = tmpPath(QStringLiteral("Elsewhere"));
    QDir().mkpath(nextPath);
    blockOn(card->moveData());
    ASSERT_EQ(informed.size(), 2);
    EXPECT_EQ(restarts, 1);
}

// ---- sync through a folder ----

TEST_F(SettingsCards, FolderSyncRowsFollowTheFolderAndStoppingKeepsAuto)
{
    auto page = openPage();
    FolderSyncCard *card = page->folderSync();
    EXPECT_FALSE(card->findChild<QWidget *>(QStringLiteral("syncRows"))->isVisibleTo(card));
    EXPECT_FALSE(card->stopButton()->isVisibleTo(card));
    EXPECT_EQ(card->chooseButton()->text(), QStringLiteral("Choose\u2026"));
    // The tooltip carries the whole text, and the status line below is checked through its tooltip
    // as well.
    EXPECT_EQ(card->folderLabel()->toolTip(), QStringLiteral("No folder chosen"));

    nextPath = tmpPath(QStringLiteral("shared"));
    QDir().mkpath(nextPath);
    blockOn(card->chooseFolder());
    EXPECT_EQ(pickerTitles.last(), QStringLiteral("Pick a synced folder"));
    EXPECT_EQ(setting(sync_keys::kFolderSyncDir), nextPath);
    EXPECT_TRUE(card->findChild<QWidget *>(QStringLiteral("syncRows"))->isVisibleTo(card));
    EXPECT_EQ(card->chooseButton()->text(), QStringLiteral("Change"));

    blockOn(card->setAuto(true));
    EXPECT_EQ(setting(sync_keys::kFolderSyncAuto), QStringLiteral("1"));

    // The folder is new and empty, so the first sync only publishes this device's data.
    blockOn(card->syncNow());
    EXPECT_EQ(page->lastMessage(), QStringLiteral("published \u2014 no other device has written here yet"));
    EXPECT_EQ(card->statusLabel()->toolTip(), page->lastMessage());
    EXPECT_TRUE(card->syncButton()->isEnabled());

    blockOn(card->stopUsing());
    EXPECT_EQ(setting(sync_keys::kFolderSyncDir), QString());
    EXPECT_EQ(setting(sync_keys::kFolderSyncAuto), QStringLiteral("1"));
    EXPECT_FALSE(card->findChild<QWidget *>(QStringLiteral("syncRows"))->isVisibleTo(card));
}

// ---- importing ----

TEST_F(SettingsCards, ImportsReportWhatTheyFound)
{
    auto page = openPage();
    ImportingCard *card = page->importing();
    const struct {
        QByteArray csv;
        bool todos;
        QString message;
    } cases[] = {
        {"Name,Done\n", true, kNoColumnMessage},
        {"Name,Done\n", false, kNoColumnMessage},
        {"Colour,Size\nred,1\n", true, kNoColumnMessage},
        {"Task,Done\nOne,no\nTwo,yes\nThree,\n", true, QStringLiteral("Imported 3 to-dos.")},
        {"Title,Body\nA,first\nB,second\n", false, QStringLiteral("Imported 2 notes.")},
        {"Task\n\xff\xfe\n", true, QStringLiteral("Import failed: The file is not UTF-8 text.")},
        {"Task\nEnds mid-character \xe2\x82", true, QStringLiteral("Import failed: The file is not UTF-8 text.")},
        {"Title,Notes\nTV,5\" screen\nRadio,fine\n", false, QStringLiteral("Imported 2 notes.")}, // an inch mark
        {"Title,Notes\nTV,\"5 screen\nRadio,fine\n", false,
         QStringLiteral("Import failed: The file ends inside a quoted cell that opens on line 2, column 4 \u2014 "
                        "nothing was imported.")},
    };
    int i = 0;
    for (const auto &c : cases) {
        nextPath = writeFile(QStringLiteral("in%1.csv").arg(i++), c.csv);
        blockOn(card->importCsv(c.todos));
        EXPECT_EQ(page->lastMessage(), c.message) << c.csv.toStdString();
        // Checked after every case, failures included, since one that left the card busy would
        // block the next import.
        EXPECT_FALSE(card->busy());
        EXPECT_TRUE(card->findChild<QPushButton *>(QStringLiteral("todosButton"))->isEnabled());
    }

    nextPath = tmpPath(QStringLiteral("empty-notes"));
    QDir().mkpath(nextPath);
    // A folder with only a picture holds no notes at all, which gives a different message from one
    // whose notes cannot be read.
    writeFile(QStringLiteral("empty-notes/picture.png"), "png");
    blockOn(card->importMarkdown());
    EXPECT_EQ(pickerTitles.last(), QStringLiteral("Pick a folder of Markdown notes"));
    EXPECT_EQ(page->lastMessage(), kNoMarkdownMessage);
    // \xe9 is "é" in Latin-1, but in UTF-8 it promises two more bytes that are not there, so the
    // file is found and skipped.
    writeFile(QStringLiteral("empty-notes/latin1.md"), "caf\xe9");
    blockOn(card->importMarkdown());
    EXPECT_EQ(page->lastMessage(), QStringLiteral("No notes imported. 1 file skipped: not UTF-8 text."));
    writeFile(QStringLiteral("empty-notes/a.md"), "# A\ntext");
    // The length is given because the text holds zero bytes; without it the array would end after
    // "h". The six bytes are a UTF-16 byte order mark and "hi". With latin1.md still in the
    // folder, two files are skipped, and the picture is not counted.
    writeFile(QStringLiteral("empty-notes/utf16.txt"), QByteArray("\xff\xfeh\0i\0", 6));
    blockOn(card->importMarkdown());
    EXPECT_EQ(page->lastMessage(), QStringLiteral("Imported 1 note. 2 files skipped: not UTF-8 text."));
    // The three numbers are notes imported, files that are not UTF-8 and files that could not be
    // read. A zero leaves its part out of the message.
    EXPECT_EQ(markdownImportMessage({3, 0, 1}), QStringLiteral("Imported 3 notes. 1 file skipped: could not be read."));

    // A cancelled picker says nothing and frees the buttons.
    page->say(QString());
    nextPath.clear();
    blockOn(card->importCsv(true));
    EXPECT_TRUE(page->lastMessage().isEmpty());
    EXPECT_TRUE(card->findChild<QPushButton *>(QStringLiteral("notesButton"))->isEnabled());
}

} // namespace

// The Settings tests' fixture: an empty store, an in-memory keyring, a fixed network address and
// fake pickers and questions that record what they were asked.
#pragma once

#include "services/credential_store.h"
#include "services/sync_pairing.h"
#include "support/sync_service_probe.h"
#include "ui/kit/theme.h"
#include "ui/screen_test.h"
#include "ui/settings/settings_platform.h"
#include "ui/settings/settings_screen.h"

#include <QTest>
#include <functional>

namespace vexo::test {

// Isolates the Settings page from the keyring, the network and the desktop's dialogs by swapping
// process-wide instances in SetUp and undoing that in TearDown. A test sets the next answers in
// the fixture's fields, opens the page, and then reads from other fields what it was asked. The
// fake callbacks hold the fixture's pointer, so they must not stay installed once it is gone.
class HomeLan : public InterfaceLister {
public:
    QList<NetInterface> list() const override
    {
        return {NetInterface{QStringLiteral("wlan0"), false, {QHostAddress(QStringLiteral("192.168.1.23"))}}};
    }
};

// confirm has no second button, so its entries leave laterLabel empty; inform fills all four.
struct Asked {
    QString title, text, label, laterLabel;
};

class SettingsTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        CredentialStore::setInstance(std::make_shared<MemoryCredentialStore>());
        InterfaceLister::set(std::make_shared<HomeLan>());
        SyncServiceProbe::reset();
        // Copied before the callbacks below are replaced, so that TearDown can put the earlier
        // ones back.
        m_saved = settingsPlatform();
        SettingsPlatform &p = settingsPlatform();
        p.savePath = [this](QWidget *, const QString &title, const QString &suggested, const QString &) {
            pickerTitles << title;
            suggestedName = suggested;
            return nextPath;
        };
        p.openFile = [this](QWidget *, const QString &title, const QString &) {
            pickerTitles << title;
            return nextPath;
        };
        p.pickFolder = [this](QWidget *, const QString &title) {
            pickerTitles << title;
            return nextPath;
        };
        // The strings come by value because a coroutine can outlive its caller's arguments. This
        // one answers without suspending, with whatever answer holds at that moment.
        p.confirm = [this](QWidget *, QString title, QString text, QString label) -> QCoro::Task<bool> {
            asked.append({title, text, label});
            co_return answer;
        };
        p.inform = [this](QWidget *, QString title, QString text, QString label,
                          QString laterLabel) -> QCoro::Task<bool> {
            informed.append({title, text, label, laterLabel});
            co_return informAnswer;
        };
        p.exitNow = [this](int code) { exitCode = code; };
        p.restart = [this] { ++restarts; };
    }
    void TearDown() override
    {
        settingsPlatform() = m_saved;
        SyncServiceProbe::reset();
        InterfaceLister::set(nullptr);
        CredentialStore::setInstance(nullptr);
        ScreenTest::TearDown();
    }
    // A shown page whose first load has finished.
    std::unique_ptr<SettingsScreen> openPage(int width = 1100)
    {
        return showScreen<SettingsScreen>(QSize(width, 800), [](SettingsScreen &p) { return p.loaded(); });
    }

    QString nextPath;
    QString suggestedName;
    QStringList pickerTitles;
    bool answer = true;
    bool informAnswer = false; // the message closed without its button
    QList<Asked> asked;
    QList<Asked> informed;
    // Stays -1 until exitNow is called, so an exit with code 0 can be told from none.
    int exitCode = -1;
    int restarts = 0;

private:
    SettingsPlatform m_saved;
};

} // namespace vexo::test

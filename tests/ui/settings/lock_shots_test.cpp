// Pictures of the passcode dialog (a new code typed twice, and the two not matching) and of the
// lock card, wide and narrow, both palettes. Written only when VEXO_SHOTS_DIR names a folder.
#include "services/lock_service.h"
#include "settings_test_kit.h"
#include "ui/settings/lock_card.h"
#include "ui/settings/passcode_dialog.h"
#include "ui/shots.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>

using namespace vexo;
using namespace vexo::test;

namespace {

class LockShots : public WithShots<SettingsTest> {
protected:
    void TearDown() override
    {
        if (!m_dir.isEmpty())
            LockService::instance().resetForTests();
        WithShots::TearDown();
    }
};

TEST_F(LockShots, ThePasscodeDialogAndTheCard)
{
    for (bool light : {false, true}) {
        for (int width : {1100, 420}) {
            const QString name = QStringLiteral("lock_%1_%2").arg(light ? "light" : "dark").arg(width);
            auto page = openPage(width);
            switchPalette(light); // a window follows a switch made while it is open
            auto *card = page->findChild<LockCard *>();
            ASSERT_NE(card, nullptr);
            page->scroller()->ensureWidgetVisible(card, 0, 200);
            shoot(card, name + QStringLiteral("_card"), 300);
            auto task = card->turnLockOn();
            PasscodeDialog *dlg = nullptr;
            ASSERT_TRUE(waitFor([&] { return (dlg = page->findChild<PasscodeDialog *>()) != nullptr; }));
            shoot(dlg, name + QStringLiteral("_passcode"), 300);
            dlg->field()->setText(QStringLiteral("4711"));
            dlg->repeatField()->setText(QStringLiteral("4712"));
            dlg->okButton()->click();
            ASSERT_TRUE(waitFor([&] { return !dlg->errorText().isEmpty(); }));
            shoot(dlg, name + QStringLiteral("_passcode_differ"), 300);
            dlg->reject();
            blockOn(std::move(task));
            switchPalette(false);
        }
    }
}

} // namespace

// The page builds the bodies below the first screen after the first frame: however a body comes
// to be built (scrolled into view, its card opened, asked for), it shows the values read.
#include "core/settings/dashboard_settings.h"
#include "core/settings/settings_page_settings.h"
#include "services/sync_keys.h"
#include "settings_test_kit.h"
#include "ui/settings/appearance_card.h"
#include "ui/settings/data_location_card.h"
#include "ui/settings/settings_card.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

using namespace vexo;
using namespace vexo::test;

namespace {

// Checks that a card body built late still shows the stored values, whichever event causes it to
// be built. Settings are stored first, because the page reads them after it is shown and fills
// bodies from what it read. Most tests create the page themselves, to act while some bodies are
// still missing, and then wait on `loads()`, `loaded()` or `hasBody()`.
class SettingsDeferred : public SettingsTest {
protected:
    template <settings::Handle H>
    void put(const H &h, const QString &value)
    {
        test::storeText(h, value);
    }
};

TEST_F(SettingsDeferred, TheFirstScreenHasItsBodiesBeforeTheFirstFrameAndTheRestFollow)
{
    // Made directly and at a fixed size, since the height decides which cards fall on the first
    // screen and no event may run before the checks.
    SettingsScreen page;
    page.resize(1100, 800);
    page.show();
    // Before any event is handled: the top card is built, the last one waits.
    EXPECT_TRUE(page.cards().first()->hasBody());
    EXPECT_FALSE(page.cards().last()->hasBody());
    EXPECT_GT(page.unbuilt(), 0);
    ASSERT_TRUE(waitFor([&] { return page.loaded(); }));
    EXPECT_EQ(page.unbuilt(), 0);
    for (SettingsCard *c : page.cards())
        EXPECT_TRUE(c->hasBody()) << c->key().toStdString();
}

TEST_F(SettingsDeferred, ACardScrolledToBeforeItsBodyIsBuiltShowsTheLoadedValues)
{
    const QString backups = QDir(m_tmp->path()).filePath(QStringLiteral("Backups"));
    QDir().mkpath(backups);
    put(sync_keys::kBackupDir, backups);
    SettingsScreen page;
    page.resize(1100, 800);
    page.show();
    SettingsCard *last = page.card(QStringLiteral("datadir"));
    // If the body were already there, the rest would pass without testing a late build.
    ASSERT_FALSE(last->hasBody());
    // Down at the bottom before anything is loaded or painted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Laying out inner widgets can post new requests for the outer ones, so a second round settles
    // the height. Until then the scroll bar's maximum is too small to reach the last card. Only
    // layout events are sent, which leaves loading and painting for later.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    page.scroller()->verticalScrollBar()->setValue(page.scroller()->verticalScrollBar()->maximum());
    ASSERT_TRUE(waitFor([&] { return last->hasBody(); }));
    // The body may exist before the settings are read, so both are awaited before its values are
    // compared.
    ASSERT_TRUE(waitFor([&] { return page.loads() > 0; }));
    EXPECT_EQ(page.dataLocation()->backupDir(), backups);
    EXPECT_TRUE(page.dataLocation()->findChild<QPushButton *>(QStringLiteral("backupButton"))->isEnabled());
    EXPECT_TRUE(page.dataLocation()->isVisibleTo(last));
}

TEST_F(SettingsDeferred, ACollapsedCardOpenedBeforeItsBodyIsBuiltShowsTheLoadedValues)
{
    put(dash_settings::kUserName, QStringLiteral("Ann"));
    put(settings_page::kShut, QStringLiteral("appearance"));
    SettingsScreen page;
    page.resize(1100, 800);
    page.show();
    SettingsCard *card = page.card(QStringLiteral("appearance"));
    // The card closes only once the stored list has been read. Toggling before that would act on a
    // card that is still open.
    ASSERT_TRUE(waitFor([&] { return page.loads() > 0 && !card->isOpen(); }));
    blockOn(page.toggleBlock(QStringLiteral("appearance")));
    EXPECT_TRUE(card->isOpen());
    ASSERT_TRUE(card->hasBody()); // built as it opens, not a turn later
    EXPECT_TRUE(card->body()->isVisibleTo(card));
    auto *appearance = qobject_cast<AppearanceCard *>(card->body());
    ASSERT_NE(appearance, nullptr);
    // The name was read while this field did not exist yet, so the new body must be filled from
    // the values already loaded.
    EXPECT_EQ(appearance->nameField()->text(), QStringLiteral("Ann"));
}

TEST_F(SettingsDeferred, ABodyBuiltForACollapsedCardStaysHidden)
{
    // The setting lists the keys of the closed cards, separated by commas.
    put(settings_page::kShut, QStringLiteral("datadir,tags"));
    auto page = openPage();
    for (const char *key : {"datadir", "tags"}) {
        SettingsCard *card = page->card(QString::fromLatin1(key));
        ASSERT_TRUE(waitFor([&] { return !card->isOpen(); }));
        ASSERT_TRUE(card->hasBody()) << key;
        EXPECT_FALSE(card->body()->isVisibleTo(card)) << key;
        // A closed card shows its summary line in place of the body.
        EXPECT_TRUE(card->findChild<QWidget *>(QStringLiteral("settingsCardLine"))->isVisibleTo(card)) << key;
    }
}

} // namespace

// Pictures of the Sections, Appearance, Options, Assistant, Transcription and Diagnostics cards,
// wide and narrow, in both palettes. Written only when VEXO_SHOTS_DIR names a folder.
#include "ai/ai_settings.h"
#include "core/settings/dashboard_settings.h"
#include "core/settings/shell_settings.h"
#include "settings_test_kit.h"
#include "ui/settings/recent_errors_dialog.h"
#include "ui/settings/settings_card.h"
#include "ui/settings/time_pick_dialog.h"
#include "ui/shots.h"

#include <QDir>
#include <QPixmap>
#include <QScrollArea>

using namespace vexo;
using namespace vexo::test;

namespace {

// Paints six Settings cards and two dialogs into PNG files to be looked at; nothing is compared
// with a reference. The settings are stored first, then each palette and width gets a fresh page,
// so no picture carries over colours or layout from the one before. The palette is switched before
// the page is built, and painting starts only once the page has loaded.
class LookShots : public WithShots<SettingsTest> {
protected:
};

TEST_F(LookShots, MyCardsWideNarrowBothPalettes)
{
    test::storeText(shell_settings::ruleFrom(PortalSection::gaming), QStringLiteral("22:00"));
    test::storeText(shell_settings::ruleTo(PortalSection::gaming), QStringLiteral("2:00"));
    test::storeText(shell_settings::ruleEnabled(PortalSection::journal), QStringLiteral("false"));
    test::storeText(dash_settings::kUserName, QStringLiteral("Ann"));
    AiSettings ai;
    ai.provider = QStringLiteral("openai");
    ai.keys.insert(QStringLiteral("openai"), QStringLiteral("sk-x"));
    blockOn(ai.save());
    for (bool light : {false, true}) {
        switchPalette(light);
        for (int width : {1100, 420}) {
            SettingsScreen page;
            page.resize(width, 900);
            page.show();
            ASSERT_TRUE(waitFor([&] { return page.loaded(); }));
            // loaded() tells that the data is in; the further wait lets the page settle before it
            // is painted.
            QTest::qWait(400);
            for (const char *key : {"sections", "appearance", "options", "assistant", "transcription", "diagnostics"}) {
                SettingsCard *card = page.card(QString::fromLatin1(key));
                QPixmap shot(card->size());
                // A new pixmap holds undefined pixels, so it gets the page background wherever the
                // card paints nothing.
                shot.fill(Vexo::bg);
                card->render(&shot);
                // 1100 lies above 640 and 420 below, giving names such as sections_dark_wide.png.
                shot.save(QDir(m_dir).filePath(
                    QStringLiteral("%1_%2_%3.png")
                        .arg(QString::fromLatin1(key), light ? QStringLiteral("light") : QStringLiteral("dark"),
                             width > 640 ? QStringLiteral("wide") : QStringLiteral("narrow"))));
            }
            // The dialogs are taken once per palette, over the wide page.
            if (width < 640)
                continue;
            const QString pal = light ? QStringLiteral("light") : QStringLiteral("dark");
            auto *log = new RecentErrorsDialog(QStringLiteral("2026-12-15T03:12:00 [uncaught] something broke\n  at "
                                                              "somewhere"),
                                               &page);
            log->open();
            QTest::qWait(300);
            log->grab().save(QDir(m_dir).filePath(QStringLiteral("log_dialog_%1.png").arg(pal)));
            // Deleted at once, so the next dialog opens without this one behind it.
            delete log;
            auto *pick = new TimePickDialog(QStringLiteral("Gaming \u2014 available FROM"), QTime(18, 0), &page);
            pick->open();
            QTest::qWait(300);
            pick->grab().save(QDir(m_dir).filePath(QStringLiteral("time_pick_%1.png").arg(pal)));
            delete pick;
        }
    }
}

} // namespace

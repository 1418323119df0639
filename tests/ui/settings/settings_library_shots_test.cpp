// Pictures of the tags, lock, templates, calendar and Flutter cards with data in them, wide and
// narrow, both palettes, open and collapsed, and their dialogs. Written only when VEXO_SHOTS_DIR
// names a folder.
#include "core/ops/project_ops.h"
#include "core/ops/tag_ops.h"
#include "core/settings/events_settings.h"
#include "core/settings/projects_settings.h"
#include "services/gcal_service.h"
#include "services/lock_service.h"
#include "settings_test_kit.h"
#include "ui/settings/gcal_card.h"
#include "ui/settings/gcal_feed_dialog.h"
#include "ui/settings/lock_card.h"
#include "ui/settings/passcode_dialog.h"
#include "ui/settings/settings_card.h"
#include "ui/settings/tags_card.h"
#include "ui/settings/template_editor_dialog.h"
#include "ui/settings/templates_card.h"
#include "ui/shots.h"

#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>

using namespace vexo;
using namespace vexo::test;

namespace {

// Keys of the cards to collapse and reopen. The first and the last also mark the ends of the area
// that shootCards paints, so the list should follow the order on the page.
const char *const kMine[] = {"tags", "lock", "templates", "gcal", "flutter"};

// Fills the store once, then opens a fresh page for each mix of palette and width and saves what
// it looks like. The cards are shot open, collapsed and opened again; on the narrow page three
// dialogs follow. Dialogs are left by rejecting them, so the data stays the same for the next
// page.
class LibraryShots : public WithShots<SettingsTest> {
protected:
    void TearDown() override
    {
        // Without a folder no pictures are made and the lock was not turned on, so there is
        // nothing to reset.
        if (!m_dir.isEmpty())
            LockService::instance().resetForTests();
        WithShots::TearDown();
    }
    // Builds the file name from palette, width and subject, for example
    // library_dark_narrow_passcode.png.
    void save(const QPixmap &pix, const QString &name)
    {
        pix.save(QDir(m_dir).filePath(QStringLiteral("library_%1.png").arg(name)));
    }
    // My five cards, one under another, as they sit on the page.
    void shootCards(SettingsScreen &page, const QString &name)
    {
        QTest::qWait(400); // animations end
        SettingsCard *first = page.card(QStringLiteral("tags"));
        SettingsCard *last = page.card(QStringLiteral("flutter"));
        QWidget *content = page.scroller()->widget();
        // Leaves a margin of about 10 pixels above and below. With the first card at y 100 and the
        // last one ending at 900, the area starts at 90 and is 820 high.
        const QRect area(0, first->y() - 10, content->width(), last->geometry().bottom() - first->y() + 20);
        QPixmap all(area.size());
        // A new QPixmap has undefined content, so gaps between the cards need the page background
        // painted first.
        all.fill(Vexo::bg);
        // Renders the scrolled content itself, so cards outside the visible part of the window are
        // in the picture too.
        content->render(&all, QPoint(), QRegion(area));
        save(all, name);
    }
    void shootWindow(QWidget &w, const QString &name)
    {
        QTest::qWait(300);
        save(w.grab(), name);
    }
};

TEST_F(LibraryShots, CardsWithDataAndTheirDialogs)
{
    // Added to the options that the kind already has, to make the chips wrap and to show a label
    // that is too long.
    for (const char *label : {"Windows", "Linux", "Android with a rather long platform name that must elide", "Web"})
        blockOn(ops::addTag(store(), QStringLiteral("project_category"), QString::fromLatin1(label)));
    blockOn(ops::saveTemplate(store(), std::nullopt, QStringLiteral("Week start"), QStringLiteral("todos"),
                              QStringLiteral("- a")));
    blockOn(ops::saveTemplate(store(), std::nullopt, QStringLiteral("Meeting notes"), QStringLiteral("note"),
                              QStringLiteral("x")));
    blockOn(ops::saveTemplate(store(), std::nullopt,
                              QStringLiteral("Evening reflection with a very long name that goes on and on and on"),
                              QStringLiteral("journal"), QStringLiteral("y")));
    blockOn(GCalService::addCalendar(QStringLiteral("Personal"),
                                     QStringLiteral("https://calendar.google.com/calendar/ical/someone%40gmail.com/"
                                                    "private-0123456789abcdef/basic.ics")));
    GCalCalendar work =
        blockOn(GCalService::addCalendar(QStringLiteral("Work"), QStringLiteral("webcal://x.org/w.ics")));
    // Switched off and given another colour, so the picture shows both states of a calendar row.
    work.enabled = false;
    work.color = 0xFFE7784E;
    blockOn(GCalService::updateCalendar(work));
    // A fixed time keeps the "Last sync" text the same from run to run.
    test::storeText(kGCalLast, QStringLiteral("2026-12-14T09:30:00.000"));
    test::storeText(projects::kFlutterPath, QStringLiteral("/home/someone/flutter/bin/flutter"));
    // The lock has to be on for the relock row to show and for turnLockOff to ask for the
    // passcode.
    blockOn(LockService::instance().enable(QStringLiteral("4711")));

    for (bool light : {false, true}) {
        // The palette is switched before the page is built, so its widgets start out in the right
        // colours.
        switchPalette(light);
        const QString pal = light ? QStringLiteral("light") : QStringLiteral("dark");
        for (int width : {1100, 420}) {
            SettingsScreen page;
            page.resize(width, 900);
            page.show();
            ASSERT_TRUE(waitFor([&] { return page.loaded(); }));
            auto *tags = page.findChild<TagsCard *>();
            ASSERT_TRUE(waitFor([&] { return !tags->loading(); }));
            const QString w = pal + (width > 640 ? QStringLiteral("_wide") : QStringLiteral("_narrow"));
            shootCards(page, w);
            for (const char *key : kMine)
                blockOn(page.toggleBlock(QString::fromLatin1(key)));
            shootCards(page, w + QStringLiteral("_collapsed"));
            // The second round of toggles opens the cards again. Without it the dialogs would be
            // shot over collapsed cards.
            for (const char *key : kMine)
                blockOn(page.toggleBlock(QString::fromLatin1(key)));
            if (width > 640)
                continue;
            // The dialogs on the narrow window.
            {
                auto task =
                    page.findChild<TemplatesCard *>()->editTemplate(page.findChild<TemplatesCard *>()->rows()[0]);
                // The task is kept until the dialog has been shot and rejected; awaiting it
                // earlier would block, since the dialog is what ends it.
                ASSERT_TRUE(waitFor([&] { return page.findChild<TemplateEditorDialog *>(); }));
                shootWindow(*page.findChild<TemplateEditorDialog *>(), w + QStringLiteral("_template_editor"));
                page.findChild<TemplateEditorDialog *>()->reject();
                blockOn(std::move(task));
            }
            {
                auto task = page.findChild<GcalCard *>()->editCalendar(std::nullopt);
                ASSERT_TRUE(waitFor([&] { return page.findChild<GcalFeedDialog *>(); }));
                auto *dlg = page.findChild<GcalFeedDialog *>();
                dlg->findChild<QLineEdit *>(QStringLiteral("gcalUrlField"))->setText(QStringLiteral("ftp://nope"));
                // The ftp address is refused, so the dialog stays open and its picture includes
                // the message about the address.
                dlg->saveButton()->click();
                shootWindow(*dlg, w + QStringLiteral("_gcal_dialog"));
                dlg->reject();
                blockOn(std::move(task));
            }
            {
                auto task = page.findChild<LockCard *>()->turnLockOff();
                ASSERT_TRUE(waitFor([&] { return page.findChild<PasscodeDialog *>(); }));
                shootWindow(*page.findChild<PasscodeDialog *>(), w + QStringLiteral("_passcode"));
                // Rejecting leaves the lock on, which the pages of the next palette rely on.
                page.findChild<PasscodeDialog *>()->reject();
                blockOn(std::move(task));
            }
        }
    }
}

} // namespace

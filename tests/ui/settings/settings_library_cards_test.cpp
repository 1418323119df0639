// The Categories & tags, Lock the portal, Templates, Google Calendar and Flutter SDK cards.
#include "core/ops/collection_ops.h"
#include "core/ops/project_ops.h"
#include "core/ops/tag_ops.h"
#include "core/settings/lock_settings.h"
#include "core/settings/projects_settings.h"
#include "core/settings/settings_page_settings.h"
#include "services/gcal_service.h"
#include "services/lock_service.h"
#include "services/project_runner.h"
#include "settings_test_kit.h"
#include "ui/editors/text_prompt.h"
#include "ui/settings/card_look.h"
#include "ui/settings/flutter_card.h"
#include "ui/settings/gcal_card.h"
#include "ui/settings/gcal_feed_dialog.h"
#include "ui/settings/gcal_feed_row.h"
#include "ui/settings/lock_card.h"
#include "ui/settings/passcode_dialog.h"
#include "ui/settings/settings_switch.h"
#include "ui/settings/tag_chips_view.h"
#include "ui/settings/tags_card.h"
#include "ui/settings/template_editor_dialog.h"
#include "ui/settings/template_list.h"
#include "ui/settings/templates_card.h"
#include "ui/widgets/clamped_text.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QToolButton>

using namespace vexo;
using namespace vexo::test;

namespace {

// Drives the library cards through a settings page and checks both what the widgets show and what
// reaches the store. A typical test seeds the store, opens the page, then works a card with
// synthetic clicks or by calling its task methods. A task that opens a dialog is started and held,
// the dialog is found with dialogOf and answered, and then blockOn waits for the task to end. The
// lock service and the runner platform are shared by the whole process, so the fixture resets them
// between tests. The plain TEST cases check helper functions without a page.
class LibraryCards : public SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        // The service is reached through one shared instance, so whatever an earlier test left in
        // it must not carry over into this one.
        LockService::instance().resetForTests();
    }
    void TearDown() override
    {
        // Removes the fake platform of the Flutter test. Doing it here also covers the case where
        // an ASSERT ends that test early.
        RunnerPlatform::reset();
        LockService::instance().resetForTests();
        SettingsTest::TearDown();
    }
    template <settings::Handle H>
    QString setting(const H &h)
    {
        return test::storedText(h).value_or(QStringLiteral("<none>"));
    }
    // Polls until a dialog of type D exists below the page and is visible, since it may appear
    // some time after the click or task that asks for it. If the wait runs out the failure is
    // recorded and the last lookup is returned, which can be null, so callers check before use.
    // EXPECT is used because ASSERT needs a function that returns void.
    template <typename D>
    D *dialogOf(QWidget *page)
    {
        D *d = nullptr;
        EXPECT_TRUE(waitFor([&] { return (d = page->findChild<D *>()) != nullptr && d->isVisible(); }));
        return d;
    }
    // Keeps the order of the chips, so an index found here also fits crossRect, pencilRect and
    // tags().at().
    QStringList labels(TagsCard *card)
    {
        QStringList out;
        for (const Tag &t : card->chips()->tags())
            out << t.label;
        return out;
    }
    QStringList todoTitles()
    {
        // Sorted by id so that the comparison with an expected list does not hang on the order in
        // which the database returns rows.
        return sql([](Sql &s) {
            QStringList out;
            for (const Row &r : s.query(QStringLiteral("SELECT title FROM todos ORDER BY id")))
                out << r.text(u"title");
            return out;
        });
    }
};

// ---- categories and tags ----

TEST(TagDeleteText, CountsOneRecordTwoRecordsAndNone)
{
    // The counted texts are compared by their start, which leaves the rest of the sentence free;
    // the text for zero is compared in full.
    EXPECT_TRUE(tagDeleteText(1).startsWith(QStringLiteral("1 record still use this. They keep the value")));
    EXPECT_TRUE(tagDeleteText(2).startsWith(QStringLiteral("2 records still use this. They keep the value")));
    EXPECT_EQ(tagDeleteText(0), QStringLiteral("Nothing is using it."));
    EXPECT_EQ(tagKinds().size(), 8);
    EXPECT_STREQ(tagKinds().first().kind, "project_category");
}

// Goes from a kind that already has options to one that has none, where the empty label shows and
// one added chip is easy to tell.
TEST_F(LibraryCards, TagsShowTheKindAndAddOnlyWhatIsNew)
{
    auto page = openPage();
    auto *card = page->findChild<TagsCard *>();
    ASSERT_NE(card, nullptr);
    // The tags load on their own after the page opens. Reading the labels before loading ends
    // could see an unfilled list.
    ASSERT_TRUE(waitFor([&] { return !card->loading(); }));
    EXPECT_EQ(labels(card), (QStringList{"Game", "App", "Tool", "Third Party"}));
    EXPECT_EQ(card->kindBox()->currentText(), QStringLiteral("Project categories"));

    card->setKind(QStringLiteral("project_platform"));
    // A new kind means a new load, so the wait is needed again before the empty state can be
    // judged.
    ASSERT_TRUE(waitFor([&] { return !card->loading(); }));
    EXPECT_TRUE(card->emptyLabel()->isVisibleTo(card));
    EXPECT_EQ(card->emptyLabel()->text(), kNoTagsText);
    EXPECT_FALSE(card->chips()->isVisibleTo(card));

    card->findChild<QLineEdit *>(QStringLiteral("newTagField"))->setText(QStringLiteral("   "));
    QTest::mouseClick(card->addButton(), Qt::LeftButton);
    EXPECT_EQ(card->findChild<QLineEdit *>(QStringLiteral("newTagField"))->text(),
              QStringLiteral("   ")); // nothing to add, the text stays
    // Asks the store as well, so that a blank option would be noticed even if the card did not
    // draw it.
    EXPECT_TRUE(blockOn(ops::tags(store(), QStringLiteral("project_platform"))).isEmpty());

    card->findChild<QLineEdit *>(QStringLiteral("newTagField"))->setText(QStringLiteral(" Steam Deck "));
    QTest::keyClick(card->findChild<QLineEdit *>(QStringLiteral("newTagField")), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return labels(card) == QStringList{"Steam Deck"}; }));
    EXPECT_TRUE(card->findChild<QLineEdit *>(QStringLiteral("newTagField"))->text().isEmpty());
    // The label is trimmed but otherwise kept as typed, while the value is a normalised form: "
    // Steam Deck " gives the label "Steam Deck" and the value "steam_deck".
    EXPECT_EQ(card->chips()->tags().first().value, QStringLiteral("steam_deck"));

    // In lower case this equals the value stored above, so it counts as the same option: no second
    // chip appears, the old label stays and the field is cleared as after a normal add.
    card->findChild<QLineEdit *>(QStringLiteral("newTagField"))->setText(QStringLiteral("STEAM_DECK"));
    // Waits for the task itself. Polling the labels would prove nothing here, as the expected list
    // is the one already on show.
    blockOn(card->addTag());
    EXPECT_TRUE(card->findChild<QLineEdit *>(QStringLiteral("newTagField"))->text().isEmpty());
    EXPECT_EQ(labels(card), QStringList{"Steam Deck"});
}

// The card follows the store's change notices for the tags: an option written elsewhere shows.
TEST_F(LibraryCards, AnOptionAddedElsewhereShows)
{
    auto page = openPage();
    auto *card = page->findChild<TagsCard *>();
    ASSERT_NE(card, nullptr);
    // The first load has to be over before the write below. Otherwise that load could bring in
    // "Library" by itself and the test would pass without a change notice.
    ASSERT_TRUE(waitFor([&] { return !card->loading(); }));
    blockOn(ops::addTag(store(), QStringLiteral("project_category"), QStringLiteral("Library")));
    EXPECT_TRUE(waitFor([&] { return labels(card).contains(QStringLiteral("Library")); }));
}

TEST_F(LibraryCards, DeleteToldHowManyRecordsStillUseTheOptionAndRenameKeepsTheValue)
{
    // Two games that differ in the case of the genre. Both count as users of the "racing" option,
    // which is where the "2 records" below come from.
    for (const char *genre : {"Racing", "racing"}) {
        BacklogGame g;
        g.name = QStringLiteral("Game");
        g.genre = QString::fromLatin1(genre);
        blockOn(ops::saveBacklogGame(store(), g));
    }
    const Tag puzzle = blockOn(ops::addTag(store(), QStringLiteral("game_genre"), QStringLiteral("Puzzle")));
    // The id is kept to show later that renaming changes this same row and does not replace it
    // with a new one.
    const Tag racing = blockOn(ops::addTag(store(), QStringLiteral("game_genre"), QStringLiteral("Racing")));
    BacklogGame one;
    one.name = QStringLiteral("One");
    // Holds the option's value, not its label "Puzzle"; this one game makes the count 1.
    one.genre = QStringLiteral("puzzle");
    blockOn(ops::saveBacklogGame(store(), one));
    blockOn(ops::addTag(store(), QStringLiteral("project_platform"), QStringLiteral("Windows")));
    auto page = openPage();
    auto *card = page->findChild<TagsCard *>();

    const struct {
        QString kind, label, start;
    } cases[] = {
        {QStringLiteral("game_genre"), QStringLiteral("Puzzle"), QStringLiteral("1 record still use this.")},
        {QStringLiteral("game_genre"), QStringLiteral("Racing"), QStringLiteral("2 records still use this.")},
        {QStringLiteral("project_platform"), QStringLiteral("Windows"), QStringLiteral("Nothing is using it.")},
    };
    // Has the delete question answered with "Cancel", so the three cases can read its text without
    // losing a tag.
    answer = false;
    for (const auto &c : cases) {
        card->setKind(c.kind);
        // Waits for the label as well as for the load, so that chips of the previous kind are not
        // taken for the new ones.
        ASSERT_TRUE(waitFor([&] { return !card->loading() && labels(card).contains(c.label); }));
        const int i = labels(card).indexOf(c.label);
        // The cross is an area inside the chips view and not a widget that could be looked up, so
        // the click is aimed at the centre of its rectangle.
        QTest::mouseClick(card->chips(), Qt::LeftButton, {}, card->chips()->crossRect(i).center());
        ASSERT_TRUE(waitFor([&] { return !asked.isEmpty(); }));
        // Taking the question out empties the list again. If it stayed, the wait of the next round
        // would end at once on the old question.
        const Asked q = asked.takeFirst();
        EXPECT_EQ(q.title, QStringLiteral("Delete \"%1\"?").arg(c.label));
        EXPECT_TRUE(q.text.startsWith(c.start)) << q.text.toStdString();
        EXPECT_EQ(q.label, QStringLiteral("Delete"));
    }
    EXPECT_TRUE(labels(card).contains(QStringLiteral("Windows"))); // "Cancel" keeps it
    // From here the question is answered with yes. Awaiting deleteTag directly means the chips can
    // be checked right after it, without polling.
    answer = true;
    blockOn(card->deleteTag(card->chips()->tags().at(labels(card).indexOf(QStringLiteral("Windows")))));
    EXPECT_FALSE(labels(card).contains(QStringLiteral("Windows")));

    card->setKind(QStringLiteral("game_genre"));
    ASSERT_TRUE(waitFor([&] { return !card->loading() && labels(card).contains(QStringLiteral("Racing")); }));
    const int i = labels(card).indexOf(QStringLiteral("Racing"));
    // The pencil of the same chip opens a prompt filled with the current label.
    QTest::mouseClick(card->chips(), Qt::LeftButton, {}, card->chips()->pencilRect(i).center());
    auto *dlg = dialogOf<TextPrompt>(page.get());
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->field()->text(), QStringLiteral("Racing"));
    dlg->field()->setText(QStringLiteral("  Driving "));
    QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("save")), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return labels(card).contains(QStringLiteral("Driving")); }));
    // Looks the option up by its old value. A rename touches the label alone, trimmed to
    // "Driving", so records that hold "racing" still belong to it.
    const auto stored = blockOn(ops::findTag(store(), QStringLiteral("game_genre"), QStringLiteral("racing")));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->id, racing.id);
    EXPECT_EQ(stored->label, QStringLiteral("Driving"));
    // Still 2: the games were not rewritten, and they did not lose their option either.
    EXPECT_EQ(blockOn(ops::tagUsageCount(store(), QStringLiteral("game_genre"), stored->value)), 2);
    Q_UNUSED(puzzle);
}

// ---- lock ----

TEST_F(LibraryCards, LockTakesATrimmedPasscodeAndOnlyTheRightOneTurnsItOff)
{
    auto page = openPage();
    auto *card = page->findChild<LockCard *>();
    ASSERT_NE(card, nullptr);
    EXPECT_FALSE(card->findChild<SettingsSwitch *>(QStringLiteral("lockSwitch"))->isChecked());
    // isVisibleTo asks whether the row would show if the card did, so the answer does not depend
    // on scrolling or on the state of the window. The relock row belongs to a lock that is on.
    EXPECT_FALSE(card->findChild<QWidget *>(QStringLiteral("relockRow"))->isVisibleTo(card));
    EXPECT_TRUE(card->textLabel()->text().startsWith(QStringLiteral("Your journal, finances")));

    // Fills in the open dialog and then submits or cancels it. If no dialog came up, dialogOf has
    // already recorded the failure and the early return avoids a null pointer.
    const auto enter = [&](const QString &typed, bool ok) {
        auto *dlg = dialogOf<PasscodeDialog>(page.get());
        if (!dlg)
            return;
        EXPECT_EQ(dlg->field()->echoMode(), QLineEdit::Password);
        dlg->field()->setText(typed);
        if (QLineEdit *repeat = dlg->repeatField()) // a new code is typed twice
            repeat->setText(typed);
        // Return is pressed in the last field there is. With a repeat field present, Return in the
        // first one merely moves the focus on, as the next test shows.
        if (ok)
            QTest::keyClick(dlg->repeatField() ? dlg->repeatField() : dlg->field(), Qt::Key_Return);
        else
            QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("cancel")), Qt::LeftButton);
    };
    // A click asks first; cancelling leaves the switch off.
    QTest::mouseClick(card->findChild<SettingsSwitch *>(QStringLiteral("lockSwitch")), Qt::LeftButton);
    // This code is long enough to be accepted, so it is the cancelling and not a refusal that
    // leaves the lock off.
    enter(QStringLiteral("123456"), false);
    // The closed dialog must be gone before the next one is looked up, or dialogOf could find the
    // old one.
    ASSERT_TRUE(waitFor([&] { return !page->findChild<PasscodeDialog *>(); }));
    EXPECT_FALSE(card->findChild<SettingsSwitch *>(QStringLiteral("lockSwitch"))->isChecked());
    EXPECT_EQ(setting(lock_settings::kEnabled), QStringLiteral("<none>"));

    // A refused code keeps the dialog open with the reason and what was typed.
    for (const QString &tooShort : {QStringLiteral("  ab "), QStringLiteral("    ")}) {
        // The task is held and not awaited yet, because it cannot end until its dialog is
        // answered. The two codes have 5 and 4 characters as typed but 2 and 0 once trimmed, so
        // they would pass a length check that counted the blanks.
        auto task = card->turnLockOn();
        enter(tooShort, true);
        auto *dlg = dialogOf<PasscodeDialog>(page.get());
        ASSERT_NE(dlg, nullptr);
        ASSERT_TRUE(waitFor([&] { return !dlg->errorText().isEmpty(); }));
        EXPECT_EQ(dlg->errorText(), kLockTooShort);
        EXPECT_EQ(dlg->field()->text(), tooShort);
        EXPECT_TRUE(dlg->isVisible());
        QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("cancel")), Qt::LeftButton);
        // The cancelled task has to finish before the next round starts another one with its own
        // dialog.
        blockOn(std::move(task));
        EXPECT_FALSE(card->findChild<SettingsSwitch *>(QStringLiteral("lockSwitch"))->isChecked());
        EXPECT_EQ(setting(lock_settings::kEnabled), QStringLiteral("<none>"));
    }

    // The blanks around 4711 are dropped before hashing. Turning the lock off further down with
    // the bare digits confirms it.
    auto on = card->turnLockOn();
    enter(QStringLiteral(" 4711 "), true);
    blockOn(std::move(on));
    EXPECT_TRUE(card->lockOn());
    EXPECT_TRUE(card->findChild<SettingsSwitch *>(QStringLiteral("lockSwitch"))->isChecked());
    EXPECT_TRUE(card->findChild<QWidget *>(QStringLiteral("relockRow"))->isVisibleTo(card));
    EXPECT_EQ(card->findChild<QComboBox *>(QStringLiteral("relockBox"))->currentText(), QStringLiteral("5 minutes"));
    const QString hash = setting(lock_settings::kHash);
    // The size and the missing digits together show that a hash is stored and not the passcode.
    EXPECT_EQ(hash.size(), 64);
    EXPECT_FALSE(hash.contains(QStringLiteral("4711")));

    card->findChild<QComboBox *>(QStringLiteral("relockBox"))->setCurrentIndex(0);
    // Changing the index from code does not make a QComboBox emit activated, which signals a
    // choice by the user. The test emits it so that the card saves the new time.
    Q_EMIT card->findChild<QComboBox *>(QStringLiteral("relockBox"))->activated(0);
    ASSERT_TRUE(waitFor([&] { return setting(lock_settings::kTimeout) == QStringLiteral("0"); }));

    // One digit off from 4711, so the refusal comes from the comparison and not from the length
    // check.
    auto wrong = card->turnLockOff();
    enter(QStringLiteral("4712"), true);
    {
        auto *dlg = dialogOf<PasscodeDialog>(page.get());
        ASSERT_NE(dlg, nullptr);
        // The dialog keeps the wrong code and gives the reason. Cancelling it then ends the
        // attempt with the lock still on.
        ASSERT_TRUE(waitFor([&] { return dlg->errorText() == kLockNoMatch; }));
        EXPECT_EQ(dlg->field()->text(), QStringLiteral("4712"));
        QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("cancel")), Qt::LeftButton);
    }
    blockOn(std::move(wrong));
    EXPECT_TRUE(card->findChild<SettingsSwitch *>(QStringLiteral("lockSwitch"))->isChecked());

    auto off = card->turnLockOff();
    enter(QStringLiteral("4711"), true); // the blanks were never part of it
    blockOn(std::move(off));
    EXPECT_FALSE(card->findChild<SettingsSwitch *>(QStringLiteral("lockSwitch"))->isChecked());
    EXPECT_FALSE(card->findChild<QWidget *>(QStringLiteral("relockRow"))->isVisibleTo(card));
    EXPECT_EQ(setting(lock_settings::kHash), QString());
    EXPECT_EQ(setting(lock_settings::kTimeout), QStringLiteral("0")); // kept for next time
}

// A new passcode is typed twice and stored only when the two match; the card says beforehand
// what forgetting it means.
TEST_F(LibraryCards, TwoPasscodesThatDifferAreRefused)
{
    auto page = openPage();
    auto *card = page->findChild<LockCard *>();
    ASSERT_NE(card, nullptr);
    // The warning about a forgotten passcode shows while the lock is still off, before the user
    // commits to one.
    EXPECT_EQ(card->findChild<QLabel *>(QStringLiteral("lockForgotten"))->text(), kLockForgotten);
    EXPECT_TRUE(card->findChild<QLabel *>(QStringLiteral("lockForgotten"))->isVisibleTo(card));

    auto on = card->turnLockOn();
    auto *dlg = dialogOf<PasscodeDialog>(page.get());
    ASSERT_NE(dlg, nullptr);
    ASSERT_NE(dlg->repeatField(), nullptr);
    EXPECT_EQ(dlg->repeatField()->echoMode(), QLineEdit::Password);
    // Typed key by key rather than set, so that Return and the move to the second field run as
    // they do for a user.
    QTest::keyClicks(dlg->field(), QStringLiteral("4711"));
    QTest::keyClick(dlg->field(), Qt::Key_Return); // on to the second field
    // Asks the dialog for its own focus widget, which works even when the test window is not the
    // active one.
    EXPECT_EQ(dlg->focusWidget(), dlg->repeatField());
    QTest::keyClicks(dlg->repeatField(), QStringLiteral("4712"));
    QTest::keyClick(dlg->repeatField(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return !dlg->errorText().isEmpty(); }));
    EXPECT_EQ(dlg->errorText(), QStringLiteral("The two passcodes do not match."));
    EXPECT_TRUE(dlg->isVisible());
    // The first code stays after a mismatch, so the user can correct the second field alone.
    EXPECT_EQ(dlg->field()->text(), QStringLiteral("4711"));
    // Nothing was written: a mismatch is caught before the code reaches the store.
    EXPECT_EQ(setting(lock_settings::kHash), QStringLiteral("<none>"));
    EXPECT_FALSE(card->findChild<SettingsSwitch *>(QStringLiteral("lockSwitch"))->isChecked());

    // Blanks around either are not part of the code, so these two match.
    dlg->repeatField()->setText(QStringLiteral(" 4711"));
    // The same dialog and the same task go on after the refusal. This time the button submits,
    // where the first try used Return.
    QTest::mouseClick(dlg->okButton(), Qt::LeftButton);
    blockOn(std::move(on));
    EXPECT_TRUE(card->findChild<SettingsSwitch *>(QStringLiteral("lockSwitch"))->isChecked());
    // Checks with the bare digits, so the code that was stored has no blank in it.
    EXPECT_TRUE(blockOn(LockService::instance().verifyPasscode(QStringLiteral("4711"))));
}

// The settings are stored before the page opens, so the card meets them on its first load. "soon"
// is not a number and falls back to the same "5 minutes" that a fresh lock shows.
TEST_F(LibraryCards, AnUnreadableRelockTimeShowsFiveMinutes)
{
    test::storeText(lock_settings::kEnabled, QStringLiteral("1"));
    test::storeText(lock_settings::kTimeout, QStringLiteral("soon"));
    auto page = openPage();
    auto *card = page->findChild<LockCard *>();
    EXPECT_TRUE(card->findChild<SettingsSwitch *>(QStringLiteral("lockSwitch"))->isChecked());
    EXPECT_EQ(card->findChild<QComboBox *>(QStringLiteral("relockBox"))->currentText(), QStringLiteral("5 minutes"));
    // Five choices: the unreadable time did not add an entry of its own to the box.
    EXPECT_EQ(card->findChild<QComboBox *>(QStringLiteral("relockBox"))->count(), 5);
    EXPECT_TRUE(card->textLabel()->text().startsWith(QStringLiteral("Asks for your passcode")));
}

// ---- templates ----

TEST_F(LibraryCards, TemplatesAreMadeInTheEditorAndUsedByKind)
{
    auto page = openPage();
    auto *card = page->findChild<TemplatesCard *>();
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->emptyLabel()->isVisibleTo(card));
    EXPECT_FALSE(card->list()->isVisibleTo(card));

    // Makes one template through the editor, from the empty start that editTemplate({}) gives. The
    // kind index picks the entry in the kind box: 0 gives tasks, 1 a note.
    const auto make = [&](const QString &name, int kindIndex, const QString &body) {
        auto task = card->editTemplate({});
        auto *dlg = dialogOf<TemplateEditorDialog>(page.get());
        ASSERT_NE(dlg, nullptr);
        dlg->nameField()->setText(name);
        dlg->kindBox()->setCurrentIndex(kindIndex);
        // Needed for the same reason as in the lock test: setCurrentIndex alone does not count as
        // a choice by the user.
        Q_EMIT dlg->kindBox()->activated(kindIndex);
        dlg->findChild<QPlainTextEdit *>(QStringLiteral("templateBodyField"))->setPlainText(body);
        QTest::mouseClick(dlg->saveButton(), Qt::LeftButton);
        // Only a blank name keeps the dialog open, so the pointer is used again in this branch
        // alone. After a good save the dialog may already be gone.
        if (name.trimmed().isEmpty()) {
            // No name: the editor stays open with the field marked, and nothing is saved.
            EXPECT_TRUE(dlg->isVisible());
            EXPECT_TRUE(dlg->nameField()->property("vexoMarked").toBool());
            EXPECT_EQ(dlg->findChild<QPlainTextEdit *>(QStringLiteral("templateBodyField"))->toPlainText(), body);
            QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("cancel")), Qt::LeftButton);
        }
        blockOn(std::move(task));
    };
    make(QStringLiteral("   "), 0, QStringLiteral("- nothing"));
    EXPECT_TRUE(card->rows().isEmpty());
    make(QStringLiteral(" Week start "), 0,
         QStringLiteral("- [ ] Buy milk\n- [x] Call the bank\n* Pay rent\n\nxylophone"));
    make(QStringLiteral("Blank"), 0, QStringLiteral("\n  \n"));
    make(QStringLiteral("Idea"), 1, QStringLiteral("A note body"));
    // Four editors were opened but the one without a name saved nothing. Sorted by name the rows
    // are Blank, Idea and Week start, and the indexes below rely on that order.
    ASSERT_EQ(card->rows().size(), 3);
    EXPECT_EQ(card->rows()[0].name, QStringLiteral("Blank")); // by name
    EXPECT_EQ(card->rows()[2].name, QStringLiteral("Week start"));
    EXPECT_EQ(card->rows()[1].kind, QStringLiteral("note"));
    EXPECT_TRUE(card->list()->isVisibleTo(card));
    EXPECT_FALSE(card->emptyLabel()->isVisibleTo(card));

    // The row's buttons are painted by a delegate. The click therefore goes to the viewport, at
    // the centre of the "use" part of row 2, Week start.
    QTest::mouseClick(card->list()->viewport(), Qt::LeftButton, {},
                      card->list()->partRect(2, TemplateDelegate::use).center());
    ASSERT_TRUE(waitFor([&] { return !page->lastMessage().isEmpty(); }));
    // The body has five lines and the blank one gives no task, which leaves four.
    EXPECT_EQ(page->lastMessage(), QStringLiteral("4 tasks added"));
    EXPECT_EQ(todoTitles(), (QStringList{"Buy milk", "Call the bank", "Pay rent", "ylophone"}));
    // Row 0 is Blank, whose body holds nothing but line breaks and spaces. Using it adds nothing,
    // yet the user still gets a message.
    blockOn(card->useTemplate(card->rows()[0]));
    EXPECT_EQ(page->lastMessage(), QStringLiteral("0 tasks added"));
    // Row 1 has the kind "note", so its body becomes a note and is not split into tasks.
    blockOn(card->useTemplate(card->rows()[1]));
    EXPECT_EQ(page->lastMessage(), QStringLiteral("Note created"));

    // The pencil opens the row in the editor; the cross deletes at once.
    QTest::mouseClick(card->list()->viewport(), Qt::LeftButton, {},
                      card->list()->partRect(1, TemplateDelegate::edit).center());
    auto *dlg = dialogOf<TemplateEditorDialog>(page.get());
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->nameField()->text(), QStringLiteral("Idea"));
    EXPECT_EQ(dlg->kindBox()->currentText(), QStringLiteral("a note"));
    QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("cancel")), Qt::LeftButton);
    // Waits for the editor to close, so that the next click reaches the list and not a page with a
    // dialog still on it.
    ASSERT_TRUE(waitFor([&] { return !page->findChild<TemplateEditorDialog *>(); }));
    QTest::mouseClick(card->list()->viewport(), Qt::LeftButton, {},
                      card->list()->partRect(0, TemplateDelegate::remove).center());
    ASSERT_TRUE(waitFor([&] { return card->rows().size() == 2; }));
    EXPECT_TRUE(asked.isEmpty());
}

// The closing line break makes a fourth, empty line that gives no task. The ticked "- [x]" line
// counts like the others.
TEST_F(LibraryCards, TheFourLineBodyGivesThreeTasks)
{
    blockOn(ops::saveTemplate(store(), std::nullopt, QStringLiteral("List"), QStringLiteral("todos"),
                              QStringLiteral("- [ ] Buy milk\n- [x] Call the bank\n* Pay rent\n")));
    auto page = openPage();
    auto *card = page->findChild<TemplatesCard *>();
    ASSERT_EQ(card->rows().size(), 1);
    blockOn(card->useTemplate(card->rows()[0]));
    EXPECT_EQ(page->lastMessage(), QStringLiteral("3 tasks added"));
}

// ---- calendars ----

TEST(GcalColors, SevenTapsComeBackAndStrangersStartOver)
{
    // Seven steps from the first colour must lead back to it. The last check shows that the first
    // step does change the colour, and as 7 is prime, the cycle cannot be shorter than seven.
    quint32 c = gcalColors().first();
    for (int i = 0; i < 7; ++i)
        c = nextGcalColor(c);
    EXPECT_EQ(c, 0xFF4EA7E7u);
    EXPECT_EQ(nextGcalColor(0xFFE7C84E), 0xFF4EA7E7u);
    // A colour that is not in the list has no successor, so it starts again at the first one.
    EXPECT_EQ(nextGcalColor(0xFF123456), 0xFF4EA7E7u);
    EXPECT_EQ(nextGcalColor(0xFF4EA7E7), 0xFF4EE7A7u);
}

TEST(GcalAddress, OnlyAddressesTheRefreshWillFetch)
{
    const struct {
        const char *typed;
        bool ok;
    } cases[] = {
        {"https://calendar.google.com/calendar/ical/x/basic.ics", true},
        {"webcal://example.org/feed.ics", true},
        {"  https://example.org/a.ics ", true},
        {"http://127.0.0.1:8080/a.ics", true},
        {"http://example.org/a.ics", false},
        {"ftp://example.org/a.ics", false},
        {"file:///etc/passwd", false},
        {"calendar.google.com/basic.ics", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(gcalAddressAccepted(QString::fromLatin1(c.typed)), c.ok) << c.typed;
}

TEST_F(LibraryCards, CalendarsAreAddedRefreshedColouredAndRemoved)
{
    quint16 closed = 0;
    {
        // Port 0 lets the system choose a free port. The server is closed again at the end of the
        // block, so the address built from the port should refuse the connection and the refresh
        // fails without any outside network.
        QTcpServer s;
        ASSERT_TRUE(s.listen(QHostAddress::LocalHost, 0));
        closed = s.serverPort();
    }
    auto page = openPage();
    auto *card = page->findChild<GcalCard *>();
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->emptyLabel()->isVisibleTo(card));
    // Without a calendar there is nothing to sync, so neither the button nor the time of the last
    // sync shows.
    EXPECT_FALSE(card->syncButton()->isVisibleTo(card));
    EXPECT_FALSE(card->lastLabel()->isVisibleTo(card));

    // An address the refresh would refuse keeps the dialog open.
    auto adding = card->editCalendar(std::nullopt);
    auto *dlg = dialogOf<GcalFeedDialog>(page.get());
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->saveButton()->text(), QStringLiteral("Add"));
    // The dialog is left open after this refusal, and the next address goes into the same one
    // while the task still waits.
    dlg->findChild<QLineEdit *>(QStringLiteral("gcalUrlField"))->setText(QStringLiteral("ftp://example.org/cal.ics"));
    QTest::mouseClick(dlg->saveButton(), Qt::LeftButton);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_TRUE(dlg->findChild<QLabel *>(QStringLiteral("gcalAddressProblem"))->isVisibleTo(dlg));
    EXPECT_EQ(dlg->findChild<QLabel *>(QStringLiteral("gcalAddressProblem"))->text(),
              QStringLiteral("Use the feed's https:// or webcal:// address."));
    dlg->findChild<QLineEdit *>(QStringLiteral("gcalUrlField"))
        ->setText(QStringLiteral("http://127.0.0.1:%1/basic.ics").arg(closed));
    QTest::mouseClick(dlg->saveButton(), Qt::LeftButton);
    // The task ends after the first refresh, which is why the sync message can be checked below
    // without a further wait.
    blockOn(std::move(adding));

    ASSERT_EQ(card->calendars().size(), 1);
    // No name was typed, so the default "Calendar" is used. The calendar is kept although its
    // first fetch failed.
    EXPECT_EQ(card->calendars()[0].name, QStringLiteral("Calendar"));
    EXPECT_TRUE(card->calendars()[0].enabled);
    EXPECT_EQ(card->calendars()[0].color, 0xFF4EA7E7u);
    EXPECT_EQ(page->lastMessage(), QStringLiteral("Synced 0 events (0 ok, 1 failed)."));
    EXPECT_TRUE(card->lastLabel()->isVisibleTo(card));
    // The time of the last sync is shown even though the one feed in it failed.
    EXPECT_TRUE(card->lastLabel()->text().startsWith(QStringLiteral("Last sync: ")));
    EXPECT_TRUE(card->syncButton()->isVisibleTo(card));
    ASSERT_EQ(card->rows().size(), 1);

    // An empty address saves nothing: the editor stays open with the field marked.
    auto editing = card->editCalendar(card->calendars()[0]);
    // A new dialog for the existing calendar, recognisable by "Save" in place of "Add". The
    // pointer to the first dialog must not be used any more.
    dlg = dialogOf<GcalFeedDialog>(page.get());
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->saveButton()->text(), QStringLiteral("Save"));
    dlg->findChild<QLineEdit *>(QStringLiteral("gcalUrlField"))->clear();
    QTest::mouseClick(dlg->saveButton(), Qt::LeftButton);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_TRUE(dlg->findChild<QLineEdit *>(QStringLiteral("gcalUrlField"))->property("vexoMarked").toBool());
    QTest::mouseClick(dlg->findChild<QPushButton *>(QStringLiteral("cancel")), Qt::LeftButton);
    blockOn(std::move(editing));
    EXPECT_FALSE(card->calendars()[0].url.isEmpty());

    // Clicks through the whole colour cycle. Waiting for the change makes the next click start
    // from the new colour, and the row is looked up afresh in case the card has rebuilt its rows.
    for (int i = 0; i < 7; ++i) {
        const quint32 before = card->calendars()[0].color;
        QTest::mouseClick(card->rows()[0]->dot(), Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return card->calendars()[0].color != before; }));
    }
    EXPECT_EQ(card->calendars()[0].color, 0xFF4EA7E7u);

    QTest::mouseClick(card->rows()[0]->enabledSwitch(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !card->calendars()[0].enabled; }));
    EXPECT_FALSE(card->rows()[0]->enabledSwitch()->isChecked());
    // A calendar that is switched off stays in the list with its name in the faint colour.
    EXPECT_EQ(card->rows()[0]->nameLabel()->color(), Vexo::faint);

    QTest::mouseClick(card->rows()[0]->removeButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return card->calendars().isEmpty(); }));
    // Asks the service too, so the calendar is gone from the store and not just from the card.
    EXPECT_TRUE(blockOn(GCalService::calendars()).isEmpty());
    EXPECT_TRUE(card->emptyLabel()->isVisibleTo(card));
}

// ---- Flutter SDK ----

TEST(FlutterPath, TrimmedAndTheHomeFolderSpelledOut)
{
    // The second argument says whether the platform is Windows. Blank text becomes an empty path,
    // a leading "~" is replaced by the home folder, and a full path stays as it is. With the
    // Windows flag set, "~\\x" is left alone.
    EXPECT_EQ(flutterPathToStore(QStringLiteral("  "), false, QStringLiteral("/home/a")), QString());
    EXPECT_EQ(flutterPathToStore(QStringLiteral(" ~/flutter/bin/flutter "), false, QStringLiteral("/home/a")),
              QStringLiteral("/home/a/flutter/bin/flutter"));
    EXPECT_EQ(flutterPathToStore(QStringLiteral("/opt/f/bin/flutter"), false, QStringLiteral("/home/a")),
              QStringLiteral("/opt/f/bin/flutter"));
    EXPECT_EQ(flutterPathToStore(QStringLiteral("~\\x"), true, QStringLiteral("C:\\Users\\a")), QStringLiteral("~\\x"));
    EXPECT_TRUE(flutterHelpText(false).contains(QStringLiteral("flutter binary")));
    EXPECT_EQ(flutterFieldHint(false), QStringLiteral("e.g. ~/flutter/bin/flutter"));
    EXPECT_EQ(flutterFieldHint(true), QStringLiteral("e.g. C:\\src\\flutter\\bin\\flutter.bat"));
}

TEST_F(LibraryCards, FlutterSaveStoresTheTextAndDetectStoresWhatItFinds)
{
    // The home folder lies inside the test's temporary folder, so a Flutter installation of the
    // machine's user cannot be found by accident.
    const QString home = QDir(m_tmp->path()).filePath(QStringLiteral("home"));
    RunnerPlatform fake;
    fake.windows = false;
    // HOME is the one variable that has a value, and the search for an executable finds nothing.
    // What detect() can find is thus up to the files this test creates.
    fake.env = [home](const QString &name) { return name == QLatin1String("HOME") ? home : QString(); };
    fake.findExecutable = [](const QString &) { return QString(); };
    // Installed before the page opens, so the card sees the fake from the start; TearDown takes it
    // out again.
    RunnerPlatform::set(fake);
    test::storeText(projects::kFlutterPath, QStringLiteral("/old/flutter"));
    auto page = openPage();
    auto *card = page->findChild<FlutterCard *>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->findChild<QLineEdit *>(QStringLiteral("flutterPathField"))->text(), QStringLiteral("/old/flutter"));
    EXPECT_EQ(card->findChild<QLineEdit *>(QStringLiteral("flutterPathField"))->placeholderText(),
              QStringLiteral("e.g. ~/flutter/bin/flutter"));

    card->findChild<QLineEdit *>(QStringLiteral("flutterPathField"))->setText(QStringLiteral("  "));
    // Saving a blank field clears the old path: the setting is written as empty text and does not
    // keep "/old/flutter".
    QTest::mouseClick(card->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return page->lastMessage() == kFlutterSaved; }));
    EXPECT_EQ(setting(projects::kFlutterPath), QString());

    // Nothing to find: the typed text stays, the setting too.
    card->findChild<QLineEdit *>(QStringLiteral("flutterPathField"))->setText(QStringLiteral("/typed/not/saved"));
    // The fake platform has nothing to offer yet, as the file is created further down.
    blockOn(card->detect());
    EXPECT_EQ(page->lastMessage(), kFlutterNotFound);
    EXPECT_EQ(card->findChild<QLineEdit *>(QStringLiteral("flutterPathField"))->text(),
              QStringLiteral("/typed/not/saved"));
    EXPECT_EQ(setting(projects::kFlutterPath), QString());

    const QString tool = QDir(home).filePath(QStringLiteral("flutter/bin/flutter"));
    // The parent folders must exist first, because opening a QFile for writing does not create
    // them.
    QDir().mkpath(QFileInfo(tool).path());
    QFile f(tool);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // An empty file is enough: detect() finds it by its place under the home folder, and the test
    // gives it no content to run.
    f.close();
    blockOn(card->detect());
    EXPECT_EQ(page->lastMessage(), QStringLiteral("Found Flutter at ") + tool);
    EXPECT_EQ(card->findChild<QLineEdit *>(QStringLiteral("flutterPathField"))->text(), tool);
    // Unlike typed text, a path that was found is stored at once, without a click on Save.
    EXPECT_EQ(setting(projects::kFlutterPath), tool);
}

} // namespace

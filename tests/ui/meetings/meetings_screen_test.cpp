// The meetings screen as a person sees it: empty state, the list beside the detail, the narrow
// layout, the project picker, rename and delete dialogs, and the running recording's controls.
// With VEXO_SHOTS_DIR set, each look is also saved there as a PNG.
#include "core/ops/event_ops.h"
#include "core/ops/meeting_ops.h"
#include "core/ops/project_ops.h"
#include "meetings_fakes.h"
#include "services/credential_store.h"
#include "ui/kit/theme.h"
#include "ui/meetings/meeting_detail.h"
#include "ui/meetings/meeting_list.h"
#include "ui/meetings/meetings_empty.h"
#include "ui/meetings/meetings_screen.h"
#include "ui/meetings/meetings_state.h"
#include "ui/meetings/record_controls.h"
#include "ui/shots.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>

using namespace vexo;
using namespace vexo::test;

namespace {

class MeetingsScreenTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        CredentialStore::setInstance(std::make_shared<MemoryCredentialStore>());
        clipboard = std::make_shared<FakeClipboard>();
        TextClipboard::setInstance(clipboard);
        log = std::make_shared<RecorderLog>();
    }
    void TearDown() override
    {
        // The screen goes first, while the clipboard, the credential store and the base fixture's
        // set-up are still in place for anything its destruction touches.
        screen.reset();
        TextClipboard::setInstance(nullptr);
        CredentialStore::setInstance(nullptr);
        ScreenTest::TearDown();
    }
    // Returns once the first load is done, so rows stored beforehand are in the list. A failed
    // ASSERT in here leaves this helper, not the test that called it.
    void open(QSize size = {1100, 720})
    {
        screen = std::make_unique<MeetingsScreen>(std::make_unique<FakeRecorder>(log));
        screen->resize(size);
        screen->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return screen->state()->loaded(); }));
    }
    Meeting stored(const QString &title, const QString &transcript = {}, const QString &audio = QStringLiteral("a.wav"),
                   int daysAgo = 0)
    {
        Meeting m;
        m.title = title;
        m.transcript = transcript;
        m.audioPath = audio;
        // Length and start both depend on daysAgo, which keeps the rows apart: 0 gives 125 seconds
        // on 3 November, 2 gives 159 seconds on 1 November.
        m.durationSec = 125 + daysAgo * 17;
        m.startedAt = QDateTime(QDate(2026, 11, 3), QTime(14, 5)).addDays(-daysAgo);
        // The returned copy carries its id, which select() needs and which lets a test save the
        // same meeting again.
        m.id = blockOn(ops::saveMeeting(store(), m));
        return m;
    }
    // Selects the way a person does, with a click in the middle of the row, then waits because the
    // detail is loaded after the click.
    void select(qint64 id)
    {
        MeetingListView *list = screen->list();
        const QRect r = list->rowRect(id);
        // A row without a valid rectangle stops here; a click at its centre would land on
        // something else or on nothing.
        ASSERT_TRUE(r.isValid());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return screen->state()->detail().has_value(); }));
    }
    void settle() { QTest::qWait(60); }
    void shot(const QString &name) { test::shoot(screen.get(), name); }
    template <typename T>
    T *waitFor(const char *name)
    {
        // Dialogs are windows of their own, so every top-level widget is searched. findChild()
        // looks at descendants alone, hence the second test for the window itself. The result may
        // be null after a timeout, so callers assert it before use.
        T *w = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if ((w = top->findChild<T *>(QLatin1String(name))) ||
                    (top->objectName() == QLatin1String(name) && (w = qobject_cast<T *>(top))))
                    return w->isVisible();
            return false;
        }));
        return w;
    }

    std::shared_ptr<FakeClipboard> clipboard;
    std::shared_ptr<RecorderLog> log;
    std::unique_ptr<MeetingsScreen> screen;
};

TEST_F(MeetingsScreenTest, EmptyStateHasNoCountAndStaysWhileRecording)
{
    open();
    EXPECT_EQ(screen->page(), MeetingsScreen::Page::empty);
    // The label exists even with no meetings and is just hidden; the lookup would otherwise give
    // null here.
    EXPECT_FALSE(screen->findChild<QLabel *>(QStringLiteral("meetingsCount"))->isVisible());
    QStringList texts;
    for (QLabel *l : screen->emptyState()->findChildren<QLabel *>())
        texts << l->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Nothing recorded yet.")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Set the transcription service up in Settings → Transcription.")));
    // Every text is shown whole: none is squeezed below the height it needs.
    for (QLabel *l : screen->emptyState()->findChildren<QLabel *>())
        if (l->wordWrap())
            EXPECT_GE(l->height(), l->heightForWidth(l->width())) << l->text().toStdString();
    shot(QStringLiteral("meetings_empty"));

    QTest::mouseClick(screen->controls()->findChild<QPushButton *>(QStringLiteral("meetingRecord")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->state()->recording(); }));
    // Seven direct ticks stand for seven seconds of recording, so the pill must read 00:07 without
    // a real wait.
    for (int i = 0; i < 7; ++i)
        screen->state()->tick();
    EXPECT_EQ(screen->controls()->pill()->text(), QStringLiteral("00:07"));
    EXPECT_TRUE(screen->controls()->findChild<QPushButton *>(QStringLiteral("meetingStop"))->isVisible());
    EXPECT_FALSE(screen->controls()->findChild<QPushButton *>(QStringLiteral("meetingRecord"))->isVisible());
    // A running recording is not a stored meeting yet, so the page must not switch to the list.
    EXPECT_EQ(screen->page(), MeetingsScreen::Page::empty);
    shot(QStringLiteral("meetings_recording"));
    QTest::mouseClick(screen->controls()->findChild<QPushButton *>(QStringLiteral("meetingPause")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->state()->paused(); }));
    // One button serves both ways: its label turns to Resume while the recording is paused.
    EXPECT_EQ(screen->controls()->findChild<QPushButton *>(QStringLiteral("meetingPause"))->text(),
              QStringLiteral("Resume"));
    // Discarding from the paused state must work too, and it brings the Record button back.
    QTest::mouseClick(screen->controls()->findChild<QPushButton *>(QStringLiteral("meetingDiscard")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->state()->recording(); }));
    EXPECT_TRUE(screen->controls()->findChild<QPushButton *>(QStringLiteral("meetingRecord"))->isVisible());
}

TEST_F(MeetingsScreenTest, ListBesideDetailAndAloneWhenNarrowOrUnselected)
{
    // The three meetings cover the kinds of row: a long title with a transcript, no title with a
    // recording, and a title with neither recording nor transcript. They lie a day apart.
    Meeting a = stored(QStringLiteral("Quarterly planning with the whole product and engineering group, "
                                      "long enough to need two lines and then some more words to cut"),
                       QStringLiteral("Budget review. We agreed to ship the beta on Friday.\nAnna drafts the notes."));
    stored(QString(), QString(), QStringLiteral("b.wav"), 1);
    stored(QStringLiteral("Design sync"), QString(), QString(), 2);
    open();
    EXPECT_EQ(screen->page(), MeetingsScreen::Page::list);
    EXPECT_EQ(screen->findChild<QLabel *>(QStringLiteral("meetingsCount"))->text(), QStringLiteral("3 recorded"));
    EXPECT_FALSE(screen->detail()->isVisible());
    // The window is 1100 wide, so a list wider than 900 has taken the room of the hidden detail.
    // The layout may need a few event rounds to get there, hence the wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen->list()->width() > 900; })) << screen->list()->width();

    select(*a.id);
    EXPECT_TRUE(screen->detail()->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen->list()->width() == MeetingsScreen::kListWidth; }));
    // A transcript is already stored, so the button offers a second run and the draft button is
    // shown.
    EXPECT_EQ(screen->detail()->findChild<QPushButton *>(QStringLiteral("meetingTranscribe"))->text(),
              QStringLiteral("Transcribe again"));
    EXPECT_TRUE(screen->detail()->findChild<QPushButton *>(QStringLiteral("meetingDraft"))->isVisible());
    EXPECT_TRUE(screen->detail()
                    ->findChild<QTextBrowser *>(QStringLiteral("meetingTranscript"))
                    ->toPlainText()
                    .startsWith(QStringLiteral("Budget review.")));
    EXPECT_EQ(screen->detail()->findChild<QComboBox *>(QStringLiteral("meetingProject"))->currentText(),
              QStringLiteral("No project"));
    shot(QStringLiteral("meetings_list_detail"));

    QTest::mouseClick(screen->detail()->findChild<QPushButton *>(QStringLiteral("meetingDraft")), Qt::LeftButton);
    // The hand-off runs after the click returns; text on the clipboard is the sign that it got
    // through.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !clipboard->text.isEmpty(); }));
    // Just the end is compared: a blank line and then the transcript with its own line break
    // intact. The request in front of it is left open here.
    EXPECT_TRUE(clipboard->text.endsWith(QStringLiteral("\n\nBudget review. We agreed to ship the beta on Friday.\n"
                                                        "Anna drafts the notes.")));

    switchPalette(true);
    shot(QStringLiteral("meetings_list_detail_light"));

    // Below 640 the list stands alone; with the detail gone the page narrows further.
    screen->resize(600, 720);
    // The detail has to be gone before the next step, since its minimum width would keep the
    // window from shrinking to 400.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->detail()->isVisible(); }));
    // The resize is repeated on each poll because a window refuses a size below its current
    // minimum. If 400 is not reached, the message lists the minimum width of each part, which
    // shows the one holding the window open.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        screen->resize(400, 720); // takes once the narrow layout's smaller minimum is in force
        return screen->width() == 400;
    })) << screen->minimumSizeHint().width()
        << " list " << screen->list()->minimumSizeHint().width() << " controls "
        << screen->controls()->minimumSizeHint().width() << " detail " << screen->detail()->minimumSizeHint().width()
        << " empty " << screen->emptyState()->minimumSizeHint().width();
    // Hiding the detail in the narrow layout is not a deselection: the meeting stays chosen.
    EXPECT_EQ(screen->state()->selectedId(), a.id);
    // In a window 400 wide, more than 340 means that the list fills it apart from the margins.
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen->list()->width() > 340; }));
    shot(QStringLiteral("meetings_narrow"));
}

TEST_F(MeetingsScreenTest, DetailWithoutRecordingOrWithAGoneProject)
{
    Project p;
    p.name = QStringLiteral("Apollo");
    p.id = blockOn(ops::saveProject(store(), p));
    Meeting m = stored(QStringLiteral("No audio"), QString(), QString());
    m.projectId = 999; // a project deleted since
    // The id is already set from the first save, so this writes the project link to the meeting
    // just stored.
    m.id = blockOn(ops::saveMeeting(store(), m));
    Meeting untranscribed = stored(QStringLiteral("Waiting"), QString(), QStringLiteral("w.wav"), 1);
    open();
    select(*m.id);
    MeetingDetail *d = screen->detail();
    EXPECT_FALSE(d->findChild<QPushButton *>(QStringLiteral("meetingTranscribe"))->isVisible());
    EXPECT_FALSE(d->findChild<QPushButton *>(QStringLiteral("meetingDraft"))->isVisible());
    EXPECT_EQ(d->findChild<QLabel *>(QStringLiteral("meetingPlaceholder"))->text(),
              QStringLiteral("This meeting has no recording attached."));
    // Id 999 matches no stored project, and the picker shows that like a meeting with no link at
    // all.
    EXPECT_EQ(d->findChild<QComboBox *>(QStringLiteral("meetingProject"))->currentText(), QStringLiteral("No project"));
    // The two entries are "No project" and Apollo; the unknown id adds none of its own.
    EXPECT_EQ(d->findChild<QComboBox *>(QStringLiteral("meetingProject"))->count(), 2);

    // Choosing the project links it; "No project" stores none.
    d->findChild<QComboBox *>(QStringLiteral("meetingProject"))->setCurrentIndex(1);
    // QComboBox sends activated when a user picks an entry, not when code sets the index, so the
    // test sends it by hand.
    Q_EMIT d->findChild<QComboBox *>(QStringLiteral("meetingProject"))->activated(1);
    // The write finishes later, so the meeting is read from the store again on each poll until the
    // link shows up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return blockOn(ops::meeting(store(), *m.id))->projectId == p.id; }));
    d->findChild<QComboBox *>(QStringLiteral("meetingProject"))->setCurrentIndex(0);
    Q_EMIT d->findChild<QComboBox *>(QStringLiteral("meetingProject"))->activated(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !blockOn(ops::meeting(store(), *m.id))->projectId; }));

    // The same detail widget now shows another meeting. This one has a recording and no
    // transcript, so the button returns and reads "Transcribe", without "again".
    select(*untranscribed.id);
    EXPECT_TRUE(d->findChild<QPushButton *>(QStringLiteral("meetingTranscribe"))->isVisible());
    EXPECT_EQ(d->findChild<QPushButton *>(QStringLiteral("meetingTranscribe"))->text(), QStringLiteral("Transcribe"));
    EXPECT_EQ(d->findChild<QLabel *>(QStringLiteral("meetingPlaceholder"))->text(),
              QStringLiteral("Not transcribed yet."));
}

TEST_F(MeetingsScreenTest, RenameToBlankFallsBackToTheDateAndDeleteClearsTheSelection)
{
    Meeting m = stored(QStringLiteral("Old name"), QStringLiteral("Words."));
    stored(QStringLiteral("Other"), QString(), QStringLiteral("o.wav"), 1);
    open();
    select(*m.id);

    QTest::mouseClick(screen->detail()->findChild<QToolButton *>(QStringLiteral("meetingRename")), Qt::LeftButton);
    // The field sits in a dialog that opens after the click, so it is looked for in all windows
    // and not below the screen.
    auto *field = waitFor<QLineEdit>("renameMeetingField");
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), QStringLiteral("Old name"));
    // Three spaces count as no name: the store keeps an empty title, and the heading is built from
    // the start date, 3 November, as "3/11".
    field->setText(QStringLiteral("   "));
    QTest::keyClick(field, Qt::Key_Return); // Enter does not submit
    EXPECT_TRUE(field->isVisible());
    shot(QStringLiteral("meetings_rename"));
    // The button is looked up through the field's own window, which ties it to this dialog.
    QTest::mouseClick(field->window()->findChild<QPushButton *>(QStringLiteral("save")), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return screen->detail()->findChild<QLabel *>(QStringLiteral("meetingTitle"))->toolTip() ==
               QStringLiteral("Meeting on 3/11");
    }));
    // first() relies on the newer meeting leading the list: the renamed one is from 3 November,
    // "Other" from the day before.
    EXPECT_EQ(blockOn(ops::meetings(store())).first().title, QString());

    QTest::mouseClick(screen->detail()->findChild<QToolButton *>(QStringLiteral("meetingDelete")), Qt::LeftButton);
    // The first click just asks; the meeting goes once this button is pressed.
    auto *yes = waitFor<QPushButton>("confirmButton");
    ASSERT_TRUE(yes);
    EXPECT_EQ(yes->text(), QStringLiteral("Delete"));
    QTest::mouseClick(yes, Qt::LeftButton);
    // One meeting left in the snapshot shows that the deletion has reached the screen's state, so
    // the selection can be checked after it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->state()->snapshot().meetings.size() == 1; }));
    EXPECT_FALSE(screen->state()->selectedId());
    EXPECT_FALSE(screen->detail()->isVisible());
    // With nothing selected the list takes the full width again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen->list()->width() > 900; }));
}

TEST_F(MeetingsScreenTest, ThePickerFollowsRenamedAndAddedProjects)
{
    Project p;
    p.name = QStringLiteral("Apollo");
    p.id = blockOn(ops::saveProject(store(), p));
    Meeting m = stored(QStringLiteral("Standup"));
    m.projectId = p.id;
    m.id = blockOn(ops::saveMeeting(store(), m));
    open();
    select(*m.id);
    // This pointer is used to the end of the test, so the picker has to refill itself in place
    // when projects change; a rebuilt widget would leave it dangling.
    auto *picker = screen->detail()->findChild<QComboBox *>(QStringLiteral("meetingProject"));
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->currentText(), QStringLiteral("Apollo"));

    p.name = QStringLiteral("Artemis");
    // Saving with the id set renames the project, so the entry count stays at 2. The test asks for
    // no reload: the screen has to notice the change in the store.
    blockOn(ops::saveProject(store(), p));
    ASSERT_TRUE(QTest::qWaitFor([&] { return picker->currentText() == QStringLiteral("Artemis"); }));
    EXPECT_EQ(picker->count(), 2);

    Project added;
    added.name = QStringLiteral("Gemini");
    added.id = blockOn(ops::saveProject(store(), added));
    // The three entries are "No project", Artemis and Gemini.
    ASSERT_TRUE(QTest::qWaitFor([&] { return picker->count() == 3; }));
    // Refilling the picker must keep the meeting's own project chosen.
    EXPECT_EQ(picker->currentText(), QStringLiteral("Artemis"));
    // Entries carry the project id as their data; Gemini's is found at index 2, behind "No
    // project" and Artemis.
    EXPECT_EQ(picker->findData(QVariant::fromValue<qint64>(*added.id)), 2);
}

} // namespace

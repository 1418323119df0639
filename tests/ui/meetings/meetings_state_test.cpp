// Recording, transcription against a local fake service, the hand-off and the writes of the
// meetings section, driven through its state with a fake recorder.
#include "core/navigation.h"
#include "core/ops/event_ops.h"
#include "core/ops/meeting_ops.h"
#include "core/ops/project_ops.h"
#include "core/settings/assistant_settings.h"
#include "meetings_fakes.h"
#include "services/credential_store.h"
#include "ui/meetings/meetings_state.h"
#include "ui/screen_test.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace vexo;
using namespace vexo::test;

namespace {

// Drives MeetingsState without any screen. Tests call its coroutines and let blockOn() run them to
// the end, or keep the task when something has to happen in the middle. Each sentence the state
// says is gathered in messages, so a test can compare the complete list, while the recorder's log,
// the clipboard and the stored rows show the effects.
class MeetingsFlow : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        CredentialStore::setInstance(std::make_shared<MemoryCredentialStore>());
        clipboard = std::make_shared<FakeClipboard>();
        TextClipboard::setInstance(clipboard);
        log = std::make_shared<RecorderLog>();
        state = std::make_unique<MeetingsState>(std::make_unique<FakeRecorder>(log));
        QObject::connect(state.get(), &MeetingsState::said, [this](const QString &m) { messages << m; });
        // The navigation target is reached through a shared accessor, so it is cleared to let a
        // test see its own request and not an earlier one.
        portalNav().set(QVariant());
    }
    void TearDown() override
    {
        // The state goes before the clipboard and the credential store it may still use, and
        // before the base fixture is torn down.
        state.reset();
        TextClipboard::setInstance(nullptr);
        CredentialStore::setInstance(nullptr);
        ScreenTest::TearDown();
    }
    void useServer(const QString &base) { test::storeText(kSttBase, base); }
    QString folder() const { return AppDb::subDir(QStringLiteral("meetings")); }
    Meeting stored(const QString &title = {}, const QString &audio = QStringLiteral("a.wav"),
                   const QString &transcript = {})
    {
        Meeting m;
        m.title = title;
        m.audioPath = audio;
        m.transcript = transcript;
        m.startedAt = QDateTime(QDate(2026, 11, 3), QTime(10, 0));
        // A plain file name also gets a small file in the meetings folder. An empty path or one
        // with a slash gets none, so such a test has to prepare its own.
        if (!audio.isEmpty() && !audio.contains(QLatin1Char('/'))) {
            QFile f(folder() + QLatin1Char('/') + audio);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("RIFF-fake");
        }
        m.id = blockOn(ops::saveMeeting(store(), m));
        return m;
    }
    // An id that is not in the store yields an empty Meeting, not a failure.
    Meeting reread(qint64 id) { return blockOn(ops::meeting(store(), id)).value_or(Meeting{}); }
    bool idle()
    {
        // A transcription leaves the set whether it worked or failed, so this waits for the end of
        // the run and not for its success.
        return waitFor([&] { return state->transcribing().isEmpty(); }, 20000);
    }
    int rows()
    {
        // Counts straight in the table, so the result does not depend on what the meeting
        // operations return.
        return sql([](Sql &s) { return int(s.query(QStringLiteral("SELECT id FROM meetings")).size()); });
    }

    std::shared_ptr<FakeClipboard> clipboard;
    std::shared_ptr<RecorderLog> log;
    std::unique_ptr<MeetingsState> state;
    QStringList messages;
};

TEST_F(MeetingsFlow, OnlyUnpausedTicksCount)
{
    const QDateTime at(QDate(2026, 3, 3), QTime(14, 5, 30));
    auto clock = fixClock(at);
    blockOn(state->startRecording());
    ASSERT_TRUE(state->recording());
    EXPECT_TRUE(state->timer().isActive());
    EXPECT_EQ(state->timer().interval(), 1000);
    // Of the 15 ticks in this test, 4 come before the pause, 5 during it and 6 after it. The
    // paused ones do not count, so elapsed() is 10.
    for (int i = 0; i < 4; ++i)
        state->tick();
    blockOn(state->togglePause());
    EXPECT_TRUE(state->paused());
    for (int i = 0; i < 5; ++i)
        state->tick(); // five paused seconds
    blockOn(state->togglePause());
    for (int i = 0; i < 6; ++i)
        state->tick();
    EXPECT_EQ(state->elapsed(), 10);
    // The clock moves 15 seconds although 10 were counted, which lets the checks below tell the
    // two apart.
    clock->advanceMs(15000);
    blockOn(state->stopRecording());
    // The microphone check comes before the start, and each pause or resume reaches the recorder
    // once.
    EXPECT_EQ(log->calls, (QStringList{"check", "start", "pause", "resume", "stop"}));
    EXPECT_FALSE(state->recording());
    EXPECT_FALSE(state->timer().isActive());

    const QList<Meeting> all = blockOn(ops::meetings(store()));
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0].durationSec, 10);
    // The start is worked out backwards from the stop: the clock reads at + 15, less 10 counted
    // seconds gives at + 5.
    EXPECT_EQ(all[0].startedAt, at.addSecs(15 - 10));
    EXPECT_EQ(all[0].createdAt, at.addSecs(15));
    // The file name takes its milliseconds from the clock at the start, before it was advanced.
    EXPECT_EQ(all[0].audioPath, QStringLiteral("meeting_%1.wav").arg(at.toMSecsSinceEpoch()));
    EXPECT_EQ(state->selectedId(), all[0].id);
    // With no service set up, the transcription that starts at once says so and stores nothing.
    ASSERT_TRUE(idle());
    EXPECT_TRUE(messages.contains(QStringLiteral("no transcription service set up — Settings → Transcription")));
    EXPECT_EQ(reread(*all[0].id).transcript, QString());
}

TEST_F(MeetingsFlow, AStopWithinASecondStoresNoLength)
{
    blockOn(state->startRecording());
    // No tick came in between, so the length is 0, and its label is empty instead of showing
    // zeros.
    blockOn(state->stopRecording());
    const QList<Meeting> all = blockOn(ops::meetings(store()));
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0].durationSec, 0);
    EXPECT_EQ(all[0].lengthLabel(), QString());
    // A kept recording starts a transcription at once; it is waited out so that it does not run on
    // into the teardown.
    ASSERT_TRUE(idle());
}

TEST_F(MeetingsFlow, DiscardDeletesTheFileAndStoresNothing)
{
    blockOn(state->startRecording());
    const QString path = log->path;
    ASSERT_TRUE(QFileInfo::exists(path));
    state->tick();
    // False means discard: the recorder is stopped, but its file is removed and no row is written.
    blockOn(state->stopRecording(false));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(rows(), 0);
    EXPECT_FALSE(state->recording());
}

TEST_F(MeetingsFlow, TheRememberedPathServesWhenTheRecorderAnswersNone)
{
    // The recorder will name no file when it stops, so the state has to use the path it passed to
    // start(). The row keeps the bare file name, not the full path.
    log->stopAnswersNone = true;
    blockOn(state->startRecording());
    blockOn(state->stopRecording());
    const QList<Meeting> all = blockOn(ops::meetings(store()));
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0].audioPath, QFileInfo(log->path).fileName());
    ASSERT_TRUE(idle());
}

TEST_F(MeetingsFlow, RefusedPermissionStaysIdle)
{
    log->check = MicCheck::refused;
    blockOn(state->startRecording());
    EXPECT_FALSE(state->recording());
    EXPECT_FALSE(state->timer().isActive());
    // The whole list is compared, so a second message would fail the test as well.
    EXPECT_EQ(messages, QStringList{kNoMicPermission});
    EXPECT_EQ(messages.first(), QStringLiteral("No microphone permission — Windows Settings → Privacy → Microphone"));
    // The log ends with the check: after a refusal the recorder is not started.
    EXPECT_EQ(log->calls, QStringList{"check"});
}

TEST_F(MeetingsFlow, NoMicrophoneSaysSoRatherThanAskingForPermission)
{
    // A missing device gets its own sentence, since changing the permission would not help there.
    log->check = MicCheck::noDevice;
    blockOn(state->startRecording());
    EXPECT_FALSE(state->recording());
    EXPECT_EQ(messages, QStringList{QStringLiteral("No microphone found")});
    EXPECT_EQ(log->calls, QStringList{"check"});
}

TEST_F(MeetingsFlow, ANewRecordingNeverOverwritesAFile)
{
    const QDateTime at(QDate(2026, 3, 3), QTime(14, 5, 30));
    // A fixed clock makes the next file name predictable, so the test can occupy it first.
    fixClock(at);
    const QString taken = folder() + QStringLiteral("/meeting_%1.wav").arg(at.toMSecsSinceEpoch());
    QFile f(taken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("keep me");
    f.close();
    blockOn(state->startRecording());
    // The name is taken, so the recording moves on to the suffix _2.
    EXPECT_EQ(QFileInfo(log->path).fileName(), QStringLiteral("meeting_%1_2.wav").arg(at.toMSecsSinceEpoch()));
    // Discarding must remove the new file alone; the older one is then read back to show that its
    // content is unchanged.
    blockOn(state->stopRecording(false));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("keep me"));
}

TEST_F(MeetingsFlow, TranscriptsTitleUntitledMeetings)
{
    HeldServer server;
    useServer(server.base());
    const QString eighty = QString(80, QLatin1Char('w'));
    // The title is the text before the first full stop. "Budget review. More…" gives "Budget
    // review", 80 letters are cut to 60 plus an ellipsis, and a text that starts with the stop
    // gives no title.
    const struct {
        QString text;
        QString title;
    } cases[] = {
        {QStringLiteral("Budget review. More…"), QStringLiteral("Budget review")},
        {eighty + QStringLiteral(". Then the rest."), QString(60, QLatin1Char('w')) + QChar(0x2026)},
        {QStringLiteral(". Nothing before the stop."), QString()},
    };
    for (const auto &c : cases) {
        // Each case needs a fresh meeting without a title, because an existing title is kept.
        Meeting m = stored();
        server.setAnswer(200, QJsonDocument(QJsonObject{{"text", c.text}}).toJson());
        blockOn(state->transcribe(m));
        const Meeting after = reread(*m.id);
        EXPECT_EQ(after.transcript, c.text.trimmed());
        EXPECT_EQ(after.title, c.title) << c.text.toStdString();
    }
    EXPECT_EQ(server.requests(), 3);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
}

TEST_F(MeetingsFlow, FailuresSayTheServiceSentence)
{
    HeldServer server;
    useServer(server.base());
    // Status 401 stands for a rejected key; the body plays no part in the expected sentence.
    server.setAnswer(401, "{}");
    Meeting m = stored();
    blockOn(state->transcribe(m));
    EXPECT_EQ(messages, QStringList{QStringLiteral("the transcription key was rejected")});
    EXPECT_EQ(reread(*m.id).transcript, QString());
    // A failed run must leave the set too, or the meeting would still count as being transcribed.
    EXPECT_TRUE(state->transcribing().isEmpty());
}

TEST_F(MeetingsFlow, TranscribeTwiceSendsOnceAndAgainKeepsTheTitle)
{
    HeldServer server;
    useServer(server.base());
    server.setAnswer(200, R"({"text":"Second take. Words."})");
    // The hold keeps the first run open, so the second call surely meets a meeting that is still
    // being transcribed.
    server.hold();
    Meeting m = stored(QStringLiteral("Kept title"), QStringLiteral("a.wav"), QStringLiteral("First take."));
    auto first = state->transcribe(m);
    auto second = state->transcribe(m);
    EXPECT_TRUE(state->isTranscribing(*m.id));
    ASSERT_TRUE(waitFor([&] { return server.waiting() == 1; }, 20000));
    server.release();
    ASSERT_TRUE(idle());
    // Both tasks are run to their end: the second call has to finish as well, though it sent
    // nothing.
    blockOn(std::move(first));
    blockOn(std::move(second));
    EXPECT_EQ(server.requests(), 1);
    const Meeting after = reread(*m.id);
    EXPECT_EQ(after.transcript, QStringLiteral("Second take. Words."));
    // The new text replaces the old transcript, but "Second take" does not replace a title that is
    // already there.
    EXPECT_EQ(after.title, QStringLiteral("Kept title"));
}

TEST_F(MeetingsFlow, ARenameOrProjectLinkMadeWhileTranscribingSurvives)
{
    HeldServer server;
    useServer(server.base());
    server.setAnswer(200, R"({"text":"Derived title. Words."})");
    server.hold();
    Project p;
    p.name = QStringLiteral("Apollo");
    p.id = blockOn(ops::saveProject(store(), p));
    Meeting m = stored();
    // The run starts from a copy with neither title nor project. Writing that copy back whole
    // would undo the two changes made below while the answer is held.
    auto run = state->transcribe(m);
    ASSERT_TRUE(waitFor([&] { return server.waiting() == 1; }, 20000));
    // The name is stored without its outer spaces, and once it is there the finished run must not
    // put "Derived title" in its place.
    EXPECT_TRUE(test::errorOf(state->rename(*m.id, QStringLiteral("  Renamed meanwhile "))).isEmpty());
    EXPECT_TRUE(blockOn(state->setProject(*m.id, p.id)));
    server.release();
    blockOn(std::move(run));
    const Meeting after = reread(*m.id);
    EXPECT_EQ(after.title, QStringLiteral("Renamed meanwhile"));
    EXPECT_EQ(after.projectId, p.id);
    EXPECT_EQ(after.transcript, QStringLiteral("Derived title. Words."));
}

TEST_F(MeetingsFlow, NoServiceSetUpLeavesTheTranscriptEmpty)
{
    Meeting m = stored();
    // No server address was stored in this test, so the run ends with a message and the transcript
    // stays empty.
    blockOn(state->transcribe(m));
    EXPECT_EQ(messages, QStringList{QStringLiteral("no transcription service set up — Settings → Transcription")});
    EXPECT_EQ(reread(*m.id).transcript, QString());
}

TEST_F(MeetingsFlow, DraftTasksPutsTheRequestOnTheClipboardAndOpensTheAssistant)
{
    Meeting m = stored(QString(), QStringLiteral("a.wav"), QStringLiteral("Ship it on Friday."));
    blockOn(state->toAssistant(*m.id));
    // The meeting has no title, so the request names it by its date, and the transcript follows
    // after a blank line.
    EXPECT_EQ(clipboard->text,
              QStringLiteral("Here are the notes from \"Meeting on 3/11\". Pull out the actions, the decisions worth "
                             "keeping, and anything with a date on it.\n\nShip it on Friday."));
    EXPECT_EQ(requestedSection(portalNav().value()), PortalSection::assistant);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Transcript copied — paste it into the assistant")});
}

TEST_F(MeetingsFlow, DeletingTheSelectedMeetingClearsTheSelectionAndItsFile)
{
    Meeting keep = stored(QStringLiteral("Keep"), QStringLiteral("keep.wav"));
    Meeting gone = stored(QStringLiteral("Gone"), QStringLiteral("gone.wav"));
    blockOn(state->load());
    state->select(gone.id);
    // The detail has to be loaded first, so that the removal hits a meeting that is really open.
    ASSERT_TRUE(waitFor([&] { return state->detail().has_value(); }));
    EXPECT_TRUE(blockOn(state->remove(*gone.id)));
    EXPECT_FALSE(state->selectedId());
    EXPECT_FALSE(QFileInfo::exists(folder() + QStringLiteral("/gone.wav")));
    EXPECT_TRUE(QFileInfo::exists(folder() + QStringLiteral("/keep.wav")));
    // The list is up to date as soon as remove() has finished, with no further load().
    ASSERT_EQ(state->snapshot().meetings.size(), 1);
    EXPECT_EQ(state->snapshot().meetings[0].meeting.id, keep.id);
}

TEST_F(MeetingsFlow, AnImportedPathOutsideTheFolderTouchesNothingThere)
{
    HeldServer server;
    useServer(server.base());
    const QString notes = AppDb::subDir(QStringLiteral("notes"));
    QFile outside(notes + QStringLiteral("/x.wav"));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.write("not a meeting");
    outside.close();
    // The link has a plain name inside the meetings folder but leads out of it, so a check of the
    // name alone would let it through.
    ASSERT_TRUE(QFile::link(outside.fileName(), folder() + QStringLiteral("/link.wav")));

    // This path holds slashes, so stored() writes no file for it.
    Meeting climbing = stored(QString(), QStringLiteral("../../notes/x.wav"));
    Meeting linked = stored(QString(), QStringLiteral("link.wav"));
    for (const Meeting &m : {climbing, linked}) {
        // Cleared for each round, because the whole list is compared against one sentence.
        messages.clear();
        blockOn(state->transcribe(m));
        EXPECT_EQ(messages, QStringList{QStringLiteral("the recording is missing")});
        // The row can still be deleted; what must survive is the file outside the folder.
        EXPECT_TRUE(blockOn(state->remove(*m.id)));
    }
    // Both paths are turned down before anything is sent to the service.
    EXPECT_EQ(server.requests(), 0);
    EXPECT_TRUE(QFileInfo::exists(outside.fileName()));
    EXPECT_EQ(rows(), 0);
}

TEST_F(MeetingsFlow, TheListCarriesNoTranscriptsButKnowsWhichHaveOne)
{
    // A transcript of nothing but white space counts as none.
    stored(QStringLiteral("Blank"), QStringLiteral("b.wav"), QStringLiteral(" \n\t "));
    Meeting full = stored(QStringLiteral("Full"), QStringLiteral("f.wav"), QStringLiteral("Words."));
    blockOn(state->load());
    const auto &rows = state->snapshot().meetings;
    ASSERT_EQ(rows.size(), 2);
    for (const MeetingListRow &r : rows) {
        EXPECT_TRUE(r.meeting.transcript.isEmpty());
        // The flag is compared by id, so the order of the rows does not matter.
        EXPECT_EQ(r.transcribed, r.meeting.id == full.id);
    }
    // The text arrives with the selected meeting's detail, not with the list.
    state->select(full.id);
    ASSERT_TRUE(waitFor([&] { return state->detail().has_value(); }));
    EXPECT_EQ(state->detail()->transcript, QStringLiteral("Words."));
}

TEST_F(MeetingsFlow, ALoadOvertakenByAnotherShowsNothing)
{
    stored(QStringLiteral("One"));
    // The callback tells load() whether its result is still wanted. With false the rows are
    // dropped and loaded() stays false; the plain load after it shows the one meeting.
    blockOn(state->load([] { return false; }));
    EXPECT_FALSE(state->loaded());
    blockOn(state->load());
    EXPECT_EQ(state->snapshot().meetings.size(), 1);
}

} // namespace

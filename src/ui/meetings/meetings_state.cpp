/*
 * Holds the section's data and runs recording, transcription and edits as coroutines. Data enters
 * through applyLoad(), from the screen's binding or from load(), and `changed` tells the view to
 * redraw. A recording goes from startRecording() to stopRecording(), which stores the meeting,
 * reloads, selects it and starts transcribe(). The object can be destroyed while a coroutine is
 * suspended, so the methods watch it with a QPointer and check that before they touch members
 * again. Generation counters drop reads that a newer one has overtaken.
 */
#include "ui/meetings/meetings_state.h"

#include "ai/transcriber.h"
#include "core/app_db.h"
#include "core/clock.h"
#include "core/navigation.h"
#include "core/ops/event_ops.h"
#include "core/record_io.h"
#include "services/error_log.h"
#include "services/text_clipboard.h"
#include "ui/kit/exit_steps.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <chrono>
#include <qcoro/qcorotimer.h>

namespace vexo {

namespace {

QString failureOf(const std::exception &e) { return QString::fromUtf8(e.what()); }

// The guard is a parameter because the coroutine's frame copies parameters; captures of a
// coroutine lambda would live only as long as the lambda itself.
QCoro::Task<> keepAtExit(QPointer<MeetingsState> state)
{
    if (state)
        co_await state->keepForExit();
}

} // namespace

MeetingsState::MeetingsState(std::unique_ptr<AudioRecorder> recorder, QObject *parent)
    : QObject(parent), m_recorder(std::move(recorder))
{
    m_timer.setInterval(kTickMs);
    connect(&m_timer, &QTimer::timeout, this, &MeetingsState::tick);
    m_exitStep = ExitSteps::add([self = QPointer<MeetingsState>(this)] { return keepAtExit(self); });
}

// A recording still running leaves its file in the meetings folder; no meeting is stored.
MeetingsState::~MeetingsState()
{
    ExitSteps::remove(m_exitStep);
    m_timer.stop();
}

// The pointer leads into m_snapshot, so it is valid only until the next applyLoad() replaces the
// rows. Do not hold it across a co_await.
const MeetingListRow *MeetingsState::selectedRow() const
{
    if (!m_selected)
        return nullptr;
    for (const MeetingListRow &r : m_snapshot.meetings)
        if (r.meeting.id == m_selected)
            return &r;
    return nullptr;
}

std::optional<QString> MeetingsState::audioFullPath(const Meeting &m)
{
    return meetings::confinedAudioPath(AppDb::subDir(meetings::kFolder), m.audioPath);
}

QCoro::Task<> MeetingsState::load(std::function<bool()> current)
{
    QPointer<MeetingsState> self(this);
    // The newest load wins: if a second one starts while this one reads, m_loadGen has moved on
    // and this result, or its error, is dropped below. `current` lets the caller call the load off
    // in the same way.
    const quint64 gen = ++m_loadGen;
    std::optional<MeetingsLoad> read;
    QString error;
    try {
        read = co_await readMeetings(m_selected);
    } catch (const std::exception &e) {
        error = failureOf(e);
    }
    if (!self || gen != m_loadGen || (current && !current()))
        co_return;
    if (read)
        applyLoad(std::move(*read));
    else
        loadFailed(error);
}

void MeetingsState::loadFailed(const QString &error)
{
    m_loadError = error;
    Q_EMIT changed();
}

void MeetingsState::applyLoad(MeetingsLoad load)
{
    m_loadError.clear();
    m_snapshot = std::move(load.snapshot);
    m_loaded = true;
    bool present = false;
    if (m_selected)
        for (const MeetingListRow &r : m_snapshot.meetings)
            present = present || r.meeting.id == m_selected;
    // A meeting that is gone from the list takes the selection with it. If the load was started
    // for meeting 3 and 5 is selected by now, the detail of 3 is left aside and the read that
    // select() started fills in 5.
    if (!present) {
        m_selected.reset();
        m_detail.reset();
    } else if (m_selected == load.wanted) {
        m_detail = std::move(load.detail);
        ++m_detailGen; // a detail read started before this load is older than it
    }
    Q_EMIT changed();
}

void MeetingsState::select(std::optional<qint64> id)
{
    if (id == m_selected)
        return;
    m_selected = id;
    // Cleared before the signal, so the view does not draw the new selection with the previous
    // meeting's text.
    m_detail.reset();
    Q_EMIT changed();
    if (id)
        runLogged(loadDetail());
}

QCoro::Task<> MeetingsState::loadDetail()
{
    QPointer<MeetingsState> self(this);
    const quint64 gen = ++m_detailGen;
    const std::optional<qint64> id = m_selected;
    if (!id)
        co_return;
    std::optional<Meeting> m;
    try {
        m = co_await ops::meeting(AppDb::instance(), *id);
    } catch (const std::exception &e) {
        if (self)
            say(QStringLiteral("Could not open the meeting: ") + failureOf(e));
        co_return;
    }
    // The id alone is not enough: after selecting 3, then 5, then 3 again, the first read still
    // matches the selection, and only the counter shows that it is outdated.
    if (!self || gen != m_detailGen || m_selected != id)
        co_return;
    m_detail = std::move(m);
    Q_EMIT changed();
}

QCoro::Task<> MeetingsState::startRecording()
{
    // Starting, pausing and stopping share m_busy, so while one of them waits for the recorder
    // another call returns at once. m_recording turns true only after start() has succeeded.
    if (m_recording || m_busy)
        co_return;
    QPointer<MeetingsState> self(this);
    m_busy = true;
    const MicCheck mic = co_await m_recorder->check();
    if (!self)
        co_return;
    if (mic != MicCheck::ready) {
        m_busy = false;
        say(mic == MicCheck::noDevice ? kNoMicrophone : kNoMicPermission);
        co_return;
    }
    QString path;
    QString failure;
    try {
        const QString folder = AppDb::subDir(meetings::kFolder);
        path = folder + QLatin1Char('/') + meetings::newRecordingName(folder, Clock::current().toMSecsSinceEpoch());
        co_await m_recorder->start(path);
    } catch (const std::exception &e) {
        failure = failureOf(e);
    }
    if (!self)
        co_return;
    m_busy = false;
    if (!failure.isEmpty()) {
        say(QStringLiteral("Could not start recording: ") + failure);
        co_return;
    }
    m_recording = true;
    m_paused = false;
    m_elapsed = 0;
    // Kept for stopRecording(), which falls back on it when the recorder names no file.
    m_path = path;
    m_timer.start();
    Q_EMIT changed();
}

void MeetingsState::tick()
{
    if (!m_recording || m_paused)
        return;
    // Counts ticks, and stopRecording() stores the count as seconds, so a tick has to last one
    // second. Paused time is not counted.
    ++m_elapsed;
    Q_EMIT changed();
}

QCoro::Task<> MeetingsState::keepForExit()
{
    // Set before waiting, so that a stop already under way also ends once the meeting is stored,
    // without reload, selection or transcription.
    m_exiting = true;
    QPointer<MeetingsState> self(this);
    // A start, pause or stop under way ends first (for at most five seconds); then what is
    // recording is stopped.
    for (int wait = 0; self && m_busy && wait < 250; ++wait)
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
    if (self && m_recording)
        co_await stopRecording(true);
}

QCoro::Task<> MeetingsState::togglePause()
{
    if (!m_recording || m_busy)
        co_return;
    QPointer<MeetingsState> self(this);
    m_busy = true;
    // The direction is fixed before the wait, and m_paused flips only once the recorder has
    // answered, so a failure leaves it as it was.
    const bool wasPaused = m_paused;
    QString failure;
    try {
        if (wasPaused)
            co_await m_recorder->resume();
        else
            co_await m_recorder->pause();
    } catch (const std::exception &e) {
        failure = failureOf(e);
    }
    if (!self)
        co_return;
    m_busy = false;
    if (!failure.isEmpty()) {
        say(QStringLiteral("Could not pause the recording: ") + failure);
        co_return;
    }
    m_paused = !wasPaused;
    Q_EMIT changed();
}

QCoro::Task<> MeetingsState::stopRecording(bool keep)
{
    if (!m_recording || m_busy)
        co_return;
    QPointer<MeetingsState> self(this);
    m_busy = true;
    // Stopped before the wait, so the length does not grow while the recorder finishes.
    m_timer.stop();
    std::optional<QString> answered;
    QString failure;
    try {
        answered = co_await m_recorder->stop();
    } catch (const std::exception &e) {
        failure = failureOf(e);
    }
    if (!self)
        co_return;
    m_busy = false;
    // Length and path are copied out before the fields are reset, and the reset comes before the
    // signal, so the view shows an idle recorder. This happens after a failed stop too: the path
    // given to start() then stands in, and the audio is still kept or deleted as asked.
    const qint64 seconds = m_elapsed;
    m_recording = false;
    m_paused = false;
    m_elapsed = 0;
    const QString path = answered.value_or(m_path);
    m_path.clear();
    Q_EMIT changed();
    if (!failure.isEmpty())
        say(QStringLiteral("The recording did not end cleanly: ") + failure);
    if (path.isEmpty())
        co_return;
    if (!keep) {
        QFile::remove(path);
        co_return;
    }
    Meeting m;
    // Only the file name is stored; audioFullPath() finds it again inside the meetings folder.
    m.audioPath = QFileInfo(path).fileName();
    m.durationSec = seconds;
    const QDateTime now = Clock::current();
    // Counted back from the end: 90 seconds stopped at 10:30:00 give a start at 10:28:30.
    m.startedAt = now.addSecs(-seconds);
    m.createdAt = now;
    try {
        m.id = co_await ops::saveMeeting(AppDb::instance(), m);
    } catch (const std::exception &e) {
        if (self)
            say(QStringLiteral("Could not keep the meeting — its audio stays in the meetings folder: ") + failureOf(e));
        co_return;
    }
    if (!self || m_exiting)
        co_return;
    // Awaited before select(), even if the store reloads by itself: selectedRow() looks the
    // meeting up in the snapshot, and applyLoad() drops a selection that is not listed.
    co_await load();
    if (!self || !m.id)
        co_return;
    select(m.id);
    runLogged(transcribe(m));
}

// Takes the meeting by value, because a load during the waits can replace the detail or row it
// came from. The set of running ids keeps one meeting from being transcribed twice at once, while
// different meetings may overlap.
QCoro::Task<> MeetingsState::transcribe(Meeting meeting)
{
    if (!meeting.id || m_transcribing.contains(*meeting.id))
        co_return;
    QPointer<MeetingsState> self(this);
    const qint64 id = *meeting.id;
    m_transcribing.insert(id);
    Q_EMIT changed();

    // A missing file and a thrown exception both end up in result.error, so they are reported in
    // the same place as a failed run.
    TranscribeResult result;
    const std::optional<QString> path = audioFullPath(meeting);
    if (!path) {
        result.error = QStringLiteral("the recording is missing");
    } else {
        try {
            const TranscribeSettings settings = co_await TranscribeSettings::load();
            Transcriber transcriber(settings);
            result = co_await transcriber.run(*path);
        } catch (const std::exception &e) {
            result.error = failureOf(e);
        }
    }
    if (!self)
        co_return; // the view went: nothing is stored
    // Removed after failures as well, or the meeting would stay marked as busy and refuse another
    // try.
    m_transcribing.remove(id);
    Q_EMIT changed();
    if (!result.ok()) {
        say(result.error.value_or(QStringLiteral("transcription failed")));
        co_return;
    }
    try {
        co_await ops::saveTranscript(AppDb::instance(), id, result.text, meetings::titleFromTranscript(result.text));
    } catch (const std::exception &e) {
        if (self)
            say(QStringLiteral("Could not store the transcript: ") + failureOf(e));
        co_return;
    }
    if (self)
        co_await load();
}

QCoro::Task<> MeetingsState::toAssistant(qint64 id)
{
    QPointer<MeetingsState> self(this);
    std::optional<Meeting> m;
    // The detail at hand saves a read; for another meeting the full record is needed, since the
    // list carries no transcripts.
    if (m_detail && m_detail->id == id) {
        m = m_detail;
    } else {
        try {
            m = co_await ops::meeting(AppDb::instance(), id);
        } catch (const std::exception &e) {
            if (self)
                say(QStringLiteral("Could not read the meeting: ") + failureOf(e));
            co_return;
        }
    }
    if (!self || !m)
        co_return;
    TextClipboard::instance().setText(meetings::assistantText(*m));
    requestSection(PortalSection::assistant);
    say(kTranscriptCopied);
}

QCoro::Task<> MeetingsState::rename(qint64 id, QString title)
{
    QPointer<MeetingsState> self(this);
    auto reading = ops::meeting(AppDb::instance(), id);
    std::optional<Meeting> m = co_await std::move(reading);
    if (!m)
        throw RecordGone(); // the prompt stays open with what was typed
    // Copied before the title changes, because saveMeeting() is given the record both as read and
    // as edited.
    const Meeting loaded = *m;
    m->title = title.trimmed();
    auto saving = ops::saveMeeting(AppDb::instance(), *m, loaded);
    co_await std::move(saving);
    // Not awaited, so the prompt's answer does not wait for the reload.
    if (self && !m_storeReloads)
        runLogged(load());
}

// Unlike rename(), a failed read or write ends in a message and false, as no dialog waits for the
// exception. An empty `projectId` removes the link.
QCoro::Task<bool> MeetingsState::setProject(qint64 id, std::optional<qint64> projectId)
{
    QPointer<MeetingsState> self(this);
    try {
        std::optional<Meeting> m = co_await ops::meeting(AppDb::instance(), id);
        if (!m)
            throw RecordGone();
        const Meeting loaded = *m;
        m->projectId = projectId;
        co_await ops::saveMeeting(AppDb::instance(), *m, loaded);
    } catch (const std::exception &e) {
        if (self)
            say(QStringLiteral("Could not link the project: ") + failureOf(e));
        co_return false;
    }
    if (self && !m_storeReloads)
        co_await load();
    co_return true;
}

QCoro::Task<bool> MeetingsState::remove(qint64 id)
{
    QPointer<MeetingsState> self(this);
    try {
        // Read first, because the row holds the name of the audio file and is gone afterwards. If
        // there is no record, the delete still runs.
        std::optional<Meeting> m = co_await ops::meeting(AppDb::instance(), id);
        // Only a file inside the meetings folder goes; a failed removal does not stop the row's.
        if (m && m->hasAudio())
            if (const std::optional<QString> path = audioFullPath(*m))
                QFile::remove(*path);
        co_await ops::deleteMeeting(AppDb::instance(), id);
    } catch (const std::exception &e) {
        if (self)
            say(QStringLiteral("Could not delete the meeting: ") + failureOf(e));
        co_return false;
    }
    if (!self)
        co_return true;
    // Clears the selection at once, so the detail closes without waiting for the next load to find
    // the meeting gone.
    if (m_selected == id)
        select(std::nullopt);
    if (!m_storeReloads)
        co_await load();
    co_return true;
}

} // namespace vexo

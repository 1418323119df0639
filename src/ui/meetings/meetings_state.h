// Everything the meetings section knows and does, without widgets: the loaded list and the
// selected meeting, recording with its one-second clock, transcriptions and the hand-off to the
// assistant. The screen draws it and calls its actions; tests drive it with a fake recorder.
#pragma once

#include "services/audio_recorder.h"
#include "ui/meetings/meetings_data.h"

#include <QObject>
#include <QSet>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

namespace vexo {

class MeetingsState : public QObject {
    Q_OBJECT
public:
    static constexpr int kTickMs = 1000;

    explicit MeetingsState(std::unique_ptr<AudioRecorder> recorder, QObject *parent = nullptr);
    ~MeetingsState() override;

    // ---- what is shown ----
    bool loaded() const { return m_loaded; }
    // The last load failed with this sentence (the list shown stays as it was).
    const QString &loadError() const { return m_loadError; }
    const MeetingsSnapshot &snapshot() const { return m_snapshot; }
    std::optional<qint64> selectedId() const { return m_selected; }
    // The list row of the selection, when there is one.
    const MeetingListRow *selectedRow() const;
    // The selected meeting in full (with its transcript) once it has been read.
    const std::optional<Meeting> &detail() const { return m_detail; }
    bool isTranscribing(qint64 id) const { return m_transcribing.contains(id); }
    const QSet<qint64> &transcribing() const { return m_transcribing; }

    bool recording() const { return m_recording; }
    bool paused() const { return m_paused; }
    qint64 elapsed() const { return m_elapsed; }
    QTimer &timer() { return m_timer; }

    // ---- actions ----
    // Reads list, projects and the selected meeting; only the load started last is applied.
    // `current`, when given, also has to hold when the read ends.
    QCoro::Task<> load(std::function<bool()> current = {});
    // What a load shows once read, and what a failed one says.
    void applyLoad(MeetingsLoad load);
    void loadFailed(const QString &error);
    void select(std::optional<qint64> id);
    // Whether the store's change notices reload this state (a bound screen): the writes of the
    // detail pane then leave their reload to the notice instead of reading everything twice.
    void setReloadedByStore(bool on) { m_storeReloads = on; }

    QCoro::Task<> startRecording();
    QCoro::Task<> togglePause();
    QCoro::Task<> stopRecording(bool keep = true);
    // Exit: a recording under way is stopped and its meeting kept, as Stop keeps it, without
    // starting its transcription (the user can start it on the next run).
    QCoro::Task<> keepForExit();
    // One beat of the clock: counts only while recording and not paused.
    void tick();

    // One run per meeting at a time; the result is re-read and written narrowly (ops::saveTranscript).
    QCoro::Task<> transcribe(Meeting meeting);
    QCoro::Task<> toAssistant(qint64 id);
    // Writes of the detail pane: each re-reads the meeting so no field of another write is lost.
    // They answer false (after saying why) when the store refused the write; a rename throws
    // instead, for the dialog that asked for the title to show why.
    QCoro::Task<> rename(qint64 id, QString title);
    QCoro::Task<bool> setProject(qint64 id, std::optional<qint64> projectId);
    QCoro::Task<bool> remove(qint64 id);

    // The full path of a meeting's recording, or none when its stored name leads outside the
    // meetings folder.
    static std::optional<QString> audioFullPath(const Meeting &m);

Q_SIGNALS:
    void changed();              // anything shown changed
    void said(const QString &m); // a short message for the bottom of the window

private:
    void say(const QString &text) { Q_EMIT said(text); }
    QCoro::Task<> loadDetail();

    std::unique_ptr<AudioRecorder> m_recorder;
    MeetingsSnapshot m_snapshot;
    bool m_loaded = false;
    QString m_loadError;
    quint64 m_loadGen = 0;
    quint64 m_detailGen = 0;
    std::optional<qint64> m_selected;
    std::optional<Meeting> m_detail;
    QSet<qint64> m_transcribing;

    bool m_recording = false;
    bool m_paused = false;
    bool m_busy = false; // a start, pause or stop is under way
    bool m_exiting = false;
    bool m_storeReloads = false;
    int m_exitStep = 0;
    qint64 m_elapsed = 0;
    QString m_path;
    QTimer m_timer;
};

inline const QString kNoMicPermission =
    QStringLiteral("No microphone permission — Windows Settings → Privacy → Microphone");
inline const QString kNoMicrophone = QStringLiteral("No microphone found");
inline const QString kTranscriptCopied = QStringLiteral("Transcript copied — paste it into the assistant");

} // namespace vexo

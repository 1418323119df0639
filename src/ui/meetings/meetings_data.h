// What the meetings section shows, read without widgets: the list (no transcripts), the projects
// for the picker, and the small rules of titles, time labels, the hand-off text and audio paths.
#pragma once

#include "core/ops/meeting_ops.h"
#include "core/records/projects.h"
#include "ui/kit/section_loader.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vexo {

struct MeetingsSnapshot {
    QList<MeetingListRow> meetings; // newest first
    QList<Project> projects;        // by sortOrder, then name
};

QCoro::Task<MeetingsSnapshot> loadMeetingsSnapshot();

// One load of the section: the list, and the meeting selected when it started, in full.
struct MeetingsLoad {
    MeetingsSnapshot snapshot;
    std::optional<qint64> wanted;
    std::optional<Meeting> detail;
};
QCoro::Task<MeetingsLoad> readMeetings(std::optional<qint64> selected);
// The section's loader; `selected` answers the meeting selected now.
SectionLoader<MeetingsLoad> meetingsLoader(std::function<std::optional<qint64>()> selected);

namespace meetings {

inline const QString kFolder = QStringLiteral("meetings"); // lint: not a table (folder)
inline constexpr int kTitleMax = 60;                       // UTF-16 code units

// The title a finished transcript gives: up to its first "." or line feed, trimmed, cut to 60
// characters with "…"; empty when that leaves nothing.
QString titleFromTranscript(const QString &transcript);
// The running recording's clock: whole minutes (at least two digits, never hours), ":", seconds.
QString clockLabel(qint64 seconds);
// The request handed to the assistant with the transcript.
QString assistantText(const Meeting &m);
// The full path of a stored audio name inside `folder`: only the name's last component counts,
// and only when the joined path stays inside the folder with symlinks resolved. None otherwise:
// the meeting then has no usable recording.
std::optional<QString> confinedAudioPath(const QString &folder, const QString &audioPath);
// A fresh file name for a recording started at `ms` that names no existing file in `folder`.
QString newRecordingName(const QString &folder, qint64 ms);

} // namespace meetings
} // namespace vexo

// The meetings section's reads and writes beyond the event ops (event_ops.h): a list without the transcripts (one
// can run to megabytes), one full meeting, and the transcription's narrow write.
#pragma once

#include "core/records/events.h"

#include <QList>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vexo {

class AppDb;

// One meeting as the list shows it: id, title, project, start, length and audio (the transcript,
// notes, attendees and creation time stay empty), and whether the stored transcript holds more
// than white space.
struct MeetingListRow {
    Meeting meeting;
    bool transcribed = false;
};

namespace ops {

// Newest start first, ties by higher id first.
QCoro::Task<QList<MeetingListRow>> meetingList(AppDb &db);
// The whole meeting, or none when it is gone.
QCoro::Task<std::optional<Meeting>> meeting(AppDb &db, qint64 id);
// Stores a finished transcription: the transcript, and `title` only while the stored title is
// blank, so that a rename or project link made during the run survives. A blank `title` leaves
// the title as it is. Nothing happens when the meeting is gone.
QCoro::Task<> saveTranscript(AppDb &db, qint64 id, QString transcript, QString title);

} // namespace ops
} // namespace vexo

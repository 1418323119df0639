#include "core/ops/meeting_ops.h"

#include "core/app_db.h"
#include "core/record_io.h"
#include "core/schema.h"
#include "core/tables.h"

namespace vexo {

namespace {
using table::kMeetings;
// SQLite's trim takes only spaces by default; a transcript of line feeds is blank too.
#define MEETING_BLANK "char(32, 9, 10, 11, 12, 13)"
} // namespace

QCoro::Task<QList<MeetingListRow>> ops::meetingList(AppDb &db)
{
    auto job = db.run([](Sql &sql) {
        // Which meetings hold a transcript comes from its partial index. The list reads only the
        // columns stored before the transcript: a column after it would walk the transcript's
        // overflow pages in every row.
        QSet<qint64> transcribed;
        for (const Row &r : sql.query(QStringLiteral("SELECT id FROM meetings WHERE ") + schema::kMeetingTranscribed))
            transcribed.insert(r.integer(u"id"));
        return queryRecords<MeetingListRow>(
            sql, kMeetings,
            QStringLiteral("SELECT id, title, projectId, startedAt, durationSec, audioPath FROM meetings "
                           "ORDER BY startedAt DESC, id DESC"),
            {}, [&transcribed](const Row &r) {
                Meeting m = Meeting::fromRow(r);
                const bool has = m.id && transcribed.contains(*m.id);
                return MeetingListRow{std::move(m), has};
            });
    });
    co_return co_await job;
}

QCoro::Task<std::optional<Meeting>> ops::meeting(AppDb &db, qint64 id)
{
    auto job = db.run([id](Sql &sql) {
        const QList<Meeting> found = queryRecords<Meeting>(
            sql, kMeetings,
            QStringLiteral("SELECT id, title, projectId, startedAt, durationSec, audioPath, transcript, notes, "
                           "attendees, createdAt FROM meetings WHERE id = ?"),
            {id}, &Meeting::fromRow);
        return found.isEmpty() ? std::optional<Meeting>() : std::optional<Meeting>(found.first());
    });
    co_return co_await job;
}

QCoro::Task<> ops::saveTranscript(AppDb &db, qint64 id, QString transcript, QString title)
{
    auto job = db.run([id, transcript, title](Sql &sql) {
        sql.exec(QStringLiteral("UPDATE meetings SET transcript = ?, title = CASE WHEN ? <> '' AND "
                                "trim(COALESCE(title, ''), " MEETING_BLANK ") = '' THEN ? ELSE title END "
                                "WHERE id = ?"),
                 {transcript, title, title, id});
    });
    co_await job;
}

} // namespace vexo

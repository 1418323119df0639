/*
 * Loads and stores notes and attachment rows, with the SQL running inside jobs handed to AppDb.
 * Notes travel as records: their writes are stamped here and then passed to the shared save and
 * removal helpers. Attachments travel as plain maps and use their own statements.
 */
#include "core/ops/note_ops.h"

#include "core/app_db.h"
#include "core/iso_time.h"
#include "core/ops/note_columns.h"
#include "core/ops/record_ops.h"
#include "core/record_io.h"
#include "core/tables.h"

namespace vexo {

namespace {
using table::kNotes;
}

QCoro::Task<QList<Note>> ops::notes(AppDb &db, std::optional<qint64> projectId)
{
    // In SQL, "projectId = NULL" matches no row, so the general notes need IS NULL. That form has
    // no placeholder, which is why params must stay empty for it.
    const QString where = projectId ? QStringLiteral("projectId = ?") : QStringLiteral("projectId IS NULL");
    const QString query =
        QStringLiteral("SELECT %1 FROM notes WHERE %2 ORDER BY %3")
            .arg(QLatin1String(ops::detail::kNoteColumns), where, QLatin1String(ops::detail::kNoteOrder));
    const QVariantList params = projectId ? QVariantList{*projectId} : QVariantList{};
    auto job =
        db.run([query, params](Sql &sql) { return queryRecords<Note>(sql, kNotes, query, params, &Note::fromRow); });
    co_return co_await job;
}

QCoro::Task<qint64> ops::saveNote(AppDb &db, Note note, std::optional<Note> loaded)
{
    // Set before saveEdit turns the note into its row; a later stamp would not be stored.
    note.updatedAt = Clock::current();
    return ops::saveEdit(db, kNotes, std::move(note), std::move(loaded));
}

QCoro::Task<QList<qint64>> ops::saveNotes(AppDb &db, QList<Note> notes)
{
    // One clock reading for the whole batch, so its notes share the same updatedAt and none ranks
    // as newer than another.
    const QDateTime now = Clock::current();
    for (Note &n : notes)
        n.updatedAt = now;
    return ops::saveRecords(db, kNotes, std::move(notes));
}

QCoro::Task<RemovedRows> ops::deleteNote(AppDb &db, qint64 id) { return ops::removeRecord(db, kNotes, id); }

QCoro::Task<QList<QVariantMap>> ops::attachments(AppDb &db, QString entityType, qint64 entityId)
{
    auto job = db.run([entityType, entityId](Sql &sql) {
        QList<QVariantMap> out;
        for (const Row &r :
             sql.query(QStringLiteral("SELECT id, entityType, entityId, name, path, addedAt FROM attachments "
                                      "WHERE entityType = ? AND entityId = ? ORDER BY addedAt DESC, name ASC"),
                       {entityType, entityId}))
            out << r.toMap();
        return out;
    });
    co_return co_await job;
}

QCoro::Task<> ops::addAttachment(AppDb &db, QString entityType, qint64 entityId, QString name, QString path)
{
    // addedAt is taken while the row is built, before the job is handed to db.run.
    const QVariantMap row{{QStringLiteral("entityType"), entityType},
                          {QStringLiteral("entityId"), entityId},
                          {QStringLiteral("name"), name},
                          {QStringLiteral("path"), path},
                          {QStringLiteral("addedAt"), nowIso()}};
    auto job = db.run([row](Sql &sql) { sql.insert(table::kAttachments, row); });
    co_await job;
}

QCoro::Task<> ops::deleteAttachment(AppDb &db, qint64 id)
{
    // An id that matches no row deletes nothing and raises no SQL error.
    auto job = db.run([id](Sql &sql) { sql.exec(QStringLiteral("DELETE FROM attachments WHERE id = ?"), {id}); });
    co_await job;
}

} // namespace vexo

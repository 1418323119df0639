#include "core/ops/note_ops.h"

#include "core/app_db.h"
#include "core/iso_time.h"
#include "core/ops/note_columns.h"
#include "core/ops/record_ops.h"
#include "core/record_io.h"
#include "core/store_changes.h"

namespace vexo {

namespace {
const QString kNotes = QStringLiteral("notes");
}

QCoro::Task<QList<Note>> NoteOps::notes(std::optional<qint64> projectId)
{
    AppDb &db = static_cast<AppDb &>(*this);
    const QString where = projectId ? QStringLiteral("projectId = ?") : QStringLiteral("projectId IS NULL");
    const QString query = QStringLiteral("SELECT %1 FROM notes WHERE %2 ORDER BY %3")
                              .arg(QLatin1String(notecols::kColumns), where, QLatin1String(notecols::kOrder));
    const QVariantList params = projectId ? QVariantList{*projectId} : QVariantList{};
    auto job =
        db.run([query, params](Sql &sql) { return queryRecords<Note>(sql, kNotes, query, params, &Note::fromRow); });
    co_return co_await job;
}

QCoro::Task<qint64> NoteOps::saveNote(Note note)
{
    note.updatedAt = Clock::current();
    return ops::saveRecord(static_cast<AppDb &>(*this), kNotes, std::move(note));
}

QCoro::Task<> NoteOps::deleteNote(qint64 id)
{
    AppDb &db = static_cast<AppDb &>(*this);
    auto job = db.run([id](Sql &sql) { sql.exec(QStringLiteral("DELETE FROM notes WHERE id = ?"), {id}); });
    co_await job;
    bumpTables(db, {kNotes});
}

QCoro::Task<QList<QVariantMap>> NoteOps::attachments(QString entityType, qint64 entityId)
{
    AppDb &db = static_cast<AppDb &>(*this);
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

QCoro::Task<> NoteOps::addAttachment(QString entityType, qint64 entityId, QString name, QString path)
{
    AppDb &db = static_cast<AppDb &>(*this);
    const QVariantMap row{{QStringLiteral("entityType"), entityType},
                          {QStringLiteral("entityId"), entityId},
                          {QStringLiteral("name"), name},
                          {QStringLiteral("path"), path},
                          {QStringLiteral("addedAt"), nowIso()}};
    auto job = db.run([row](Sql &sql) { sql.insert(QStringLiteral("attachments"), row); });
    co_await job;
    bumpTables(db, {QStringLiteral("attachments")});
}

QCoro::Task<> NoteOps::deleteAttachment(qint64 id)
{
    AppDb &db = static_cast<AppDb &>(*this);
    auto job = db.run([id](Sql &sql) { sql.exec(QStringLiteral("DELETE FROM attachments WHERE id = ?"), {id}); });
    co_await job;
    bumpTables(db, {QStringLiteral("attachments")});
}

} // namespace vexo

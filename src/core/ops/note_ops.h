// Notes, and attachments registered against any record by kind and id.
#pragma once

#include "core/ops/removal_ops.h"
#include "core/records/notes.h"

#include <QList>
#include <QVariantMap>
#include <qcoro/qcorotask.h>

namespace vexo {

class AppDb;

namespace ops {
// A project's notes, or without one the general notes; pinned first, newest change first.
QCoro::Task<QList<Note>> notes(AppDb &db, std::optional<qint64> projectId = std::nullopt);
// Stamps updatedAt with the clock's now, then inserts or updates; answers the row's id.
// With `loaded` (the record as its editor opened it) only what the edit changed is written.
QCoro::Task<qint64> saveNote(AppDb &db, Note note, std::optional<Note> loaded = std::nullopt);
// The same for many notes (an import), all or none.
QCoro::Task<QList<qint64>> saveNotes(AppDb &db, QList<Note> notes);
QCoro::Task<RemovedRows> deleteNote(AppDb &db, qint64 id); // answered for the Undo

// Attachment rows: id, entityType, entityId, name, path, addedAt; newest first.
QCoro::Task<QList<QVariantMap>> attachments(AppDb &db, QString entityType, qint64 entityId);
// Registers a file; copying it is the caller's business.
QCoro::Task<> addAttachment(AppDb &db, QString entityType, qint64 entityId, QString name, QString path);
// Forgets the row; the file stays.
QCoro::Task<> deleteAttachment(AppDb &db, qint64 id);
} // namespace ops

} // namespace vexo

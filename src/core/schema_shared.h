// Statements and helpers that the creation hook, the upgrade chain and the sync machinery of
// the database share (see schema.h); only the schema's own files include this.
#pragma once

#include "core/schema.h"

namespace vexo::schema::detail {

inline const QString kIxTags = QStringLiteral("CREATE INDEX IF NOT EXISTS ix_tags_kind ON tags(kind, sortOrder)");
inline const QString kIxAiMessages =
    QStringLiteral("CREATE INDEX IF NOT EXISTS ix_ai_messages_chat ON ai_messages(chatId, seq)");

// CREATE TABLE IF NOT EXISTS with the table's current definition.
void createTable(Sql &db, const QString &name);
// CREATE UNIQUE INDEX IF NOT EXISTS ux_<table>_uid.
void uniqueIndex(Sql &db, const QString &table);
// Runs a statement whose failure the step ignores.
void tryExec(Sql &db, const QString &sql);

} // namespace vexo::schema::detail

// The assistant's statements on the store's connection: its stored chats (ai_chats and
// ai_messages) and the plain row writes that approved drafts of any section make. Plain
// functions on a connection; callers run them on the store's worker.
#pragma once

#include "core/sqlite.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace vexo::ops {

// ---- chats ----

// One ai_messages row in its stored form, without chatId, seq and createdAt.
struct ChatMessageRow {
    QString role;
    QString text;
    QString calls;
    QString results;
    QString raw;
    QString rawProvider;
    QString reasoning;
};

// id, title, updatedAt and n (the number of stored messages) of the 100 latest chats.
QList<Row> listChats(Sql &sql);
qint64 insertChat(Sql &sql, const QString &model, const QString &provider, const QString &now);
qint64 chatMessageCount(Sql &sql, qint64 chatId);
// In one transaction: counts the stored messages of the chat, appends the rows that `encodeFrom`
// makes for the positions from `from` (that count when none is given) up to `total`, numbered
// on from that count, and stamps the chat (see touchChat). A chat that no longer exists gets
// nothing. Returns the number of rows appended.
qsizetype appendChatMessages(Sql &sql, qint64 chatId, qsizetype total,
                             const std::function<QList<ChatMessageRow>(qsizetype from)> &encodeFrom,
                             const QString &title, const QString &now, std::optional<qsizetype> from = std::nullopt);
// Moves updatedAt; sets the title too while the stored one is blank and `title` is not empty.
void touchChat(Sql &sql, qint64 chatId, const QString &title, const QString &now);
// Every message row of a chat in conversation order.
QList<Row> chatMessageRows(Sql &sql, qint64 chatId);
// Removes the chat and its messages in one transaction.
void deleteChat(Sql &sql, qint64 chatId);
// Removes the chat when it has no stored message; true when it did.
bool deleteChatIfEmpty(Sql &sql, qint64 chatId);

// ---- rows of any section ----

struct TableColumn {
    QString name;
    QString type; // as declared; may be empty
};
// The columns of a table as the database has them; empty when the table is missing.
QList<TableColumn> tableColumns(Sql &sql, const QString &table);

// Whether the table has a row with that id.
bool rowExists(Sql &sql, const QString &table, qint64 id);
// The to-do with that id as the store reads it, with every column.
std::optional<Row> todoRow(Sql &sql, qint64 id);

// Column names come from the caller's checked lists; they are checked as identifiers once more.
using ColumnValues = QList<QPair<QString, QVariant>>;
qint64 insertRecord(Sql &sql, const QString &table, const ColumnValues &values);
// The number of rows changed: 0 when no row has that id.
int updateRecord(Sql &sql, const QString &table, qint64 id, const ColumnValues &values);

} // namespace vexo::ops

// The assistant's ops on the store: its stored chats (ai_chats and ai_messages) and the plain
// row writes that approved drafts of any section make.
#pragma once

#include "core/sqlite.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vexo {

class AppDb;

namespace ops {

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
QCoro::Task<QList<Row>> listChats(AppDb &db);
QCoro::Task<qint64> insertChat(AppDb &db, QString model, QString provider, QString now);
// In one transaction: counts the stored messages of the chat, appends the rows that `encodeFrom`
// makes (on the store's worker) for the positions from `from` (that count when none is given) up
// to `total`, numbered on from that count, and moves the chat's updatedAt (and sets its title
// while the stored one is blank and `title` is not empty). A chat that no longer exists gets
// nothing. Returns the number of rows appended.
QCoro::Task<qsizetype> appendChatMessages(AppDb &db, qint64 chatId, qsizetype total,
                                          std::function<QList<ChatMessageRow>(qsizetype from)> encodeFrom,
                                          QString title, QString now, std::optional<qsizetype> from = std::nullopt);
// Every message row of a chat in conversation order.
QCoro::Task<QList<Row>> chatMessageRows(AppDb &db, qint64 chatId);
// Removes the chat and its messages in one transaction.
QCoro::Task<> deleteChat(AppDb &db, qint64 chatId);
// Removes the chat when it has no stored message; true when it did.
QCoro::Task<bool> deleteChatIfEmpty(AppDb &db, qint64 chatId);

// ---- rows of any section ----

struct TableColumn {
    QString name;
    QString type; // as declared; may be empty
};
// The columns of a table as the database has them; empty when the table is missing.
QCoro::Task<QList<TableColumn>> tableColumns(AppDb &db, QString table);

// Whether the table has a row with that id.
QCoro::Task<bool> rowExists(AppDb &db, QString table, qint64 id);
// The to-do with that id as the store reads it, with every column.
QCoro::Task<std::optional<Row>> todoRow(AppDb &db, qint64 id);

// Column names come from the caller's checked lists; they are checked as identifiers once more.
// Both name the table in the store's change notice when they wrote a row.
using ColumnValues = QList<QPair<QString, QVariant>>;
QCoro::Task<qint64> insertRecord(AppDb &db, QString table, ColumnValues values);
// The number of rows changed: 0 when no row has that id.
QCoro::Task<int> updateRecord(AppDb &db, QString table, qint64 id, ColumnValues values);

namespace detail {
// tableColumns inside a job that is already on a connection (the guarded reader's).
QList<TableColumn> tableColumns(Sql &sql, const QString &table);
} // namespace detail

} // namespace ops
} // namespace vexo

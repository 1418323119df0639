#include "core/ops/assistant_ops.h"

namespace vexo::ops {

QList<Row> listChats(Sql &sql)
{
    return sql.query(QStringLiteral("SELECT c.id, c.title, c.updatedAt, COUNT(m.id) n\n"
                                    "FROM ai_chats c LEFT JOIN ai_messages m ON m.chatId = c.id\n"
                                    "GROUP BY c.id\n"
                                    "ORDER BY c.updatedAt DESC, c.id DESC\n"
                                    "LIMIT 100"));
}

qint64 insertChat(Sql &sql, const QString &model, const QString &provider, const QString &now)
{
    sql.exec(
        QStringLiteral("INSERT INTO ai_chats (title, provider, model, createdAt, updatedAt) VALUES ('', ?, ?, ?, ?)"),
        {provider, model, now, now});
    return sql.lastInsertId();
}

qint64 chatMessageCount(Sql &sql, qint64 chatId)
{
    return sql.scalar(QStringLiteral("SELECT COUNT(*) c FROM ai_messages WHERE chatId = ?"), {chatId}).toLongLong();
}

qsizetype appendChatMessages(Sql &sql, qint64 chatId, qsizetype total,
                             const std::function<QList<ChatMessageRow>(qsizetype from)> &encodeFrom,
                             const QString &title, const QString &now, std::optional<qsizetype> from)
{
    Transaction tx(sql);
    // A chat deleted while its answer ran keeps nothing of it.
    if (!rowExists(sql, QStringLiteral("ai_chats"), chatId))
        return 0;
    const qsizetype count = qsizetype(chatMessageCount(sql, chatId));
    const qsizetype first = std::max<qsizetype>(0, from.value_or(count));
    qsizetype added = 0;
    if (first < total) {
        const QList<ChatMessageRow> rows = encodeFrom(first);
        const QString insert =
            QStringLiteral("INSERT INTO ai_messages (chatId, seq, role, text, calls, results, raw, "
                           "rawProvider, reasoning, createdAt) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        for (const ChatMessageRow &m : rows) {
            sql.exec(insert, {chatId, qint64(count + added), m.role, m.text, m.calls, m.results, m.raw, m.rawProvider,
                              m.reasoning, now});
            ++added;
        }
    }
    touchChat(sql, chatId, title, now);
    tx.commit();
    return added;
}

void touchChat(Sql &sql, qint64 chatId, const QString &title, const QString &now)
{
    const auto row = sql.queryOne(QStringLiteral("SELECT title FROM ai_chats WHERE id = ?"), {chatId});
    if (row && !row->text(u"title").trimmed().isEmpty()) {
        sql.exec(QStringLiteral("UPDATE ai_chats SET updatedAt = ? WHERE id = ?"), {now, chatId});
        return;
    }
    if (title.isEmpty())
        sql.exec(QStringLiteral("UPDATE ai_chats SET updatedAt = ? WHERE id = ?"), {now, chatId});
    else
        sql.exec(QStringLiteral("UPDATE ai_chats SET updatedAt = ?, title = ? WHERE id = ?"), {now, title, chatId});
}

QList<Row> chatMessageRows(Sql &sql, qint64 chatId)
{
    return sql.query(QStringLiteral("SELECT * FROM ai_messages WHERE chatId = ? ORDER BY seq, id"), {chatId});
}

void deleteChat(Sql &sql, qint64 chatId)
{
    Transaction tx(sql);
    sql.exec(QStringLiteral("DELETE FROM ai_messages WHERE chatId = ?"), {chatId});
    sql.exec(QStringLiteral("DELETE FROM ai_chats WHERE id = ?"), {chatId});
    tx.commit();
}

bool deleteChatIfEmpty(Sql &sql, qint64 chatId)
{
    if (chatMessageCount(sql, chatId) != 0)
        return false;
    deleteChat(sql, chatId);
    return true;
}

bool rowExists(Sql &sql, const QString &table, qint64 id)
{
    return sql.queryOne(QStringLiteral("SELECT 1 FROM %1 WHERE id = ?").arg(Sql::checkedIdentifier(table)), {id})
        .has_value();
}

std::optional<Row> todoRow(Sql &sql, qint64 id)
{
    return sql.queryOne(QStringLiteral("SELECT * FROM todos WHERE id = ?"), {id});
}

QList<TableColumn> tableColumns(Sql &sql, const QString &table)
{
    QList<TableColumn> out;
    for (const Row &r : sql.query(QStringLiteral("PRAGMA table_info(%1)").arg(Sql::checkedIdentifier(table))))
        out.append({r.text(u"name"), r.text(u"type")});
    return out;
}

qint64 insertRecord(Sql &sql, const QString &table, const ColumnValues &values)
{
    QStringList cols, marks;
    QVariantList params;
    for (const auto &[name, value] : values) {
        cols << Sql::checkedIdentifier(name);
        marks << QStringLiteral("?");
        params << value;
    }
    const QString t = Sql::checkedIdentifier(table);
    sql.exec(cols.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(t)
                            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(t, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
             params);
    return sql.lastInsertId();
}

int updateRecord(Sql &sql, const QString &table, qint64 id, const ColumnValues &values)
{
    if (values.isEmpty())
        return 0;
    QStringList sets;
    QVariantList params;
    for (const auto &[name, value] : values) {
        sets << Sql::checkedIdentifier(name) + QStringLiteral(" = ?");
        params << value;
    }
    params << id;
    return sql.exec(QStringLiteral("UPDATE %1 SET %2 WHERE id = ?")
                        .arg(Sql::checkedIdentifier(table), sets.join(QStringLiteral(", "))),
                    params);
}

} // namespace vexo::ops

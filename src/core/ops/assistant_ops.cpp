/*
 * Stores the assistant's chats and writes single rows into tables named by the caller. An op packs
 * its SQL into a lambda, hands it to AppDb::run, which supplies the Sql to work on, and awaits the
 * result; the lambdas capture their arguments by value, since they run apart from the calling
 * coroutine. A chat starts with a blank title and no messages, gains both through
 * appendChatMessages, and leaves through removeChat, which both delete ops share. Table and column
 * names cannot be bound as parameters, so names from callers pass Sql::checkedIdentifier before
 * they enter a statement, while values are bound.
 */
#include "core/ops/assistant_ops.h"

#include "core/app_db.h"
#include "core/tables.h"

namespace vexo {

namespace {

// The count doubles as the next seq in appendChatMessages: with 4 rows numbered 0 to 3, the next
// is 4. That holds as long as a chat's messages are removed together and not singly.
qint64 chatMessageCount(Sql &sql, qint64 chatId)
{
    return sql.scalar(QStringLiteral("SELECT COUNT(*) c FROM ai_messages WHERE chatId = ?"), {chatId}).toLongLong();
}

bool hasRow(Sql &sql, const QString &table, qint64 id)
{
    return sql.queryOne(QStringLiteral("SELECT 1 FROM %1 WHERE id = ?").arg(Sql::checkedIdentifier(table)), {id})
        .has_value();
}

// Moves updatedAt; sets the title too while the stored one is blank and `title` is not empty.
void touchChat(Sql &sql, qint64 chatId, const QString &title, const QString &now)
{
    const auto row = sql.queryOne(QStringLiteral("SELECT title FROM ai_chats WHERE id = ?"), {chatId});
    // A title of spaces counts as blank, and one already set is left alone, so later appends move
    // the time only. For a missing chat the updates below match no row.
    if (row && !row->text(u"title").trimmed().isEmpty()) {
        sql.exec(QStringLiteral("UPDATE ai_chats SET updatedAt = ? WHERE id = ?"), {now, chatId});
        return;
    }
    // Without a title to give, the stored one stays blank, and a later append can still fill it.
    if (title.isEmpty())
        sql.exec(QStringLiteral("UPDATE ai_chats SET updatedAt = ? WHERE id = ?"), {now, chatId});
    else
        sql.exec(QStringLiteral("UPDATE ai_chats SET updatedAt = ?, title = ? WHERE id = ?"), {now, title, chatId});
}

void removeChat(Sql &sql, qint64 chatId)
{
    // The messages and their chat go in one transaction, so a failure between the two deletes
    // cannot leave half a chat behind. Nothing is kept without the commit.
    Transaction tx(sql);
    sql.exec(QStringLiteral("DELETE FROM ai_messages WHERE chatId = ?"), {chatId});
    sql.exec(QStringLiteral("DELETE FROM ai_chats WHERE id = ?"), {chatId});
    tx.commit();
}

} // namespace

QCoro::Task<QList<Row>> ops::listChats(AppDb &db)
{
    auto job = db.run([](Sql &sql) {
        // The LEFT JOIN keeps chats without messages, and COUNT(m.id) skips the null id such a
        // chat gets, so its n is 0 where COUNT(*) would say 1. The id settles the order of chats
        // with the same updatedAt.
        return sql.query(QStringLiteral("SELECT c.id, c.title, c.updatedAt, COUNT(m.id) n\n"
                                        "FROM ai_chats c LEFT JOIN ai_messages m ON m.chatId = c.id\n"
                                        "GROUP BY c.id\n"
                                        "ORDER BY c.updatedAt DESC, c.id DESC\n"
                                        "LIMIT 100"));
    });
    co_return co_await job;
}

QCoro::Task<qint64> ops::insertChat(AppDb &db, QString model, QString provider, QString now)
{
    auto job = db.run([model, provider, now](Sql &sql) {
        // The empty title marks the chat as unnamed, which is what lets touchChat name it at a
        // later append. Both times start equal.
        sql.exec(QStringLiteral(
                     "INSERT INTO ai_chats (title, provider, model, createdAt, updatedAt) VALUES ('', ?, ?, ?, ?)"),
                 {provider, model, now, now});
        return sql.lastInsertId();
    });
    co_return co_await job;
}

QCoro::Task<qsizetype> ops::appendChatMessages(AppDb &db, qint64 chatId, qsizetype total,
                                               std::function<QList<ChatMessageRow>(qsizetype from)> encodeFrom,
                                               QString title, QString now, std::optional<qsizetype> from)
{
    // encodeFrom moves into the job and runs there after the caller has suspended, so whatever it
    // reads must stay alive and unchanged until the job ends.
    auto job = db.run([chatId, total, encodeFrom = std::move(encodeFrom), title, now, from](Sql &sql) -> qsizetype {
        Transaction tx(sql);
        // A chat deleted while its answer ran keeps nothing of it.
        if (!hasRow(sql, table::kAiChats, chatId))
            return 0;
        const qsizetype count = qsizetype(chatMessageCount(sql, chatId));
        // `from` picks where encoding starts, not how rows are numbered. With 4 stored and a total
        // of 6, no `from` encodes from position 4 and adds seq 4 and 5; a `from` of 2 encodes
        // positions 2 to 5 and adds them as seq 4 to 7. A negative `from` counts as 0.
        const qsizetype first = std::max<qsizetype>(0, from.value_or(count));
        qsizetype added = 0;
        if (first < total) {
            const QList<ChatMessageRow> rows = encodeFrom(first);
            const QString insert =
                QStringLiteral("INSERT INTO ai_messages (chatId, seq, role, text, calls, results, raw, "
                               "rawProvider, reasoning, createdAt) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            for (const ChatMessageRow &m : rows) {
                sql.exec(insert, {chatId, qint64(count + added), m.role, m.text, m.calls, m.results, m.raw,
                                  m.rawProvider, m.reasoning, now});
                ++added;
            }
        }
        // Reached with no new rows too: the chat still moves up in the list and may gain its
        // title.
        touchChat(sql, chatId, title, now);
        tx.commit();
        return added;
    });
    co_return co_await job;
}

QCoro::Task<QList<Row>> ops::chatMessageRows(AppDb &db, qint64 chatId)
{
    auto job = db.run([chatId](Sql &sql) {
        return sql.query(QStringLiteral("SELECT * FROM ai_messages WHERE chatId = ? ORDER BY seq, id"), {chatId});
    });
    co_return co_await job;
}

QCoro::Task<> ops::deleteChat(AppDb &db, qint64 chatId)
{
    auto job = db.run([chatId](Sql &sql) { removeChat(sql, chatId); });
    co_await job;
}

QCoro::Task<bool> ops::deleteChatIfEmpty(AppDb &db, qint64 chatId)
{
    auto job = db.run([chatId](Sql &sql) {
        // Count and removal share one job, so the caller never has to act on a count that it
        // awaited earlier.
        if (chatMessageCount(sql, chatId) != 0)
            return false;
        removeChat(sql, chatId);
        return true;
    });
    co_return co_await job;
}

QCoro::Task<bool> ops::rowExists(AppDb &db, QString table, qint64 id)
{
    auto job = db.run([table, id](Sql &sql) { return hasRow(sql, table, id); });
    co_return co_await job;
}

QCoro::Task<std::optional<Row>> ops::todoRow(AppDb &db, qint64 id)
{
    auto job =
        db.run([id](Sql &sql) { return sql.queryOne(QStringLiteral("SELECT * FROM todos WHERE id = ?"), {id}); });
    co_return co_await job;
}

QList<ops::TableColumn> ops::detail::tableColumns(Sql &sql, const QString &table)
{
    QList<TableColumn> out;
    for (const Row &r : sql.query(QStringLiteral("PRAGMA table_info(%1)").arg(Sql::checkedIdentifier(table))))
        out.append({r.text(u"name"), r.text(u"type")});
    return out;
}

QCoro::Task<QList<ops::TableColumn>> ops::tableColumns(AppDb &db, QString table)
{
    auto job = db.run([table](Sql &sql) { return detail::tableColumns(sql, table); });
    co_return co_await job;
}

QCoro::Task<qint64> ops::insertRecord(AppDb &db, QString table, ColumnValues values)
{
    auto job = db.run([table, values](Sql &sql) {
        QStringList cols, marks;
        QVariantList params;
        // The three lists grow together, so the nth mark, column and value belong to each other:
        // two values give "(a, b) VALUES (?, ?)" with two parameters in the same order.
        for (const auto &[name, value] : values) {
            cols << Sql::checkedIdentifier(name);
            marks << QStringLiteral("?");
            params << value;
        }
        const QString t = Sql::checkedIdentifier(table);
        // SQLite does not accept an empty column list, so a record without values needs the
        // DEFAULT VALUES form.
        sql.exec(cols.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(t)
                                : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                      .arg(t, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                 params);
        // Read in the same job as the insert, before another job's insert could change it.
        return sql.lastInsertId();
    });
    const qint64 id = co_await job;
    co_return id;
}

QCoro::Task<int> ops::updateRecord(AppDb &db, QString table, qint64 id, ColumnValues values)
{
    // An UPDATE with nothing after SET is a syntax error, so no job is started; the 0 here says
    // nothing about whether the row exists.
    if (values.isEmpty())
        co_return 0;
    auto job = db.run([table, id, values](Sql &sql) {
        QStringList sets;
        QVariantList params;
        for (const auto &[name, value] : values) {
            sets << Sql::checkedIdentifier(name) + QStringLiteral(" = ?");
            params << value;
        }
        // The id goes last because the WHERE mark follows all the SET marks.
        params << id;
        return sql.exec(QStringLiteral("UPDATE %1 SET %2 WHERE id = ?")
                            .arg(Sql::checkedIdentifier(table), sets.join(QStringLiteral(", "))),
                        params);
    });
    const int changed = co_await job;
    co_return changed;
}

} // namespace vexo

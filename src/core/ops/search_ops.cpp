#include "core/ops/search_ops.h"

#include "core/app_db.h"
#include "core/ops/note_columns.h"
#include "core/record_io.h"

namespace vexo {

namespace {

// Steps a statement and hands each row that the record read accepts to `take`.
template <typename T>
void eachRecord(Sql &sql, const QString &table, const QString &query, const std::function<void(const T &)> &take)
{
    Stmt st = sql.prepare(query);
    std::shared_ptr<const QStringList> names;
    while (st.step()) {
        if (!names)
            names = st.columnNames();
        const Row r = st.liveRow(names);
        try {
            take(T::fromRow(r));
        } catch (const RowError &e) {
            reportSkippedRow(table, r, e.message());
        }
    }
}

template <typename T>
QCoro::Task<std::optional<T>> byId(AppDb &db, QString table, qint64 id)
{
    auto job = db.run([table, id](Sql &sql) {
        const QList<T> rows = queryRecords<T>(
            sql, table, QStringLiteral("SELECT * FROM %1 WHERE id = ?").arg(Sql::checkedIdentifier(table)), {id},
            &T::fromRow);
        return rows.isEmpty() ? std::optional<T>() : std::optional<T>(rows.first());
    });
    co_return co_await job;
}

} // namespace

void eachDashboardTodoTitle(Sql &sql, const std::function<void(qint64, const QString &)> &take)
{
    eachRecord<Todo>(sql, QStringLiteral("todos"), TodoOps::openTodosQuery(false, QStringLiteral("manual")),
                     [&take](const Todo &t) { take(t.id.value_or(0), t.title); });
}

void eachLooseNoteText(Sql &sql, const std::function<void(qint64, const QString &)> &take)
{
    const QString query = QStringLiteral("SELECT %1 FROM notes WHERE projectId IS NULL ORDER BY %2")
                              .arg(QLatin1String(notecols::kColumns), QLatin1String(notecols::kOrder));
    eachRecord<Note>(sql, QStringLiteral("notes"), query, [&take](const Note &n) { take(n.id.value_or(0), n.text); });
}

QCoro::Task<std::optional<Todo>> todoById(AppDb &db, qint64 id) { return byId<Todo>(db, QStringLiteral("todos"), id); }

QCoro::Task<std::optional<Note>> noteById(AppDb &db, qint64 id) { return byId<Note>(db, QStringLiteral("notes"), id); }

QCoro::Task<std::optional<EventItem>> eventById(AppDb &db, qint64 id)
{
    return byId<EventItem>(db, QStringLiteral("events"), id);
}

QCoro::Task<std::optional<Reminder>> reminderById(AppDb &db, qint64 id)
{
    return byId<Reminder>(db, QStringLiteral("reminders"), id);
}

} // namespace vexo

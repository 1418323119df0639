#include "core/ops/search_ops.h"

#include "core/app_db.h"
#include "core/ops/note_columns.h"
#include "core/record_io.h"
#include "core/records/field_codec.h"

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

const QList<TitleQuery> &titleQueries()
{
    using Title = TitleQuery::Title;
    auto q = [](const char *table, const char *sql, const char *titleCol, QStringList required = {},
                Title title = Title::required, const char *kindCol = "", const char *kindDefault = "") {
        return TitleQuery{QString::fromLatin1(table),
                          QString::fromLatin1(sql),
                          QString::fromLatin1(titleCol),
                          std::move(required),
                          title,
                          QString::fromLatin1(kindCol),
                          QString::fromLatin1(kindDefault)};
    };
    static const QList<TitleQuery> list{
        q("projects", "SELECT name, status FROM projects ORDER BY sortOrder, name", "name", {QStringLiteral("status")}),
        q("launchers", "SELECT name, target FROM launchers ORDER BY name", "name", {QStringLiteral("target")}),
        q("backlog", "SELECT name FROM backlog ORDER BY name COLLATE NOCASE", "name"),
        q("media", "SELECT name, type FROM media ORDER BY name COLLATE NOCASE", "name", {}, Title::required, "type",
          "Movie"),
        q("inventory", "SELECT name FROM inventory ORDER BY name COLLATE NOCASE", "name"),
        q("subscriptions", "SELECT name FROM subscriptions ORDER BY name COLLATE NOCASE", "name"),
        q("fin_entries", "SELECT title FROM fin_entries ORDER BY date DESC", "title"),
        q("goals", "SELECT title FROM goals ORDER BY sortOrder, id", "title"),
        q("books", "SELECT title FROM books ORDER BY title", "title"),
        q("habits", "SELECT name FROM habits ORDER BY id", "name"),
        q("recipes", "SELECT title FROM recipes ORDER BY favorite DESC, title", "title"),
        q("debts", "SELECT name FROM debts ORDER BY remaining DESC", "name", {}, Title::requiredOrEmpty),
        q("journal", "SELECT day, text FROM journal ORDER BY day DESC LIMIT 400", "text", {QStringLiteral("day")},
          Title::lenient, "day"),
    };
    return list;
}

QList<TitleRow> readTitles(Sql &sql, const TitleQuery &q)
{
    QList<TitleRow> out;
    Stmt st = sql.prepare(q.sql);
    std::shared_ptr<const QStringList> names;
    while (st.step()) {
        if (!names)
            names = st.columnNames();
        Row r = st.row(names);
        try {
            for (const QString &col : q.required)
                r.requireText(col);
            TitleRow t;
            using Title = TitleQuery::Title;
            if (q.title == Title::lenient)
                t.title = r.text(q.titleCol);
            else if (q.title == Title::requiredOrEmpty)
                t.title = requireTextOrEmpty(r, q.titleCol);
            else
                t.title = r.requireText(q.titleCol);
            if (!q.kindCol.isEmpty())
                t.kind = r.text(q.kindCol, q.kindDefault);
            out << std::move(t);
        } catch (const RowError &e) {
            reportSkippedRow(q.table, r, e.message());
        }
    }
    return out;
}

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

/*
 * Finds records by a part of their title and fetches single ones by id. Sources whose hits need
 * only a title share one scan driven by a table of query descriptions, while to-dos, events,
 * reminders and notes are read as full records and passed on as id and text. The scans work on the
 * caller's connection and hand each match to a callback, whose answer tells whether to go on. The
 * lookups by id start a database job of their own.
 */
#include "core/ops/search_ops.h"

#include "core/app_db.h"
#include "core/ops/note_columns.h"
#include "core/ops/reminder_ops.h"
#include "core/ops/todo_ops.h"
#include "core/record_io.h"
#include "core/records/field_codec.h"
#include "core/tables.h"

namespace vexo {

namespace {

// Shared body of the lookups by id. The table name and id are copied into the job, so it does not
// depend on this call's arguments. An empty result, whether the row is gone or could not be read,
// becomes nullopt.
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

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid.
const ops::detail::TitleQuery &ops::detail::titleQuery(TitleTable source)
{
    using Title = TitleQuery::Title;
    // Fills in what most sources share: a title that must be text, no further required columns and
    // no kind.
    auto q = [](const QString &table, const char *columns, const char *where, const char *order, const char *titleCol,
                QStringList required = {}, Title title = Title::required, const char *kindCol = "",
                const char *kindDefault = "") {
        return TitleQuery{table,
                          QString::fromLatin1(columns),
                          QString::fromLatin1(where),
                          QString::fromLatin1(order),
                          QString::fromLatin1(titleCol),
                          std::move(required),
                          title,
                          QString::fromLatin1(kindCol),
                          QString::fromLatin1(kindDefault)};
    };
    // The enum value is the index, so the order must match TitleTable: media is 3 and finds the
    // fourth entry. A title, kind or required column must also be listed in `columns`, because it
    // is read from the result row. The journal limits itself in a subquery, so the match searches
    // the latest 400 days; a limit outside would give the first 400 matches instead.
    static const QList<TitleQuery> list{
        q(table::kProjects, "name, status", "", "sortOrder, name", "name", {QStringLiteral("status")}),
        q(table::kLaunchers, "name, target", "", "name", "name", {QStringLiteral("target")}),
        q(table::kBacklog, "name", "", "name COLLATE NOCASE", "name"),
        q(table::kMedia, "name, type", "", "name COLLATE NOCASE", "name", {}, Title::required, "type", "Movie"),
        q(table::kInventory, "name", "", "name COLLATE NOCASE", "name"),
        q(table::kSubscriptions, "name", "", "name COLLATE NOCASE", "name"),
        q(table::kFinEntries, "title", "", "date DESC", "title"),
        q(table::kGoals, "title", "", "sortOrder, id", "title"),
        q(table::kBooks, "title", "", "title", "title"),
        q(table::kHabits, "name", "", "id", "name"),
        q(table::kRecipes, "title", "", "favorite DESC, title", "title"),
        q(table::kDebts, "name", "", "remaining DESC", "name", {}, Title::requiredOrEmpty),
        q(table::kJournal, "day, text", "rowid IN (SELECT rowid FROM journal ORDER BY day DESC LIMIT 400)", "day DESC",
          "text", {QStringLiteral("day")}, Title::lenient, "day"),
    };
    return list[int(source)];
}

// Builds the statement from the description and binds only `part`. The description's pieces go
// into the SQL as they are, so they must come from code.
void ops::detail::eachTitleContaining(Sql &sql, const TitleQuery &q, const QString &part,
                                      const std::function<bool(const TitleRow &)> &take)
{
    QString where = QStringLiteral("folded_contains(%1, ?)").arg(q.titleCol);
    // The brackets keep an OR inside the source's own condition from bypassing the title match.
    if (!q.where.isEmpty())
        where = QStringLiteral("(%1) AND %2").arg(q.where, where);
    Stmt st =
        sql.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4").arg(q.columns, q.table, where, q.order));
    st.bindAll({part});
    std::shared_ptr<const QStringList> names;
    while (st.step()) {
        // The column names are the same for the whole result, so they are read at the first row
        // and shared by the rest.
        if (!names)
            names = st.columnNames();
        Row r = st.row(names);
        // Caught per row, so one unreadable record is reported and skipped while the scan goes on.
        try {
            // These columns are not handed to `take`. They are checked so that a row the full
            // record read would refuse does not turn up as a hit.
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
            // Leaving here ends the statement early, without stepping through the remaining
            // matches.
            if (!take(t))
                return;
        } catch (const RowError &e) {
            reportSkippedRow(q.table, r, e.message());
        }
    }
}

void ops::detail::eachDashboardTodoContaining(Sql &sql, const QString &part,
                                              const std::function<bool(qint64, const QString &)> &take)
{
    // The list's own statement, narrowed to the titles that contain the part.
    const QString query =
        ops::detail::openTodosQuery(false, QStringLiteral("manual"), QStringLiteral("folded_contains(title, ?)"));
    // An id of 0 stands for a record without one, here and in the scans below.
    eachRecord<Todo>(sql, table::kTodos, query, {part},
                     [&take](const Todo &t) { return take(t.id.value_or(0), t.title); });
}

void ops::detail::eachEventContaining(Sql &sql, const QString &part,
                                      const std::function<bool(qint64, const QString &)> &take)
{
    // There is no date condition, so past events are found as well, earliest first.
    eachRecord<EventItem>(sql, table::kEvents,
                          QStringLiteral("SELECT * FROM events WHERE folded_contains(title, ?) ORDER BY startAt"),
                          {part}, [&take](const EventItem &e) { return take(e.id.value_or(0), e.title); });
}

void ops::detail::eachOpenReminderContaining(Sql &sql, const QString &part,
                                             const std::function<bool(qint64, const QString &)> &take)
{
    // kLooseReminder brings its own brackets, which keep its OR within the AND chain. It refers to
    // reminders.projectId, so the table must appear here under its own name, without an alias.
    eachRecord<Reminder>(sql, table::kReminders,
                         QStringLiteral("SELECT * FROM reminders WHERE done = 0 AND %1 AND "
                                        "folded_contains(title, ?) ORDER BY remindAt")
                             .arg(detail::kLooseReminder),
                         {part}, [&take](const Reminder &r) { return take(r.id.value_or(0), r.title); });
}

// `everyNote` is bound as the first placeholder. When true it satisfies the condition by itself
// and `part` no longer matters, so the caller has to do its own matching.
void ops::detail::eachLooseNoteContaining(Sql &sql, const QString &part, bool everyNote,
                                          const std::function<bool(qint64, const QString &)> &take)
{
    const QString query =
        QStringLiteral("SELECT %1 FROM notes WHERE projectId IS NULL AND (? OR folded_contains(text, ?)) ORDER BY %2")
            .arg(QLatin1String(ops::detail::kNoteColumns), QLatin1String(ops::detail::kNoteOrder));
    eachRecord<Note>(sql, table::kNotes, query, {everyNote, part},
                     [&take](const Note &n) { return take(n.id.value_or(0), n.text); });
}

// The lookups by id apply none of the scans' filters: a to-do that was finished after it was
// listed is still found.
QCoro::Task<std::optional<Todo>> ops::todoById(AppDb &db, qint64 id) { return byId<Todo>(db, table::kTodos, id); }

QCoro::Task<std::optional<Note>> ops::noteById(AppDb &db, qint64 id) { return byId<Note>(db, table::kNotes, id); }

QCoro::Task<std::optional<EventItem>> ops::eventById(AppDb &db, qint64 id)
{
    return byId<EventItem>(db, table::kEvents, id);
}

// Also finds reminders that are done or belong to a project, which the scan above leaves out.
QCoro::Task<std::optional<Reminder>> ops::reminderById(AppDb &db, qint64 id)
{
    return byId<Reminder>(db, table::kReminders, id);
}

} // namespace vexo

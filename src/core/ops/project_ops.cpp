/*
 * Stores projects, builds, text templates and project files, and turns a template into content.
 * Projects and builds travel as records through the shared save helpers, templates and files as
 * plain column maps. Deletions go through removeRecord, whose RemovedRows are handed back to the
 * caller. Applying a template reuses the note and to-do saves, but edits the journal with its own
 * statements in a single job.
 */
#include "core/ops/project_ops.h"

#include "core/app_db.h"
#include "core/iso_time.h"
#include "core/ops/note_ops.h"
#include "core/ops/record_ops.h"
#include "core/ops/removal_ops.h"
#include "core/ops/todo_ops.h"
#include "core/record_io.h"
#include "core/records/notes.h"
#include "core/records/todos.h"
#include "core/tables.h"

namespace vexo {

namespace {
using table::kBuilds;
using table::kProjects;

// Needs the job's Sql, so it is called from inside db.run; the maps it returns can leave the job.
QList<QVariantMap> rowMaps(Sql &sql, const QString &query, const QVariantList &params)
{
    QList<QVariantMap> out;
    for (const Row &r : sql.query(query, params))
        out << r.toMap();
    return out;
}
} // namespace

QCoro::Task<QList<Project>> ops::projects(AppDb &db)
{
    auto job = db.run([](Sql &sql) {
        // Projects that share a sortOrder fall back to their name.
        return queryRecords<Project>(sql, kProjects, QStringLiteral("SELECT * FROM projects ORDER BY sortOrder, name"),
                                     {}, &Project::fromRow);
    });
    co_return co_await job;
}

QCoro::Task<qint64> ops::saveProject(AppDb &db, Project project, std::optional<Project> loaded)
{
    return ops::saveEdit(db, kProjects, std::move(project), std::move(loaded));
}

QCoro::Task<RemovedRows> ops::deleteProject(AppDb &db, qint64 id)
{
    // All or nothing, with its to-dos, notes, reminders, builds and files: none is left behind a
    // deleted project. What goes is kept for the Undo.
    return ops::removeRecord(db, kProjects, id);
}

QCoro::Task<QList<AppBuild>> ops::buildsFor(AppDb &db, qint64 projectId)
{
    auto job = db.run([projectId](Sql &sql) {
        // Ascending released puts 0 before 1, so unreleased builds lead. Within each group the
        // latest releasedAt comes first, then the latest createdAt.
        return queryRecords<AppBuild>(
            sql, kBuilds,
            QStringLiteral(
                "SELECT * FROM builds WHERE projectId = ? ORDER BY released, releasedAt DESC, createdAt DESC"),
            {projectId}, &AppBuild::fromRow);
    });
    co_return co_await job;
}

QCoro::Task<qint64> ops::saveBuild(AppDb &db, AppBuild build, std::optional<AppBuild> loaded)
{
    return ops::saveEdit(db, kBuilds, std::move(build), std::move(loaded));
}

QCoro::Task<RemovedRows> ops::deleteBuild(AppDb &db, qint64 id) { return ops::removeRecord(db, kBuilds, id); }

QCoro::Task<QList<QVariantMap>> ops::templates(AppDb &db)
{
    auto job = db.run([](Sql &sql) {
        // NOCASE keeps names that differ only in ASCII case together: "apple", "Banana", "Cherry",
        // where plain byte order would put "apple" last.
        return rowMaps(
            sql, QStringLiteral("SELECT id, name, kind, body, createdAt FROM templates ORDER BY name COLLATE NOCASE"),
            {});
    });
    co_return co_await job;
}

QCoro::Task<qint64> ops::saveTemplate(AppDb &db, std::optional<qint64> id, QString name, QString kind, QString body,
                                      std::optional<QVariantMap> loaded)
{
    // Only the name is trimmed; the body keeps its white space and line breaks.
    const QVariantMap row{{QStringLiteral("name"), name.trimmed()},
                          {QStringLiteral("kind"), kind},
                          {QStringLiteral("body"), body},
                          {QStringLiteral("createdAt"), nowIso()}};
    auto job = db.run([row, id, loaded = std::move(loaded)](Sql &sql) {
        return saveEditedRow(sql, table::kTemplates, row, id, loaded);
    });
    const qint64 saved = co_await job;
    co_return saved;
}

QCoro::Task<RemovedRows> ops::deleteTemplate(AppDb &db, qint64 id)
{
    return ops::removeRecord(db, table::kTemplates, id);
}

QCoro::Task<QString> ops::applyTemplate(AppDb &db, QVariantMap tmpl)
{
    // A missing key and a null value both give a null QVariant, so either one falls back to the
    // defaults below: to-dos for the kind, empty text for the body.
    const QVariant kindValue = tmpl.value(QStringLiteral("kind"));
    const QVariant bodyValue = tmpl.value(QStringLiteral("body"));
    const QString kind =
        kindValue.isNull() ? QStringLiteral("todos") : kindValue.toString(); // lint: not a table (template kind)
    const QString body = bodyValue.isNull() ? QString() : bodyValue.toString();

    if (kind == QLatin1String("note")) {
        // No project is set and no loaded record is passed, so this inserts a new note whole.
        Note note;
        note.text = body;
        co_await ops::saveNote(db, note);
        co_return QStringLiteral("Note created");
    }

    if (kind == QLatin1String("journal")) { // lint: not a table (template kind)
        // Today's entry gets the body as a new paragraph; the day has at most one entry.
        const QString today = nowIso().left(10);
        const QString now = nowIso();
        // The look-up and the write share one job, so no other write can slip in between and add
        // an entry for today or change the text about to be extended.
        auto job = db.run([today, body, now](Sql &sql) {
            const auto entry =
                sql.queryOne(QStringLiteral("SELECT id, text FROM journal WHERE day = ? ORDER BY id LIMIT 1"), {today});
            // No entry yet: one is created with the body as its text, a mood of 0 and no photo.
            if (!entry) {
                sql.insert(table::kJournal, {{QStringLiteral("day"), today},
                                             {QStringLiteral("mood"), 0},
                                             {QStringLiteral("text"), body},
                                             {QStringLiteral("photoPath"), QString()},
                                             {QStringLiteral("createdAt"), now}});
                return;
            }
            const QString old = entry->text(u"text");
            // An entry holding only white space counts as empty, and the body replaces it.
            QString text = body;
            if (!old.trimmed().isEmpty()) {
                // Trailing white space is cut so that exactly one line feed separates old and new
                // text. For "Ran 5 km" followed by two line feeds, end goes from 10 to 8, and the
                // body "Read" gives "Ran 5 km", a line feed, then "Read". Leading white space in
                // the old text stays.
                qsizetype end = old.size();
                while (end > 0 && old.at(end - 1).isSpace())
                    --end;
                text = old.left(end) + QLatin1Char('\n') + body;
            }
            // Writes the text column alone, so the entry's mood and photo survive.
            sql.exec(QStringLiteral("UPDATE journal SET text = ? WHERE id = ?"), {text, entry->integer(u"id")});
        });
        co_await job;
        co_return QStringLiteral("Added to today's journal");
    }

    const QStringList titles = templateTodoTitles(body);
    for (const QString &title : titles) {
        Todo todo;
        todo.title = title;
        // Each to-do is a separate awaited save, not part of one transaction: if a later one
        // throws, those before it stay stored and no message is returned.
        co_await ops::saveTodo(db, todo);
    }
    // One title gives "1 task added"; none gives "0 tasks added", since only 1 takes the singular.
    co_return QStringLiteral("%1 %2 added")
        .arg(titles.size())
        .arg(titles.size() == 1 ? QStringLiteral("task") : QStringLiteral("tasks"));
}

QCoro::Task<QList<QVariantMap>> ops::projectFiles(AppDb &db, qint64 projectId)
{
    auto job = db.run([projectId](Sql &sql) {
        return rowMaps(
            sql,
            QStringLiteral(
                "SELECT id, projectId, name, path, addedAt FROM project_files WHERE projectId = ? ORDER BY name ASC"),
            {projectId});
    });
    co_return co_await job;
}

QCoro::Task<> ops::addProjectFile(AppDb &db, qint64 projectId, QString name, QString path)
{
    const QVariantMap row{{QStringLiteral("projectId"), projectId},
                          {QStringLiteral("name"), name},
                          {QStringLiteral("path"), path},
                          {QStringLiteral("addedAt"), nowIso()}};
    auto job = db.run([row](Sql &sql) { sql.insert(table::kProjectFiles, row); });
    co_await job;
}

QCoro::Task<RemovedRows> ops::deleteProjectFile(AppDb &db, qint64 id)
{
    return ops::removeRecord(db, table::kProjectFiles, id);
}

} // namespace vexo

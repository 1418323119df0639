/*
 * Loads the project page's lists and works out the texts, subsets and records its panels need.
 * pageParts() ties each list to the table it comes from; loadProjectPage runs all the parts into a
 * fresh snapshot, while projectPageLoader shares one PageParts between loads and rereads what a
 * write touched. Below the loaders the functions work on values handed to them, and of those only
 * markTasksDone writes to the database. prepareBuildSave in particular just returns the build and
 * leaves storing it to the caller.
 */
#include "ui/projects/project_page_data.h"

#include "core/app_db.h"
#include "core/clock.h"
#include "core/count_text.h"
#include "core/ops/note_ops.h"
#include "core/ops/project_ops.h"
#include "core/ops/reminder_ops.h"
#include "core/ops/todo_ops.h"
#include "core/settings/projects_settings.h"
#include "core/tables.h"
#include "core/text_lists.h"
#include "services/store_stats.h"

#include <QFileInfo>
#include <QHash>
#include <QLocale>

namespace vexo {

namespace {

using PagePart = LoaderPart<ProjectPageSnapshot, const qint64>;

// The page's lists, each read from its own table: after a write, only those whose table it
// touched are read again. Every one is of the project shown.
const QList<PagePart> &pageParts()
{
    static const auto ofProject = [](const qint64 &projectId) { return QVariant(projectId); };
    static const QList<PagePart> parts = {
        {table::kTodos,
         {table::kTodos},
         [](ProjectPageSnapshot &s, const qint64 &id, const PartRows &) -> QCoro::Task<> {
             // Both lists are one part because they share a table: completing a to-do moves it
             // from one to the other, so rereading one alone could show it twice or not at all.
             s.openTodos = co_await ops::openTodos(AppDb::instance(), id);
             s.doneTodos = co_await ops::doneTodosForProject(AppDb::instance(), id);
         },
         ofProject},
        {table::kNotes,
         {table::kNotes},
         [](ProjectPageSnapshot &s, const qint64 &id, const PartRows &) -> QCoro::Task<> {
             s.notes = co_await ops::notes(AppDb::instance(), id);
         },
         ofProject},
        {table::kReminders,
         {table::kReminders},
         [](ProjectPageSnapshot &s, const qint64 &id, const PartRows &) -> QCoro::Task<> {
             s.reminders = co_await ops::reminders(AppDb::instance(), false, id);
         },
         ofProject},
        {table::kBuilds,
         {table::kBuilds},
         [](ProjectPageSnapshot &s, const qint64 &id, const PartRows &) -> QCoro::Task<> {
             s.builds = co_await ops::buildsFor(AppDb::instance(), id);
         },
         ofProject},
        {QStringLiteral("files"),
         {table::kProjectFiles},
         [](ProjectPageSnapshot &s, const qint64 &id, const PartRows &) -> QCoro::Task<> {
             s.files = co_await ops::projectFiles(AppDb::instance(), id);
         },
         ofProject},
    };
    return parts;
}

QStringList pageTables()
{
    QStringList out;
    for (const PagePart &p : pageParts())
        out << p.tables;
    return out;
}

using PageParts = LoaderParts<ProjectPageSnapshot, const qint64>;

// The arguments are taken by value because the coroutine goes on after the loader's lambda has
// returned; references to that call's locals would dangle after the first suspension.
QCoro::Task<ProjectPageSnapshot> loadPageChanged(std::shared_ptr<PageParts> parts, qint64 projectId,
                                                 LiveReload::Ticket ticket)
{
    const qint64 id = projectId;
    std::optional<PartsRead<ProjectPageSnapshot>> read = co_await readParts(parts, ticket, id);
    // Set before keep(), so that the kept snapshot names its project as the returned one does. The
    // move comes last, since it empties the lists.
    read->reads.projectId = projectId;
    parts->keep(ticket, *read);
    co_return std::move(read->reads);
}

// Gives the loader a task to return when no project is shown: an empty snapshot with project id 0,
// without touching the database.
QCoro::Task<ProjectPageSnapshot> noPage() { co_return ProjectPageSnapshot{}; }

} // namespace

// The store figures come from a setting, not from one of the parts, so its change name is added to
// the tables by hand.
QStringList projectPageReads(qint64 projectId) { return pageTables() << projects::kStoreStats(projectId).change(); }

QCoro::Task<ProjectPageSnapshot> loadProjectPage(qint64 projectId)
{
    ProjectPageSnapshot s;
    s.projectId = projectId;
    const qint64 id = projectId;
    // The mask has every bit set, so no part is left out.
    co_await readPartsInto(pageParts(), ~quint64(0), s, id);
    co_return s;
}

PartedLoader<ProjectPageSnapshot> projectPageLoader(std::function<std::optional<qint64>()> project)
{
    auto parts = std::make_shared<PageParts>(pageParts());
    return {{parts->tables(), false,
             [parts, project = std::move(project)](LiveReload::Ticket t) {
                 // Asked at each load, not when the loader is made, so one loader follows the page
                 // from project to project.
                 const std::optional<qint64> id = project();
                 return id ? loadPageChanged(parts, *id, std::move(t)) : noPage();
             }},
            parts->declared()};
}

// Counts in one pass over the to-dos, then looks each build up, so the result has one entry per
// build at the same index. For builds 7 and 9 and to-dos linked to 7, 7 and none it gives 2, 0; a
// build without an id gets 0.
QList<int> openTaskCounts(const QList<AppBuild> &builds, const QList<Todo> &openTodos)
{
    QHash<qint64, int> counts;
    for (const Todo &t : openTodos)
        if (t.buildId)
            ++counts[*t.buildId];
    QList<int> out;
    for (const AppBuild &b : builds)
        out << (b.id ? counts.value(*b.id) : 0);
    return out;
}

QList<RatingChipData> ratingChips(const StoreStatsData &s)
{
    QList<RatingChipData> out;
    if (s.pr)
        out << RatingChipData{QStringLiteral("Play"), true, *s.pr, s.pc};
    if (s.ir)
        out << RatingChipData{QStringLiteral("App Store"), false, *s.ir, s.ic};
    return out;
}

QString ratingChipText(const RatingChipData &c)
{
    // QString::number ignores the locale, so the decimal sign is a point in every language; 4.46
    // becomes "4.5".
    QString t = QString::number(c.rating, 'f', 1);
    if (c.count)
        t += QStringLiteral(" \u00B7 ") + QString::number(*c.count);
    return t + QStringLiteral("  ") + c.label;
}

QStringList noteThumbPaths(const Note &n)
{
    QStringList out;
    // The cut to four comes before the file check, so a missing file is not replaced by a later
    // one: six paths with the second missing give three.
    for (const QString &path : n.images.mid(0, 4))
        if (QFileInfo::exists(path))
            out << path;
    return out;
}

QList<AppBuild> buildsInProgress(const QList<AppBuild> &builds)
{
    QList<AppBuild> out;
    for (const AppBuild &b : builds)
        if (!b.released)
            out << b;
    return out;
}

QList<AppBuild> buildsReleased(const QList<AppBuild> &builds)
{
    QList<AppBuild> out;
    for (const AppBuild &b : builds)
        if (b.released)
            out << b;
    return out;
}

// The released flag is tested first because a build put back in development keeps its old
// releasedAt, which must not show as a release day. The month name follows the default locale.
QString buildStateText(const AppBuild &b)
{
    if (!b.released)
        return QStringLiteral("IN DEV");
    if (!b.releasedAt)
        return QStringLiteral("RELEASED");
    return QLocale().toString(b.releasedAt->date(), QStringLiteral("d MMM"));
}

QString taskCountText(int n)
{
    return QString::number(n) + (n == 1 ? QStringLiteral(" task") : QStringLiteral(" tasks"));
}

// A to-do without a build has an empty optional, which equals no id, so it is left out without a
// separate check.
QList<Todo> tasksOf(const QList<Todo> &todos, qint64 buildId)
{
    QList<Todo> out;
    for (const Todo &t : todos)
        if (t.buildId == buildId)
            out << t;
    return out;
}

ChangelogPreview changelogPreview(const AppBuild &b)
{
    const QStringList entries = b.entries();
    ChangelogPreview p;
    p.lines = entries.mid(0, 2);
    if (entries.size() > 2)
        p.more = QStringLiteral("+%1 more").arg(entries.size() - 2);
    return p;
}

QString openTasksPrompt(int n) { return groupedCount(n) + QStringLiteral(" open task(s) on this build"); }

// Starts from the existing build, so what the form does not carry, such as the id, survives the
// edit. Only a new build takes `projectId`. On refusal nothing is returned and `error`, which may
// be null, gets the message.
std::optional<BuildSave> prepareBuildSave(const std::optional<AppBuild> &existing, qint64 projectId,
                                          const BuildForm &form, const QList<Todo> &openTodos,
                                          const QList<Todo> &doneTodos, QString *error)
{
    qint64 number = 0;
    const QString numberText = form.buildNumber.trimmed();
    // A blank number is accepted and stored as 0. Text such as "12a" or "1.5", or a value too
    // large for 64 bits, is refused.
    if (!numberText.isEmpty()) {
        bool ok = false;
        number = numberText.toLongLong(&ok);
        if (!ok) {
            if (error)
                *error = kBuildNumberError;
            return std::nullopt;
        }
    }
    BuildSave out;
    AppBuild b = existing.value_or(AppBuild{});
    if (!existing)
        b.projectId = projectId;
    b.version = form.version.trimmed();
    b.buildNumber = number;
    b.platform = form.platform.trimmed();
    b.changelog = changelogText(form.entries);
    // True only on the step into released, which includes a new build saved as released at once.
    // Saving an already released build again therefore keeps its release time and does not refill
    // its changelog.
    out.newlyReleased = form.released && !(existing && existing->released);
    if (out.newlyReleased) {
        b.releasedAt = Clock::current();
        // An empty changelog is filled with the titles of the done to-dos linked to this build;
        // text typed in the form is never replaced. A build without an id is skipped, as no to-do
        // can be linked to it yet.
        if (b.changelog.isEmpty() && b.id) {
            QStringList titles;
            for (const Todo &t : tasksOf(doneTodos, *b.id))
                titles << t.title;
            const QString filled = changelogText(titles);
            if (!filled.isEmpty())
                b.changelog = filled;
        }
        if (b.id)
            out.openTasks = tasksOf(openTodos, *b.id);
    }
    b.released = form.released;
    out.build = b;
    return out;
}

// To-dos without an id are passed over, as there is no row to update. The rest go in one call with
// one clock reading, so they share the same completion time.
QCoro::Task<> markTasksDone(QList<Todo> todos)
{
    QList<qint64> ids;
    for (const Todo &t : todos)
        if (t.id)
            ids << *t.id;
    co_await ops::completeTodos(AppDb::instance(), ids, Clock::current());
}

void applyBoardMove(Todo &todo, const QString &key)
{
    // Must return here: going on would clear the completion just made and store "done" as the
    // column.
    if (key == QLatin1String("done")) {
        todo.complete();
        return;
    }
    todo.completedAt.reset();
    todo.boardCol = key;
}

// Only builds the record, linked to the project; nothing is stored here.
std::optional<Todo> quickAddTodo(const QString &text, qint64 projectId)
{
    const QString title = text.trimmed();
    if (title.isEmpty())
        return std::nullopt;
    Todo t;
    t.title = title;
    t.projectId = projectId;
    return t;
}

} // namespace vexo

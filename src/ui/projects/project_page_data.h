// The project page without widgets: the snapshot one load reads (the six lists, in the order the
// page reads them) and the texts and rules its panels draw on.
#pragma once

#include "core/records/notes.h"
#include "core/records/projects.h"
#include "core/records/reminders.h"
#include "core/records/todos.h"
#include "services/store_stats_data.h"
#include "ui/kit/parted_loader.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vexo {

struct ProjectPageSnapshot {
    qint64 projectId = 0;
    QList<Todo> openTodos;     // manual order
    QList<Todo> doneTodos;     // the 30 most recently completed, newest first
    QList<Note> notes;         // pinned first, then newest
    QList<Reminder> reminders; // not done, by time
    QList<AppBuild> builds;    // in progress first, then latest release, then newest
    QList<QVariantMap> files;  // by name
};

// The tables the page reads for `projectId`, its store figures' setting among them.
QStringList projectPageReads(qint64 projectId);

// One load, the reads one after another: open to-dos, done to-dos, notes, reminders, builds, files.
QCoro::Task<ProjectPageSnapshot> loadProjectPage(qint64 projectId);
// The page's loader; `project` answers the project shown (none: nothing is read). After a write
// it reads only the lists whose table the write touched.
PartedLoader<ProjectPageSnapshot> projectPageLoader(std::function<std::optional<qint64>()> project);

// Two reads of one record: the same id and the same stored row.
template <typename T>
bool sameRecord(const T &a, const T &b)
{
    return a.id == b.id && a.toRow() == b.toRow();
}
// Notes field by field: hundreds of them are compared after every write, and writing each out as
// a row (dates as text) costs more than the rest of the page's reload.
inline bool sameRecord(const Note &a, const Note &b)
{
    return a.id == b.id && a.text == b.text && a.projectId == b.projectId && a.pinned == b.pinned &&
           a.folder == b.folder && a.images == b.images && a.updatedAt == b.updatedAt &&
           a.updatedAt.offsetFromUtc() == b.updatedAt.offsetFromUtc();
}
// Reminders and builds the same way: they are compared after every write to the project's
// to-dos, and each carries moments that a row writes out as text.
inline bool sameMoment(const QDateTime &a, const QDateTime &b)
{
    return a == b && a.offsetFromUtc() == b.offsetFromUtc();
}
inline bool sameMoment(const std::optional<QDateTime> &a, const std::optional<QDateTime> &b)
{
    return a.has_value() == b.has_value() && (!a || sameMoment(*a, *b));
}
inline bool sameRecord(const Reminder &a, const Reminder &b)
{
    return a.id == b.id && a.title == b.title && a.projectId == b.projectId && sameMoment(a.remindAt, b.remindAt) &&
           sameMoment(a.notifiedAt, b.notifiedAt) && a.done == b.done && sameMoment(a.createdAt, b.createdAt) &&
           a.repeat == b.repeat && a.interval == b.interval && a.unit == b.unit;
}
inline bool sameRecord(const AppBuild &a, const AppBuild &b)
{
    return a.id == b.id && a.projectId == b.projectId && a.version == b.version && a.buildNumber == b.buildNumber &&
           a.platform == b.platform && a.changelog == b.changelog && a.released == b.released &&
           sameMoment(a.releasedAt, b.releasedAt) && sameMoment(a.createdAt, b.createdAt);
}
// Whether two loads of a list hold the same records, field for field (a panel whose list did
// not change is left as it is).
template <typename T>
bool sameRecords(const QList<T> &a, const QList<T> &b)
{
    if (a.size() != b.size())
        return false;
    // A list a reload did not read again is the very list shown.
    if (a.constData() == b.constData())
        return true;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!sameRecord(a[i], b[i]))
            return false;
    return true;
}
// The open tasks of each build, in the order of `builds`.
QList<int> openTaskCounts(const QList<AppBuild> &builds, const QList<Todo> &openTodos);

// Only the exact text "true" turns the board on.

// ---- header ----

struct RatingChipData {
    QString label; // "Play", "App Store"
    bool play = false;
    double rating = 0;
    std::optional<qint64> count;
};
// Play first, then App Store, each only when its rating is known.
QList<RatingChipData> ratingChips(const StoreStatsData &s);
// "4.5  Play", "4.5 · 1200  Play".
QString ratingChipText(const RatingChipData &c);

// ---- notes ----

// Of the first four image paths, those whose files exist, as stored.
QStringList noteThumbPaths(const Note &n);

// ---- builds ----

QList<AppBuild> buildsInProgress(const QList<AppBuild> &builds);
QList<AppBuild> buildsReleased(const QList<AppBuild> &builds);
// "IN DEV", "RELEASED" (released without a time), else the release day "d MMM".
QString buildStateText(const AppBuild &b);
// "1 task", "0 tasks".
QString taskCountText(int n);
// The to-dos linked to `buildId` among `todos`, in their order.
QList<Todo> tasksOf(const QList<Todo> &todos, qint64 buildId);
// The changelog preview: the first two entries and "+n more" when there are more.
struct ChangelogPreview {
    QStringList lines;
    QString more; // empty when at most two
};
ChangelogPreview changelogPreview(const AppBuild &b);
// "<n> open task(s) on this build".
QString openTasksPrompt(int n);

// What the build dialog hands over on saving.
struct BuildForm {
    QString version;
    QString buildNumber; // as typed
    QString platform;
    QStringList entries;
    bool released = false;
};
struct BuildSave {
    AppBuild build;
    bool newlyReleased = false;
    QList<Todo> openTasks; // to offer to mark done (newly released only)
};
// The build to store for `form`, or the message that refuses it (a build number that is not a
// whole number). `doneTodos` and `openTodos` are the page's lists.
std::optional<BuildSave> prepareBuildSave(const std::optional<AppBuild> &existing, qint64 projectId,
                                          const BuildForm &form, const QList<Todo> &openTodos,
                                          const QList<Todo> &doneTodos, QString *error);
inline const QString kBuildNumberError = QStringLiteral("Build number must be a whole number.");

// Stores `completedAt` = now on every one, all or none (a repeating one does not move on).
QCoro::Task<> markTasksDone(QList<Todo> todos);

// ---- to-dos ----

// The board's move: "done" completes (a repeating to-do moves on and stays open; its column
// stays); any other key reopens it in that column.
void applyBoardMove(Todo &todo, const QString &key);
// The quick-add to-do for `title` (trimmed); none when blank.
std::optional<Todo> quickAddTodo(const QString &text, qint64 projectId);

} // namespace vexo

/*
 * Runs a delete as a coroutine, then offers the rows it removed back through a snack with an Undo
 * button. deleteWithUndo awaits the delete and hands the removed rows to showUndoDelete, whose
 * snack gets two callbacks: one restores the rows, the other removes the files kept on disk for
 * them. Widgets are held through QPointer while the database works, since they can be destroyed in
 * the meantime.
 */
#include "ui/widgets/undo_delete.h"

#include "core/app_db.h"
#include "core/ops/kept_files_ops.h"
#include "services/error_log.h"
#include "ui/widgets/action_snack.h"
#include "ui/widgets/show_snack.h"
#include "ui/widgets/snack_queue.h"

#include <QPointer>

namespace vexo {

namespace {

QString records(qsizetype n) { return n == 1 ? QStringLiteral("1 record") : QStringLiteral("%1 records").arg(n); }

// Takes its arguments by value, because the coroutine can outlive the snack callback that starts
// it. A full restore shows nothing, since restoreNotice is then empty.
QCoro::Task<> restore(QPointer<QWidget> anchor, QString name, RemovedRows removed)
{
    RestoreResult result;
    try {
        result = co_await ops::restoreRemoved(AppDb::instance(), std::move(removed));
    } catch (const std::exception &e) {
        ErrorLog::instance().write(QStringLiteral("undo"), QString::fromUtf8(e.what()));
        if (anchor)
            showSnack(anchor, QStringLiteral("Could not bring \"%1\" back: the data could not be written.").arg(name),
                      5000);
        co_return;
    }
    const QString notice = restoreNotice(name, result);
    if (anchor && !notice.isEmpty())
        showSnack(anchor, notice, 6000);
}

} // namespace

// With keptNewer 1 and notBack 2 both parts are joined: "1 record changed on another device
// meanwhile kept as changed there; 2 records could not be brought back".
QString restoreNotice(const QString &name, const RestoreResult &result)
{
    QStringList parts;
    if (result.keptNewer > 0)
        parts << QStringLiteral("%1 changed on another device meanwhile kept as changed there")
                     .arg(records(result.keptNewer));
    if (result.notBack > 0)
        parts << QStringLiteral("%1 could not be brought back").arg(records(result.notBack));
    if (parts.isEmpty())
        return {};
    return QStringLiteral("\"%1\" is back; %2.").arg(name, parts.join(QStringLiteral("; ")));
}

// The shared pointer keeps the destination alive until the delete finishes. If the delete throws,
// `*into` stays as it was and the exception reaches the awaiter.
QCoro::Task<> keepRemoved(QCoro::Task<RemovedRows> deleting, std::shared_ptr<RemovedRows> into)
{
    *into = co_await std::move(deleting);
}

QCoro::Task<> deleteWithUndo(QWidget *anchor, QString failure, QCoro::Task<RemovedRows> deleting, QString nameColumn,
                             QString name)
{
    QPointer<QWidget> guard(anchor ? anchor->window() : nullptr); // the view may be rebuilt by the reload
    RemovedRows removed;
    try {
        removed = co_await std::move(deleting);
    } catch (const std::exception &e) {
        if (guard)
            showSnack(guard, QStringLiteral("%1: %2").arg(failure, QString::fromUtf8(e.what())));
        co_return;
    }
    // The name has to be read here, before the rows are moved into showUndoDelete.
    if (name.isEmpty())
        name = removed.firstText(nameColumn);
    showUndoDelete(guard, name, std::move(removed));
}

void showUndo(QWidget *anchor, const QString &name, std::function<void()> undo)
{
    showActionSnack(anchor, QStringLiteral("Deleted \"") + name + QLatin1Char('"'), QStringLiteral("Undo"),
                    std::move(undo), kUndoLifeMs);
}

void showUndoDelete(QWidget *anchor, const QString &name, RemovedRows removed)
{
    QPointer<QWidget> guard(anchor);
    // Only the file list is copied for `gone`, so that callback does not carry the removed rows as
    // well.
    const QStringList files = removed.files;
    auto gone = [files] {
        if (!files.isEmpty())
            runLogged(ops::removeKeptFiles(AppDb::instance(), files));
    };
    // A false result is split by whether the anchor has a queue. Without one nobody can undo, so
    // the kept files go at once; with one, they are left alone here.
    if (!showActionSnack(
            anchor, QStringLiteral("Deleted \"") + name + QLatin1Char('"'), QStringLiteral("Undo"),
            [guard, name, removed] { runLogged(restore(guard, name, removed)); }, kUndoLifeMs, gone))
        if (!SnackQueue::of(anchor))
            gone(); // no window to offer the Undo in
}

} // namespace vexo

#include "ui/widgets/undo_delete.h"

#include "core/app_db.h"
#include "services/error_log.h"
#include "ui/widgets/action_snack.h"
#include "ui/widgets/show_snack.h"

#include <QPointer>

namespace vexo {

namespace {
QCoro::Task<> restore(QPointer<QWidget> anchor, QString name, RemovedRows removed)
{
    try {
        co_await ops::restoreRemoved(AppDb::instance(), std::move(removed));
    } catch (const std::exception &e) {
        if (anchor)
            showSnack(anchor, QStringLiteral("Could not bring \"%1\" back: %2").arg(name, QString::fromUtf8(e.what())),
                      4000);
    }
}
} // namespace

QCoro::Task<> keepRemoved(QCoro::Task<RemovedRows> deleting, std::shared_ptr<RemovedRows> into)
{
    *into = co_await std::move(deleting);
}

void showUndoDelete(QWidget *anchor, const QString &name, RemovedRows removed)
{
    QPointer<QWidget> guard(anchor);
    showActionSnack(
        anchor, QStringLiteral("Deleted \"") + name + QLatin1Char('"'), QStringLiteral("Undo"),
        [guard, name, removed] { runLogged(restore(guard, name, removed)); }, 5000);
}

} // namespace vexo

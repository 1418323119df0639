/*
 * Awaits a write and, if it throws while the anchor still exists, first rolls the view back and
 * then reports the failure in a snack.
 */
#include "ui/widgets/write_or_say.h"

#include "ui/widgets/show_snack.h"

#include <QPointer>
#include <QWidget>
#include <exception>

namespace vexo {

QCoro::Task<> writeOrSay(QWidget *anchor, QCoro::Task<> write, QString failure, std::function<void()> restore)
{
    // Becomes null if the widget is destroyed during the await.
    QPointer<QWidget> guard(anchor);
    QString error;
    try {
        co_await std::move(write);
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    if (error.isEmpty() || !guard)
        co_return;
    if (restore)
        restore();
    showSnack(guard, failure + QStringLiteral(": ") + error, 6000);
}

} // namespace vexo

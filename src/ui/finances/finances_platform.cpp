/*
 * Supplies the real file dialogs and document opener, and the two invoice actions built on them.
 * Both actions go through the one shared object that finPlatform returns, so replacing a function
 * in it changes every later call.
 */
#include "ui/finances/finances_platform.h"

#include "core/app_db.h"
#include "core/clock.h"
#include "ui/finances/invoice_files.h"
#include "ui/kit/picker_owner.h"
#include "ui/office/office_opener.h"
#include "ui/widgets/show_snack.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

namespace vexo {

FinPlatform &finPlatform()
{
    // Built on the first call and returned by reference, which is what lets a caller swap single
    // functions.
    static FinPlatform p{
        [](QWidget *w) {
            return pickFor(w, [&](QWidget *owner) {
                return QFileDialog::getOpenFileName(owner, QString(), QString(),
                                                    QStringLiteral("Invoices (*.pdf *.png *.jpg *.jpeg *.webp)"));
            });
        },
        [](QWidget *w, const QString &title, const QString &suggested) {
            return pickFor(w, [&](QWidget *owner) {
                return QFileDialog::getSaveFileName(owner, title, suggested, QStringLiteral("CSV (*.csv)"));
            });
        },
        [](QWidget *w, QString path) { return openOfficeFile(w, std::move(path)); },
    };
    return p;
}

std::optional<QString> pickFinInvoice(QWidget *context, const QString &title)
{
    // An unset function counts as a cancelled dialog.
    const QString picked = finPlatform().pickInvoice ? finPlatform().pickInvoice(context) : QString();
    if (picked.isEmpty())
        return std::nullopt;
    try {
        return copyInvoice(picked, title, Clock::current(), AppDb::subDir(QStringLiteral("invoices")));
    } catch (const std::exception &) {
        return std::nullopt; // no invoices folder: nothing attached
    }
}

QCoro::Task<> openFinInvoice(QWidget *context, QString path)
{
    QPointer<QWidget> ctx(context);
    const QString found = AppDb::resolveAsset(path);
    // The file is checked as well as the path, so the opener is not started on a file that is
    // gone.
    if (found.isEmpty() || !QFileInfo::exists(found)) {
        if (ctx)
            showSnack(ctx, kInvoiceMissing, 4000);
        co_return;
    }
    if (finPlatform().open)
        co_await finPlatform().open(ctx, found);
}

} // namespace vexo

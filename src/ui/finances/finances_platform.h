// What the finances section asks of the platform (file picker, save dialog, document opener),
// behind replaceable functions so that tests swap in recording fakes; and the invoice actions
// built on them.
#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace vexo {

struct FinPlatform {
    // One file of the invoice kinds; empty text: cancelled.
    std::function<QString(QWidget *)> pickInvoice;
    // A path to save to, offered `suggested`; empty text: cancelled.
    std::function<QString(QWidget *, const QString &title, const QString &suggested)> savePath;
    std::function<QCoro::Task<>(QWidget *, QString)> open;
};
FinPlatform &finPlatform();

// Picks an invoice and copies it into the invoices folder; the copy's path, or none when
// cancelled or the copy failed.
std::optional<QString> pickFinInvoice(QWidget *context, const QString &title);
// Opens a stored invoice, found again by its file name when it moved; a message when missing.
QCoro::Task<> openFinInvoice(QWidget *context, QString path);

inline const QString kInvoiceMissing =
    QStringLiteral("Invoice file not found on this device yet \u2014 run a sync to fetch it.");

} // namespace vexo

// Invoice copies in the data folder's "invoices" folder.
#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace vexo {

// The title kept to letters A–Z/a–z, digits, blanks, "_", "." and "-", trimmed, blanks as "_";
// "invoice" when nothing is left. Never "." or "..", so it stays one file-name component.
QString invoiceBaseName(const QString &title);

// Copies `source` into `folder` as <base>_<yyyyMMdd-HHmmss><.ext lower-cased>; a name already
// taken gets "_2", "_3"… before the extension, so nothing is overwritten. Answers the full path
// of the copy, or none when the copy failed or would land outside the folder.
std::optional<QString> copyInvoice(const QString &source, const QString &title, const QDateTime &now,
                                   const QString &folder);

} // namespace vexo

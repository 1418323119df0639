// Writes of settings that belong together (a passcode's salt and hash, a section's rule, a
// connection's address and model): one transaction, so that a failure leaves none of them
// changed instead of a salt beside the old hash.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>
#include <utility>

namespace vexo {

class AppDb;

namespace ops {

// Stores every row (`settings::row(handle, value)`), all or none, and names each handle's change
// in one change notice: a data change unless every key is device-local.
QCoro::Task<> saveSettings(AppDb &db, QList<std::pair<QString, QString>> values);

} // namespace ops
} // namespace vexo

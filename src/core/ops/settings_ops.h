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
class Sql;

namespace ops {

// Stores every (key, value) pair, all or none, and names each "settings/<key>" in one change
// notice: a data change unless every key is device-local.
QCoro::Task<> saveSettings(AppDb &db, QList<std::pair<QString, QString>> values);

namespace detail {
// One setting's row, inside a job that writes more; the op names "settings/<key>" (settingName).
void writeSetting(Sql &sql, const QString &key, const QString &value);
QString settingName(const QString &key);
} // namespace detail

} // namespace ops
} // namespace vexo

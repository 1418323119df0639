// Writes of settings that belong together (a passcode's salt and hash, a section's rule, a
// connection's address and model): one transaction, so that a failure leaves none of them
// changed instead of a salt beside the old hash.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <qcoro/qcorotask.h>
#include <utility>

namespace vexo {

class AppDb;

namespace ops {

// Stores every row (`settings::row(handle, value)`), all or none, and names each handle's change
// in one change notice: a data change unless every key is device-local.
QCoro::Task<> saveSettings(AppDb &db, QList<std::pair<QString, QString>> values);

// A setting's text as a writer saves it over what it read before (`base`: a missing row reads "").
struct SettingEdit {
    QString key;
    QString base;
    QString value;
};
// What a key whose stored text is no longer its edit's base stores instead of the edit's value:
// `stored` is the text another write (a merge of the other device's text) left meanwhile. Runs on
// the store's worker, so it touches nothing but its arguments.
using MergeSetting = std::function<QString(const QString &key, const QString &stored, const SettingEdit &edit)>;
// Stores the edits as saveSettings does, in one job, so that no write slips in between the
// look at the stored text and the write; a key whose text moved on since its base stores what
// `merge` gives. Answers the texts stored, in order.
QCoro::Task<QStringList> saveSettingEdits(AppDb &db, QList<SettingEdit> edits, MergeSetting merge);

} // namespace ops
} // namespace vexo

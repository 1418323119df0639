// A dialog with hints and a multi-line field, for the blocks' lists of lines (quotes, clocks).
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace vexo::dashblocks {

// Shows the dialog over `anchor`; "Save" hands the trimmed text to `write`, and the dialog
// closes only once it stored it (a failure shows "<failure>: <why>" and keeps the text). A close
// with changes asks "Save changes?" as every editor does.
QCoro::Task<> editLines(QWidget *anchor, QString title, QStringList hints, QString prefill, int visibleLines,
                        QString failure, std::function<QCoro::Task<>(QString)> write);

} // namespace vexo::dashblocks

// A write a view makes on its own (a tick, a move), outside an editor, that is never silent.
#pragma once

#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace vexo {

// Awaits `write`; when it fails, `restore` puts back what the view showed before it and the
// window says "<failure>: <the store's message>". Nothing is thrown on; nothing after `anchor`
// went away is touched.
QCoro::Task<> writeOrSay(QWidget *anchor, QCoro::Task<> write, QString failure, std::function<void()> restore = {});

} // namespace vexo

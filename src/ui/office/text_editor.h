// The plain-text editor: one field over the whole shell holding the file's text. The file must be
// UTF-8; anything else does not open, so that saving cannot garble it.
#pragma once

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

namespace vexo {

// The text of strict UTF-8 bytes; throws OfficeError for anything else.
QString decodeStrictUtf8(const QByteArray &bytes);

// Reads the file off the interface thread, then shows the editor; completes when it closes.
QCoro::Task<> openPlainText(QWidget *context, QString path);

} // namespace vexo

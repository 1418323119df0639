// The one entry point that shows a stored document. This far it shows pictures in a viewer of
// its own and hands every other kind of file to the operating system; the document viewers and
// editors plug in here by extension.
#pragma once

#include <QString>
#include <QUrl>
#include <functional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace vexo {

// Completes when the viewer closes (at once when the file went to the system); never throws:
// every failure ends in a message over `context`, shown only while it is still shown.
QCoro::Task<> openOfficeFile(QWidget *context, QString path);

// What hands a file to the operating system; tests replace it. False: nothing could open it.
std::function<bool(const QUrl &)> &officeExternalOpener();

// The display name: the text after the last "/" or "\".
QString officeFileName(const QString &path);

} // namespace vexo

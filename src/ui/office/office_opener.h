// The one entry point that shows a stored document: the file's extension picks a viewer or editor,
// and every other kind of file goes to the system's own handler. Completes when the viewer closes
// (at once when the file went to the system) and never throws: a failure ends in a message over the
// calling view, shown only while that view is still shown.
#pragma once

#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace vexo {

enum class OfficeKind { Docx, Sheet, Slides, Pdf, PlainText, Picture, External };

// The text after the last "." of the whole path, lower-cased (the whole path without one).
QString officeExtension(const QString &path);
OfficeKind officeKindFor(const QString &path);
// The display name: the text after the last "/" or "\", without the time stamp of a copy kept in
// the data folder.
QString officeFileName(const QString &path);

QCoro::Task<> openOfficeFile(QWidget *context, QString path);
// Hands the file to the system; says "No app on this device can open that file type." when the
// system refuses it.
QCoro::Task<> openExternally(QWidget *context, QString path);

// What hands a file to the system; tests replace it. False: nothing could open it.
std::function<bool(const QUrl &)> &officeExternalOpener();

// Whether the view that asked is still there to show a dialog or a message.
bool officeViewShown(const QPointer<QWidget> &view);
// The message of a failed opening: "Could not open file: " and the reason; the office engine's own
// errors read "Exception: " before their text.
QString couldNotOpenText(const std::exception &e);

} // namespace vexo

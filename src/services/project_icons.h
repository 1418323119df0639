// Project icons: a picture the user picks is copied into the data folder's icons folder, so
// the project keeps its icon when the original moves.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

namespace vexo {

// The copy's name: the source's base name with every character but A-Z, a-z, 0-9, "_" and "-"
// made "_", then "_", the milliseconds modulo 100000 and the source's last extension. `counter`
// 2, 3, … goes before the extension when the plain name is taken.
QString projectIconName(const QString &sourceFileName, qint64 epochMs, int counter = 1);

// Copies the picture into icons/ and returns the copy's full path; "" when there is no file at
// `sourcePath` or the copy fails. An existing icon is never replaced.
QCoro::Task<QString> importProjectIcon(QString sourcePath);

} // namespace vexo

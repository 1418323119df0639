// Writes of the films and series shelf that must not count as changes.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

namespace vexo {

class AppDb;

// Sets one title's poster path by id, straight on the connection: no change counter advances,
// so a batch of posters neither reloads the views nor starts sync once per picture.
QCoro::Task<> setMediaImagePath(AppDb &db, qint64 id, QString path);

} // namespace vexo

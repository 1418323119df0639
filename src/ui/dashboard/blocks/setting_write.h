// A setting a block saves without waiting.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

namespace vexo::dashblocks {

// Saves a setting; the write reloads the dashboard's part that shows it.
QCoro::Task<> setSettingTask(QString key, QString value);

} // namespace vexo::dashblocks

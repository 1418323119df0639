/*
 * Writes one setting as a coroutine that holds its own key and value.
 */
#include "ui/dashboard/blocks/setting_write.h"

#include "core/app_db.h"

namespace vexo::dashblocks {

QCoro::Task<> setSettingTask(QString key, QString value) { co_await AppDb::instance().setSetting(key, value); }

} // namespace vexo::dashblocks

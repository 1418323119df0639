#include "services/sync_keys.h"

#include "core/settings/registry.h"

namespace vexo::sync_keys {

bool isSecretKey(const QString &key) { return settings::isSecret(key); }

bool keptByEveryImport(const QString &key)
{
    if (key == QLatin1String(kDataRev))
        return false;
    return settings::isDeviceLocal(key);
}

bool keptByMerge(const QString &key) { return key == QLatin1String(kDataRev) || keptByEveryImport(key); }

} // namespace vexo::sync_keys

#include "services/sync_keys.h"

#include "core/settings/registry.h"

namespace vexo::sync_keys {

bool isSecretKey(const QString &key) { return settings::isSecret(key); }

bool keptByEveryImport(const QString &key)
{
    if (key == kDataRev.name())
        return false;
    return settings::isDeviceLocal(key);
}

bool keptByMerge(const QString &key) { return key == kDataRev.name() || keptByEveryImport(key); }

} // namespace vexo::sync_keys

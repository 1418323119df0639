#include "core/app_db.h"

// Apart from the store's file, so that the asset path checks link without the store.
namespace vexo {

const QStringList &AppDb::assetFolders()
{
    static const QStringList names = {
        QStringLiteral("art"),       QStringLiteral("icons"),   QStringLiteral("notes"),
        QStringLiteral("inventory"), QStringLiteral("tickets"), QStringLiteral("recipes"),
        QStringLiteral("exercises"), QStringLiteral("files"),   QStringLiteral("invoices"),
        QStringLiteral("meetings"),
    };
    return names;
}

} // namespace vexo

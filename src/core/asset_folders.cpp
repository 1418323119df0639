#include "core/app_db.h"

// Apart from the store's file, so that the asset path checks link without the store.
namespace vexo {

const QStringList &AppDb::assetFolders()
{
    static const QStringList names = {
        QStringLiteral("art"),       QStringLiteral("icons"),
        QStringLiteral("notes"),     // lint: not a table (folder)
        QStringLiteral("inventory"), // lint: not a table (folder)
        QStringLiteral("tickets"),
        QStringLiteral("recipes"),   // lint: not a table (folder)
        QStringLiteral("exercises"), // lint: not a table (folder)
        QStringLiteral("files"),     QStringLiteral("invoices"),
        QStringLiteral("meetings"), // lint: not a table (folder)
    };
    return names;
}

} // namespace vexo

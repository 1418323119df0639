#include "core/modules.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QLibrary>
#include <QMutex>

namespace vexo::modules {

namespace {

QMutex g_mutex;
QString g_folder;

} // namespace

QString folder()
{
    QMutexLocker lock(&g_mutex);
    return g_folder.isEmpty() ? QCoreApplication::applicationDirPath() : g_folder;
}

void setFolder(const QString &dir)
{
    QMutexLocker lock(&g_mutex);
    g_folder = dir;
}

Entry resolve(const QString &name, const char *symbol)
{
    const QString path = QDir(folder()).filePath(QStringLiteral("vexo_") + name);
    QMutexLocker lock(&g_mutex);
    // Loaded once per path and never unloaded: objects made by a module may outlive any caller.
    static QHash<QString, QLibrary *> loaded;
    static QHash<QString, QString> failed;
    if (auto it = failed.constFind(path); it != failed.cend())
        return {nullptr, *it};
    QLibrary *lib = loaded.value(path);
    if (!lib) {
        lib = new QLibrary(path);
        // Everything bound now: a module built against other libraries fails here, not mid-call.
        lib->setLoadHints(QLibrary::ResolveAllSymbolsHint);
        if (!lib->load()) {
            const QString why = QStringLiteral("The %1 module could not be loaded (%2).").arg(name, lib->errorString());
            delete lib;
            failed.insert(path, why);
            return {nullptr, why};
        }
        loaded.insert(path, lib);
    }
    if (QFunctionPointer fn = lib->resolve(symbol))
        return {fn, {}};
    return {nullptr, QStringLiteral("The %1 module has no %2.").arg(name, QString::fromLatin1(symbol))};
}

} // namespace vexo::modules

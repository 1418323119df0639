#include "ui/dashboard/web_view_loader.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QLibrary>

namespace vexo::webview {

QString defaultPath() { return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("vexo_webview")); }

Module load(const QString &path)
{
    // A loaded library stays loaded (the engine cannot be shut down and started again), so the
    // answer for a path never changes.
    static QHash<QString, Module> known;
    if (auto it = known.constFind(path); it != known.cend())
        return *it;
    Module m;
    QLibrary lib(path);
    // Everything bound now: a module built against another engine fails here, not mid-call.
    lib.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!lib.load()) {
        m.error = QStringLiteral("The web view module could not be loaded (%1).").arg(lib.errorString());
    } else if (!(m.create = reinterpret_cast<VexoWebViewCreate>(lib.resolve(kVexoWebViewCreate)))) {
        m.error = QStringLiteral("The web view module has no %1.").arg(QString::fromLatin1(kVexoWebViewCreate));
        lib.unload();
    }
    known.insert(path, m);
    return m;
}

} // namespace vexo::webview

// The web engine lives in this library alone so that the app starts without it: linked into the
// app, with the shared GL context it wants set up before the window, it cost the cold start about
// 70 ms and 80 MB under Xvfb. The music block loads it when it is first seen.

#include <QCoreApplication>
#include <QUrl>
#include <QWebEngineView>
#include <unistd.h>

// The engine's own set-up for a start after the application object exists: it creates the
// global shared GL context (and sets AA_ShareOpenGLContexts) when nobody did before
// QApplication. Loaded as a plugin, the engine only warns about the missing context and then
// crashes on it when the first page starts, so this runs before the first view.
namespace QtWebEngineCore {
void initialize();
}

namespace {

// Run as root with its sandbox on, the engine's helper refuses to start and takes the whole
// process down with it; the block shows its unavailable face instead.
bool sandboxRefusesRoot()
{
    if (::geteuid() != 0 || qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        return false;
    const QString noSandbox = QStringLiteral("--no-sandbox");
    return !qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").split(QLatin1Char(' ')).contains(noSandbox) &&
           !QCoreApplication::arguments().contains(noSandbox);
}

} // namespace

extern "C" Q_DECL_EXPORT QWidget *vexo_webview_create(QWidget *parent, const char *url)
{
    if (sandboxRefusesRoot()) {
        qWarning("web view: the web engine does not run as root with its sandbox on "
                 "(QTWEBENGINE_DISABLE_SANDBOX=1 turns it off)");
        return nullptr;
    }
    try {
        QtWebEngineCore::initialize();
        auto *view = new QWebEngineView(parent);
        view->setUrl(QUrl(QString::fromUtf8(url)));
        return view;
    } catch (...) {
        return nullptr;
    }
}

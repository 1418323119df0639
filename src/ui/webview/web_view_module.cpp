// The web engine lives in this library alone so that the app starts without it (it costs about
// a tenth of a second and 85 MB before the first frame, plus a shared GL context the app
// itself never uses); the music block loads it when it is first seen.
#include "ui/webview/web_view_api.h"

#include <QUrl>
#include <QWebEngineView>

// The engine's own set-up for a start after the application object exists: it creates the
// global shared GL context (and sets AA_ShareOpenGLContexts) when nobody did before
// QApplication. Loaded as a plugin, the engine only warns about the missing context and then
// crashes on it when the first page starts, so this runs before the first view.
namespace QtWebEngineCore {
void initialize();
}

extern "C" Q_DECL_EXPORT QWidget *vexo_webview_create(QWidget *parent, const char *url)
{
    try {
        QtWebEngineCore::initialize();
        auto *view = new QWebEngineView(parent);
        view->setUrl(QUrl(QString::fromUtf8(url)));
        return view;
    } catch (...) {
        return nullptr;
    }
}

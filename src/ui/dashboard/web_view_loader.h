// Finds the web view module (libvexo_webview beside the executable) and its entry point. The app
// links no web engine itself: the module is loaded only when a web view is first wanted, and a
// missing or unusable module is an ordinary "unavailable" answer, never a failed start.
#pragma once

#include "ui/webview/web_view_api.h"

#include <QString>

namespace vexo::webview {

struct Module {
    VexoWebViewCreate create = nullptr;
    QString error; // why there is no `create`
};

// The module's path without prefix and suffix, in the executable's folder.
QString defaultPath();

// Loads the module at `path` (as QLibrary takes it) once per path and resolves its entry point.
Module load(const QString &path);

} // namespace vexo::webview

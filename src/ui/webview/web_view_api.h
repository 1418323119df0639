// The one entry point of the web view module (libvexo_webview), shared by the module and the
// app that loads it at run time. Kept to plain C types so that a stale or foreign file fails at
// symbol lookup instead of at a call.
#pragma once

class QWidget;

// Creates a web view child of `parent` showing `url` (UTF-8); null when no engine can start.
// The view's page is changed later through its "url" property.
using VexoWebViewCreate = QWidget *(*)(QWidget *parent, const char *url);

inline constexpr const char kVexoWebViewCreate[] = "vexo_webview_create";

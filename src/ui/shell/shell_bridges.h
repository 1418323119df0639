// What the shell needs from subsystems that live elsewhere, in one place: the alerts' colours
// and the views the shell opens over itself (search, quick capture, the assistant).
#pragma once

#include "core/records/sections.h"
#include "core/records/tone.h"
#include "ui/kit/theme.h"

#include <functional>
#include <qcoro/qcorotask.h>

#include <QObject>

class QWidget;

namespace vexo {

// An alert's tone as a palette entry, so that its card follows palette switches.
VColor alertColor(Tone tone);

// ---- views owned by other parts of the app ----
// Each hook is called with the shell widget. A default-built ShellHooks holds the real views;
// tests put counters in their place.
struct ShellHooks {
    static void openSearchPalette(QWidget *shell, std::function<void(PortalSection)> onSection);
    static void openQuickCapture(QWidget *shell);
    static void openAssistantOverlay(QWidget *shell);

    std::function<void(QWidget *shell, std::function<void(PortalSection)> onSection)> searchPalette =
        &openSearchPalette;
    std::function<void(QWidget *shell)> quickCapture = &openQuickCapture;
    std::function<void(QWidget *shell)> assistantOverlay = &openAssistantOverlay;
    static ShellHooks &instance();
};

// Whether the database holds at least one project (the welcome is skipped then).
QCoro::Task<bool> hasAnyProject();

} // namespace vexo

/*
 * Connects the shell to the views it opens over itself and maps alert tones to palette entries.
 * The static openers start each view's task through runLogged and return without waiting for it to
 * close; ShellHooks uses them as its defaults.
 */
#include "ui/shell/shell_bridges.h"

#include "core/app_db.h"
#include "core/ops/shell_ops.h"
#include "services/error_log.h"
#include "ui/assistant/assistant_overlay.h"
#include "ui/editors/quick_capture.h"
#include "ui/shell/search_palette.h"

namespace vexo {

VColor alertColor(Tone tone)
{
    switch (tone) {
    case Tone::ok:
        return VColor::ok;
    case Tone::err:
        return VColor::err;
    case Tone::warn:
        return VColor::warn;
    case Tone::purpleHi:
        return VColor::purpleHi;
    case Tone::faint:
    case Tone::fixed:
        return VColor::faint;
    }
    // Reached only if the tone holds a value outside the cases above.
    return VColor::warn;
}

void ShellHooks::openSearchPalette(QWidget *shell, std::function<void(PortalSection)> onSection)
{
    runLogged(showSearchPalette(shell, std::move(onSection)));
}

void ShellHooks::openQuickCapture(QWidget *shell) { runLogged(showQuickCapture(shell)); }

void ShellHooks::openAssistantOverlay(QWidget *shell) { runLogged(showAssistantOverlay(shell)); }

// One shared set, created on first use; replacing a hook affects every later user.
ShellHooks &ShellHooks::instance()
{
    static ShellHooks h;
    return h;
}

QCoro::Task<bool> hasAnyProject() { co_return co_await ops::hasAnyProject(AppDb::instance()); }

} // namespace vexo

// What the shell needs from subsystems that live elsewhere, in one place. Each piece that is
// not in the tree yet has a stand-in with the same members, so switching to the real service
// is the `using` line (plus its include) and nothing in the shell changes.
#pragma once

#include "core/observable.h"
#include "core/records/sections.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace vexo {

// ---- focus timer ----
// Stand-in for FocusService: no session ever runs, so nothing is blocked. Tests may block
// sections through blockedForTests.
class IdleFocus : public QObject {
    Q_OBJECT
public:
    static IdleFocus &instance();
    std::shared_ptr<void> profile;
    std::optional<int> justCompleted;
    QList<PortalSection> blockedForTests;
    bool active() const { return !blockedForTests.isEmpty(); }
    bool running() const { return active(); }
    QString remainingLabel() const { return QStringLiteral("25:00"); }
    bool sectionAllowed(PortalSection s) const { return !blockedForTests.contains(s); }

Q_SIGNALS:
    void changed();
};
using ShellFocus = IdleFocus; // → FocusService (services/focus_service.h)

// ---- alerts ----
struct ShellAlert {
    QString title;
    QString subtitle;
    PortalSection section = PortalSection::dashboard;
    QString icon; // glyph name
    QColor color;
};

// Stand-in for AlertsService: nothing needs attention. Tests may place alerts in fixedForTests.
class IdleAlerts : public QObject {
    Q_OBJECT
public:
    static IdleAlerts &instance();
    QCoro::Task<QList<ShellAlert>> compute();
    ObservableInt openCenter; // 1 asks the shell to bring the window forward and open the centre
    QList<ShellAlert> fixedForTests;
};
using ShellAlerts = IdleAlerts; // → AlertsService

// ---- views owned by other parts of the shell ----
// Each hook is called with the shell widget; the defaults are filled in where those views live.
struct ShellHooks {
    std::function<void(QWidget *shell, std::function<void(PortalSection)> onSection)> searchPalette;
    std::function<void(QWidget *shell)> quickCapture;
    std::function<void(QWidget *shell)> assistantOverlay;
    static ShellHooks &instance();
};

// Whether the database holds at least one project (the welcome is skipped then).
QCoro::Task<bool> hasAnyProject();

} // namespace vexo

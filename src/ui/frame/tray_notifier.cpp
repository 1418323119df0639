/*
 * Sends desktop messages through the tray icon's balloon and builds the notifier chain that has
 * D-Bus in front of it; both coroutines finish without suspending and report failure by throwing
 * NotifyError.
 */
#include "ui/frame/tray_notifier.h"

#include "services/desktop_notifier.h"

namespace vexo {

TrayNotifier::TrayNotifier(QSystemTrayIcon *tray, QObject *parent) : Notifier(parent), m_tray(tray)
{
    if (m_tray)
        connect(m_tray, &QSystemTrayIcon::messageClicked, this, &Notifier::clicked);
}

QCoro::Task<> TrayNotifier::setup(QString)
{
    // m_tray is a QPointer, so this also catches an icon that was deleted after construction.
    if (!m_tray)
        throw NotifyError(QStringLiteral("no tray icon"));
    co_return;
}

QCoro::Task<> TrayNotifier::show(QString title, QString body)
{
    // A balloon needs a tray that is on screen and can show messages; otherwise it would vanish.
    if (!m_tray || !m_tray->isVisible() || !QSystemTrayIcon::isSystemTrayAvailable() ||
        !QSystemTrayIcon::supportsMessages())
        throw NotifyError(QStringLiteral("the tray cannot show messages"));
    m_tray->showMessage(title, body, m_tray->icon(), 10000);
    co_return;
}

std::shared_ptr<Notifier> makeDesktopNotifier(QSystemTrayIcon *tray)
{
    // The order is the preference: D-Bus stands first, and without a tray it is the sole entry.
    std::vector<std::shared_ptr<Notifier>> chain{std::make_shared<DbusNotifier>()};
    if (tray)
        chain.push_back(std::make_shared<TrayNotifier>(tray));
    return std::make_shared<FallbackNotifier>(std::move(chain));
}

} // namespace vexo

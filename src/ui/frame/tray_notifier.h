// The tray icon's balloon as a notifier: the fallback when no notification service answers on
// the session bus.
#pragma once

#include "services/notifier.h"

#include <QPointer>
#include <QSystemTrayIcon>

namespace vexo {

class TrayNotifier : public Notifier {
    Q_OBJECT
public:
    explicit TrayNotifier(QSystemTrayIcon *tray, QObject *parent = nullptr);
    QCoro::Task<> setup(QString appName) override;
    QCoro::Task<> show(QString title, QString body) override;

private:
    QPointer<QSystemTrayIcon> m_tray;
};

// The desktop's notification service first, then the tray's balloon.
std::shared_ptr<Notifier> makeDesktopNotifier(QSystemTrayIcon *tray);

} // namespace vexo

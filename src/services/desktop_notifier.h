// Notifications through the freedesktop notification service on the session bus
// (org.freedesktop.Notifications), as every Linux desktop provides it.
#pragma once

#include "services/notifier.h"

#include <QDBusConnection>
#include <QSet>
#include <optional>

namespace vexo {

class DbusNotifier : public Notifier {
    Q_OBJECT
public:
    static inline const QString kService = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
    static inline const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
    static constexpr int kCallTimeoutMs = 5000;

    explicit DbusNotifier(QDBusConnection bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);

    // Needs a connected bus; whether a notification server runs is only learnt when showing.
    QCoro::Task<> setup(QString appName) override;
    // Throws NotifyError when no server answers the Notify call or it answers with an error.
    QCoro::Task<> show(QString title, QString body) override;

private Q_SLOTS:
    void onActionInvoked(uint id, const QString &actionKey);
    void onClosed(uint id, uint reason);

private:
    QCoro::Task<bool> bodyIsMarkup();

    QDBusConnection m_bus;
    QString m_appName = QStringLiteral("VeXo Portal");
    bool m_listening = false;
    std::optional<bool> m_markup;
    QSet<uint> m_ours; // notifications still on screen that this process raised
};

} // namespace vexo

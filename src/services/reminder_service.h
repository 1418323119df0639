// Turns stored reminders into desktop notifications: a poll every 30 seconds raises one
// notification per due reminder, then stamps a one-off reminder as notified or moves a
// repeating one to its next moment, and advances `changes` so that reminder lists reload.
#pragma once

#include "core/observable.h"
#include "core/records/reminders.h"
#include "services/notifier.h"

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vexo {

class ReminderService : public QObject {
    Q_OBJECT
public:
    static constexpr int kPollMs = 30000;
    static constexpr int kFirstPollMs = 3000;
    static inline const QString kAppName = QStringLiteral("VeXo Portal");

    static ReminderService &instance();
    // Tests make their own; the program uses instance().
    explicit ReminderService(QObject *parent = nullptr);

    // The desktop facility; set before init. Without one, init fails and notifications only
    // reach the console.
    void setNotifier(std::shared_ptr<Notifier> notifier);
    Notifier *notifier() const { return m_notifier.get(); }

    // Sets up notifications under the application's name. Never throws.
    QCoro::Task<> init();
    // The 30-second timer (made once) and one early poll 3 seconds from now.
    void start();
    // One poll; a poll that starts while another is still running returns at once.
    QCoro::Task<> tick();

    bool ready() const { return m_ready; }
    bool busy() const { return m_busy; }
    bool hasTimer() const { return m_timer != nullptr; }

    // "Alpha · Reminder", or "Reminder" without a project name.
    static QString heading(const std::optional<QString> &projectName);

    // Advances once per poll that handed at least one notification to the desktop.
    ObservableInt changes;

    // Debug console lines (tests read them).
    std::function<void(const QString &)> console;
    // A click on one of our notifications: asks the shell to open the notification centre.
    std::function<void()> onClick;

private:
    // True when the desktop took the notification.
    QCoro::Task<bool> _fire(Reminder reminder, std::optional<QString> projectName);
    void tickDetached();

    std::shared_ptr<Notifier> m_notifier;
    QTimer *m_timer = nullptr;
    bool m_busy = false;
    bool m_ready = false;
};

// Asks the shell to show the window and open its notification centre.
void requestNotificationCentre();

} // namespace vexo

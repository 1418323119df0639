// Turns stored reminders into desktop notifications: a poll every 30 seconds raises one
// notification per due reminder (one summary when many are due at once, as after a long time
// closed), then stamps a one-off reminder as notified or moves a repeating one to its next
// moment, and advances `changes` so that reminder lists reload. While the desktop refuses
// notifications the reminders stay due, the notification centre lists them, and the service
// waits longer after every failed try before it asks the desktop again.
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
    // More due reminders than this in one poll raise one summary notification instead.
    static constexpr int kSummaryAbove = 3;
    // After a failed delivery the next try waits this long, doubled after each further failure.
    static constexpr qint64 kRetryFirstMs = 60 * 1000;
    static constexpr qint64 kRetryMaxMs = 15 * 60 * 1000;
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
    // When the desktop is asked again after a failed delivery; none while delivery works.
    std::optional<QDateTime> retryAt() const { return m_retryAt; }

    // "Alpha · Reminder", or "Reminder" without a project name.
    static QString heading(const std::optional<QString> &projectName);
    // The one notification for many due reminders, given in the order they came due.
    static QString summaryTitle(int count);
    static QString summaryBody(const QList<Reminder> &due);

    // Advances once per poll that handed at least one notification to the desktop.
    ObservableInt changes;
    // 1 while due reminders could not be handed to the desktop; the notification centre says
    // so above the reminders it lists.
    ObservableInt undelivered;

    // Debug console lines (tests read them).
    std::function<void(const QString &)> console;
    // A click on one of our notifications: asks the shell to open the notification centre.
    std::function<void()> onClick;

private:
    // True when the desktop took the notification.
    QCoro::Task<bool> _fire(Reminder reminder, std::optional<QString> projectName);
    QCoro::Task<bool> _show(QString title, QString body);
    // Sets up the notifier again when an earlier set-up failed; true when it is ready.
    QCoro::Task<bool> _ensureReady();
    void _delivered();
    void _failed();
    void tickDetached();

    std::shared_ptr<Notifier> m_notifier;
    QTimer *m_timer = nullptr;
    bool m_busy = false;
    bool m_ready = false;
    int m_failures = 0; // failed deliveries in a row
    std::optional<QDateTime> m_retryAt;
};

// Asks the shell to show the window and open its notification centre.
void requestNotificationCentre();

} // namespace vexo

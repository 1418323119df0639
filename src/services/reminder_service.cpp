/*
 * Polls the store for due reminders and hands them to a Notifier, either one by one or as a single
 * summary. The timer made by start() runs tick(), which leaves early while another poll is running
 * or a retry moment lies ahead. Otherwise it tries to get the notifier ready, shows what is due
 * and saves a reminder's new state only after its notification was taken. _delivered() and
 * _failed() record the outcome in m_failures, m_retryAt and undelivered, which later polls and the
 * notification centre go by.
 */
#include "services/reminder_service.h"

#include "core/app_db.h"
#include "core/clock.h"
#include "core/ops/project_ops.h"
#include "core/ops/reminder_ops.h"
#include "core/record_io.h"
#include "services/alerts_service.h"
#include "services/error_log.h"

#include <QDebug>
#include <QHash>
#include <algorithm>

namespace vexo {

void requestNotificationCentre() { AlertsService::instance().openCenter.set(1); }

ReminderService &ReminderService::instance()
{
    static ReminderService service;
    return service;
}

ReminderService::ReminderService(QObject *parent) : QObject(parent)
{
    // The calls to console below are unchecked, so it must always hold a function; onClick may be
    // left empty.
    console = [](const QString &line) { qDebug().noquote() << line; };
    onClick = &requestNotificationCentre;
}

void ReminderService::setNotifier(std::shared_ptr<Notifier> notifier)
{
    // The old notifier is shared and may outlive this change; without the disconnect its clicks
    // would still run onClick.
    if (m_notifier)
        disconnect(m_notifier.get(), nullptr, this, nullptr);
    m_notifier = std::move(notifier);
    if (m_notifier)
        connect(m_notifier.get(), &Notifier::clicked, this, [this] {
            if (onClick)
                onClick();
        });
}

QCoro::Task<> ReminderService::init()
{
    try {
        // A missing notifier takes the same path as a failed set-up: a console line, and m_ready
        // stays false.
        if (!m_notifier)
            throw NotifyError(QStringLiteral("no notifier"));
        co_await m_notifier->setup(kAppName);
        m_ready = true;
    } catch (const std::exception &e) {
        m_ready = false;
        console(QStringLiteral("notification setup failed: ") + QString::fromUtf8(e.what()));
    }
}

// A second call makes no second timer but does queue another early poll; m_busy keeps that one
// from overlapping a running poll.
void ReminderService::start()
{
    if (!m_timer) {
        m_timer = new QTimer(this);
        m_timer->setInterval(kPollMs);
        connect(m_timer, &QTimer::timeout, this, &ReminderService::tickDetached);
        m_timer->start();
    }
    QTimer::singleShot(kFirstPollMs, this, &ReminderService::tickDetached);
}

// A poll run by a timer has nobody to hand its error to: it goes to the error log.
void ReminderService::tickDetached() { runLogged(tick()); }

QString ReminderService::heading(const std::optional<QString> &projectName)
{
    return projectName ? *projectName + QStringLiteral(" · Reminder") : QStringLiteral("Reminder");
}

QString ReminderService::summaryTitle(int count) { return QStringLiteral("%1 reminders due").arg(count); }

// Names the first three titles and counts the rest: five due give "A, B, C and 2 more".
// simplified() folds line breaks and runs of blanks so that the body stays on one line, and a
// title over 60 characters becomes its first 59 plus the ellipsis.
QString ReminderService::summaryBody(const QList<Reminder> &due)
{
    constexpr int kNamed = 3;
    constexpr int kTitleChars = 60;
    QStringList named;
    for (const Reminder &r : due.mid(0, kNamed)) {
        const QString t = r.title.simplified();
        named << (t.size() > kTitleChars ? t.left(kTitleChars - 1) + QStringLiteral("…") : t);
    }
    QString body = named.join(QStringLiteral(", "));
    if (due.size() > kNamed)
        body += QStringLiteral(" and %1 more").arg(due.size() - kNamed);
    return body;
}

void ReminderService::_delivered()
{
    m_failures = 0;
    m_retryAt.reset();
    undelivered.set(0);
}

void ReminderService::_failed()
{
    ++m_failures;
    // The waits run 1, 2, 4 and 8 minutes, then stay at 15, as the fifth step would be 16. Capping
    // the shift at 16 keeps the product within 64 bits however long the failures go on.
    const qint64 wait = std::min(kRetryMaxMs, kRetryFirstMs << std::min(m_failures - 1, 16));
    m_retryAt = Clock::current().addMSecs(wait);
    undelivered.set(1);
}

QCoro::Task<bool> ReminderService::_ensureReady()
{
    if (m_ready || !m_notifier)
        co_return m_ready;
    try {
        co_await m_notifier->setup(kAppName);
        m_ready = true;
    } catch (const std::exception &e) {
        console(QStringLiteral("notification setup failed: ") + QString::fromUtf8(e.what()));
    }
    co_return m_ready;
}

QCoro::Task<> ReminderService::tick()
{
    // tick() suspends at each co_await, so the timer can call it again before it ends; two polls
    // at once could show the same reminder twice.
    if (m_busy)
        co_return;
    m_busy = true;
    // Clears the flag on every way out, including an exception from the store; otherwise one
    // failed poll would block all later ones.
    struct Release {
        bool &flag;
        ~Release() { flag = false; }
    } release{m_busy};

    // After a failed delivery the desktop is left alone until the retry moment; the reminders
    // stay due meanwhile and the notification centre lists them.
    if (m_retryAt && Clock::current() < *m_retryAt)
        co_return;

    AppDb &db = AppDb::instance();
    QList<Reminder> due = co_await ops::reminderssToFire(db, Clock::current());
    if (due.isEmpty()) {
        // m_failures is not reset here, so a later failure carries on with the longer waits.
        undelivered.set(0);
        co_return;
    }
    co_await _ensureReady();

    if (due.size() > kSummaryAbove) {
        // Many at once (the app was closed, the computer slept): one notification that opens the
        // notification centre, where each of them is listed.
        const QString title = summaryTitle(int(due.size()));
        const QString body = summaryBody(due);
        if (!co_await _show(title, body)) {
            console(QStringLiteral("[reminder] ") + title + QStringLiteral(": ") + body);
            _failed();
            co_return;
        }
        // The state before the change goes along with the save, as in the single case below.
        const QList<Reminder> loaded = due;
        for (Reminder &r : due) {
            if (r.repeat == RepeatRule::none)
                r.notifiedAt = Clock::current();
            else
                r.advance();
        }
        co_await ops::saveReminders(db, due, loaded);
        _delivered();
        changes.advance();
        co_return;
    }

    QHash<qint64, QString> names;
    const QList<Project> projects = co_await ops::projects(db);
    for (const Project &p : projects)
        if (p.id)
            names.insert(*p.id, p.name);

    int raised = 0;
    bool refused = false;
    for (Reminder &r : due) {
        std::optional<QString> projectName;
        if (r.projectId && names.contains(*r.projectId))
            projectName = names.value(*r.projectId);
        // Only a notification the desktop took counts as shown; otherwise the reminder stays
        // due, keeps showing in the alerts and is tried again once the wait is over.
        const bool shown = co_await _fire(r, projectName);
        // One refusal does not end the loop: the remaining reminders are still offered in this
        // poll.
        if (!shown) {
            refused = true;
            continue;
        }
        // Only what firing changes: an edit saved while the notification showed stays.
        const Reminder loaded = r;
        if (r.repeat == RepeatRule::none)
            r.notifiedAt = Clock::current();
        else
            r.advance();
        try {
            co_await ops::saveReminder(db, r, loaded);
        } catch (const RecordGone &) {
            continue; // deleted while its notification showed: nothing to mark
        }
        ++raised;
    }
    // A single refusal sets the wait for the whole service, even if others were shown; those are
    // already saved and are not raised again for the same moment.
    if (refused)
        _failed();
    else
        _delivered();
    if (raised > 0)
        changes.advance();
}

QCoro::Task<bool> ReminderService::_show(QString title, QString body)
{
    // Without a successful set-up the notifier is not called, and the caller counts this as a
    // failed delivery.
    if (!m_ready || !m_notifier)
        co_return false;
    try {
        co_await m_notifier->show(title, body);
        co_return true;
    } catch (const std::exception &e) {
        console(QStringLiteral("notification failed: ") + QString::fromUtf8(e.what()));
    }
    co_return false;
}

// The parameters are taken by value because the coroutine still reads them after it has been
// suspended.
QCoro::Task<bool> ReminderService::_fire(Reminder reminder, std::optional<QString> projectName)
{
    const QString title = heading(projectName);
    if (co_await _show(title, reminder.title))
        co_return true;
    console(QStringLiteral("[reminder] ") + title + QStringLiteral(": ") + reminder.title);
    co_return false;
}

} // namespace vexo

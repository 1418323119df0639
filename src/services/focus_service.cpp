/*
 * Runs the focus countdown, logs its sessions and stores the blocking profiles as JSON. Elapsed
 * time is the sum of finished stretches in m_accumulatedMs plus the stretch since m_startedAt, so
 * pausing folds the second into the first. A session ends through finish() or, when a tick finds
 * no time left, through _complete(). Both set m_saving around the awaited save and reset the timer
 * only after it succeeds. Listeners learn of it all through changed(), which is emitted after the
 * state is updated.
 */
#include "services/focus_service.h"

#include "core/app_db.h"
#include "core/clock.h"
#include "core/ops/tracking_ops.h"
#include "core/settings/focus_settings.h"
#include "core/settings/setting_store.h"
#include "services/error_log.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <stdexcept>

namespace vexo {

// ---- FocusBlockProfile ----

FocusBlockProfile::FocusBlockProfile(QString name_, QStringList sections_) : name(std::move(name_))
{
    // Keeps the first occurrence of each name, then appends the two fixed sections if absent:
    // "tasks", "focus", "tasks" becomes "tasks", "focus", "dashboard".
    for (const QString &s : sections_)
        if (!sections.contains(s))
            sections << s;
    for (const QString &s : {QStringLiteral("focus"), QStringLiteral("dashboard")})
        if (!sections.contains(s))
            sections << s;
}

QJsonObject FocusBlockProfile::toJson() const
{
    return QJsonObject{{QStringLiteral("n"), name}, {QStringLiteral("s"), QJsonArray::fromStringList(sections)}};
}

// A missing or null member takes its default, while one of another type throws. The result goes
// through the constructor, so a stored list also loses duplicates and gains the fixed sections.
FocusBlockProfile FocusBlockProfile::fromJson(const QJsonObject &obj)
{
    const QJsonValue n = obj.value(QLatin1String("n"));
    QString name = QStringLiteral("Profile");
    if (n.isString())
        name = n.toString();
    else if (!n.isNull() && !n.isUndefined())
        throw std::invalid_argument("profile name is not text");
    const QJsonValue s = obj.value(QLatin1String("s"));
    QStringList sections;
    if (s.isArray()) {
        for (const QJsonValue &v : s.toArray()) {
            if (!v.isString())
                throw std::invalid_argument("section name is not text");
            sections << v.toString();
        }
    } else if (!s.isNull() && !s.isUndefined()) {
        throw std::invalid_argument("sections are not a list");
    }
    return FocusBlockProfile(name, sections);
}

// ---- FocusService ----

QCoro::Task<> FocusService::insertFocusSession(FocusLogEntry entry)
{
    FocusSession session(entry.minutes, entry.projectId);
    session.startedAt = entry.startedAt;
    session.label = entry.label;
    co_await ops::saveFocusSession(AppDb::instance(), session);
}

FocusService &FocusService::instance()
{
    static FocusService *service = new FocusService(); // lives for the process
    return *service;
}

FocusService::FocusService(SessionSaver saver, QObject *parent) : QObject(parent), m_saver(std::move(saver))
{
    m_tick.setInterval(1000);
    connect(&m_tick, &QTimer::timeout, this, &FocusService::_tick);
}

// With 10 minutes accumulated and 2 minutes run since the last start, this gives 720000 ms; of 25
// planned minutes 780000 ms then remain, shown as "13:00".
qint64 FocusService::elapsedMs() const
{
    qint64 ms = m_accumulatedMs;
    if (m_startedAt)
        ms += std::max<qint64>(0, m_startedAt->msecsTo(Clock::current())); // a clock set back adds nothing
    return ms;
}

qint64 FocusService::remainingMs() const { return std::max<qint64>(0, qint64(minutes) * 60000 - elapsedMs()); }

QString FocusService::formatRemaining(qint64 ms)
{
    // Part seconds are dropped, so 59999 ms shows as "00:59". Two digits are a minimum width: 100
    // minutes shows as "100:00".
    const qint64 secs = ms / 1000;
    return QStringLiteral("%1:%2").arg(secs / 60, 2, 10, QLatin1Char('0')).arg(secs % 60, 2, 10, QLatin1Char('0'));
}

QString FocusService::remainingLabel() const { return formatRemaining(remainingMs()); }

void FocusService::start()
{
    // Callers only start from idle or paused; should one start a running timer, the stretch
    // run so far is kept rather than dropped.
    if (m_startedAt)
        m_accumulatedMs = elapsedMs();
    // Must follow the fold above, because elapsedMs() measures from the old start.
    m_startedAt = Clock::current();
    m_tick.start();
    Q_EMIT changed();
}

void FocusService::pause()
{
    // Read before m_startedAt is cleared, or the running stretch would be lost. Pausing twice is
    // harmless, since the second call stores the same sum.
    m_accumulatedMs = elapsedMs();
    m_startedAt.reset();
    m_tick.stop();
    Q_EMIT changed();
}

// Emits nothing itself; the callers do so once the rest of their state is set.
void FocusService::_reset()
{
    m_tick.stop();
    m_startedAt.reset();
    m_accumulatedMs = 0;
}

void FocusService::_tick()
{
    if (m_startedAt && !m_saving && remainingMs() == 0) {
        _complete(); // marks the save at once, so no later tick completes the session twice
        return;
    }
    Q_EMIT changed();
}

QCoro::Task<int> FocusService::finish()
{
    if (m_saving)
        co_return 0;
    const int logged = int(elapsedMs() / 60000);
    if (logged >= 1) {
        // The start is counted back from now, so pauses are left out: 10 minutes run, 5 paused and
        // 3:40 run, finished at 9:18:40, logs 13 minutes from 9:05:40. Below one whole minute
        // nothing is logged, but the timer is still reset.
        FocusLogEntry entry{Clock::current().addSecs(-qint64(logged) * 60), logged, projectId, label};
        m_saving = true;
        try {
            co_await m_saver(std::move(entry));
        } catch (...) {
            // The session stays, running or paused as it was, for another try.
            m_saving = false;
            Q_EMIT changed();
            throw;
        }
        m_saving = false;
    }
    _reset();
    Q_EMIT changed();
    co_return logged;
}

QCoro::Task<> FocusService::_complete()
{
    // Copied before the wait, since the public field may be assigned while the save is under way.
    // The planned length is logged even if the tick came late.
    const int planned = minutes;
    FocusLogEntry entry{Clock::current().addSecs(-qint64(planned) * 60), planned, projectId, label};
    m_saving = true;
    try {
        co_await m_saver(std::move(entry));
    } catch (...) {
        // Nobody awaits the automatic end: the shell says why, and the session stays, paused at
        // its end, for "Finish & log" to log once the store takes writes again.
        QString why = QStringLiteral("the store did not take it");
        // Rethrows the exception being handled just to read its text; one of another type leaves
        // the general wording.
        try {
            throw;
        } catch (const std::exception &e) {
            why = QString::fromUtf8(e.what());
        } catch (...) {
        }
        ErrorLog::instance().write(QStringLiteral("uncaught"),
                                   QStringLiteral("could not log the focus session: ") + why);
        m_saving = false;
        // Set before pause(), whose changed() lets listeners find the reason. Pausing also clears
        // the start and stops the tick, so the completion is not tried again every second.
        failedLog = why;
        pause();
        co_return;
    }
    m_saving = false;
    _reset();
    // Also set ahead of the signal, so that listeners see the completion when they are told.
    justCompleted = planned;
    Q_EMIT changed();
}

bool FocusService::sectionAllowed(PortalSection section) const
{
    // A paused session is still active, so its limits stay in force until it is finished or
    // completes.
    if (!active() || !profile)
        return true;
    return profile->holds(sectionName(section));
}

// All or nothing: text that is not a JSON array, or a single malformed profile, gives an empty
// list rather than the readable part. encodeProfiles() writes the form read here, such as
// [{"n":"Work","s":["tasks","focus","dashboard"]}].
QList<FocusBlockProfile> FocusService::parseProfiles(const QString &stored)
{
    const QJsonDocument doc = QJsonDocument::fromJson(stored.toUtf8());
    if (!doc.isArray())
        return {};
    QList<FocusBlockProfile> out;
    try {
        for (const QJsonValue &v : doc.array()) {
            if (!v.isObject())
                return {};
            out << FocusBlockProfile::fromJson(v.toObject());
        }
    } catch (const std::invalid_argument &) {
        return {};
    }
    return out;
}

QString FocusService::encodeProfiles(const QList<FocusBlockProfile> &profiles)
{
    QJsonArray arr;
    for (const FocusBlockProfile &p : profiles)
        arr << p.toJson();
    return QString::fromUtf8(QJsonDocument(arr).toJson(QJsonDocument::Compact));
}

QCoro::Task<QList<FocusBlockProfile>> FocusService::loadProfiles()
{
    co_return parseProfiles(co_await settings::get(focus_settings::kBlockProfiles));
}

QCoro::Task<> FocusService::saveProfiles(QList<FocusBlockProfile> profiles)
{
    co_await settings::set(focus_settings::kBlockProfiles, encodeProfiles(profiles));
}

} // namespace vexo

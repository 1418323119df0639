// The focus timer: a countdown of planned whole minutes that can be paused, finished early or
// that completes by itself, logging each finished session; an optional blocking profile limits
// which sections open while a session is active. Times come from Clock::current(); the
// one-second tick only decides when to look.
#pragma once

#include "core/records/sections.h"

#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vexo {

// The sections that stay open while a session is active. "focus" and "dashboard" are always in.
class FocusBlockProfile {
public:
    explicit FocusBlockProfile(QString name = QStringLiteral("Profile"), QStringList sections = {});

    QString name;
    QStringList sections; // an ordered set: no duplicates, insertion order kept

    bool holds(const QString &section) const { return sections.contains(section); }
    QJsonObject toJson() const;
    // Throws std::invalid_argument when a member has the wrong type.
    static FocusBlockProfile fromJson(const QJsonObject &obj);
};

// What a finished session logs into focus_sessions.
struct FocusLogEntry {
    QDateTime startedAt;
    int minutes = 0;
    std::optional<qint64> projectId;
    QString label;
};

class FocusService : public QObject {
    Q_OBJECT
public:
    // Writes a finished session; the default inserts a row into focus_sessions.
    using SessionSaver = std::function<QCoro::Task<>(FocusLogEntry)>;
    static QCoro::Task<> insertFocusSession(FocusLogEntry entry);

    static FocusService &instance();
    explicit FocusService(SessionSaver saver = &FocusService::insertFocusSession, QObject *parent = nullptr);

    // Plain fields the focus section and the dashboard assign; assigning them notifies nobody.
    int minutes = 25;
    std::optional<qint64> projectId;
    QString label;
    std::shared_ptr<FocusBlockProfile> profile; // the very profile the focus section chose
    std::optional<int> justCompleted;           // set on completion; the shell reads and clears it
    std::optional<QString> failedLog; // why an automatic end could not be logged; the shell reads and clears it

    std::optional<QDateTime> startedAt() const { return m_startedAt; }
    qint64 accumulatedMs() const { return m_accumulatedMs; }
    bool active() const { return m_startedAt.has_value() || m_accumulatedMs > 0; }
    bool running() const { return m_startedAt.has_value(); }
    // A session's log is being written; the timer stays as it is until that has succeeded.
    bool saving() const { return m_saving; }
    bool ticking() const { return m_tick.isActive(); }
    qint64 elapsedMs() const;
    qint64 remainingMs() const;
    QString remainingLabel() const;
    static QString formatRemaining(qint64 ms);

    // Starts a session or resumes a paused one.
    void start();
    void pause();
    // Ends the session early; logs it when it ran at least a whole minute; returns those minutes.
    // The timer goes back to idle only once the log is written: a failed write is thrown and
    // leaves the session as it was. While a log is being written it answers 0 and does nothing.
    QCoro::Task<int> finish();
    bool sectionAllowed(PortalSection section) const;

    static QCoro::Task<QList<FocusBlockProfile>> loadProfiles();
    static QCoro::Task<> saveProfiles(QList<FocusBlockProfile> profiles);
    static QList<FocusBlockProfile> parseProfiles(const QString &stored);
    static QString encodeProfiles(const QList<FocusBlockProfile> &profiles);

Q_SIGNALS:
    void changed();

private:
    // The one way in for code that steps the tick by hand with a fixed clock.
    friend struct FocusServiceProbe;

    // The one-second tick.
    void _tick();
    QCoro::Task<> _complete();
    void _reset();

    SessionSaver m_saver;
    QTimer m_tick;
    std::optional<QDateTime> m_startedAt;
    qint64 m_accumulatedMs = 0;
    bool m_saving = false;
};

} // namespace vexo

// The current moment, behind a small interface so that every time rule can be tested at a
// fixed moment.
#pragma once

#include <QDateTime>
#include <memory>

namespace vexo {

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0; // local time

    static const Clock &instance();
    // Replaces the process clock (tests); null restores the system clock.
    static void set(std::shared_ptr<Clock> clock);
    static QDateTime current() { return instance().now(); }
};

class SystemClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

// A clock that stands still until moved; for tests.
class FixedClock : public Clock {
public:
    explicit FixedClock(QDateTime at) : m_at(std::move(at)) {}
    QDateTime now() const override { return m_at; }
    void setNow(QDateTime at) { m_at = std::move(at); }
    void advanceMs(qint64 ms) { m_at = m_at.addMSecs(ms); }

private:
    QDateTime m_at;
};

} // namespace vexo

// Timers behind a small interface, so that tests can drive time-outs, debounces and polls
// without waiting for them. The process source makes QTimers.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace vexo {

class ServiceTimer {
public:
    virtual ~ServiceTimer() = default;
    // (Re)starts the timer; a pending expiry is forgotten.
    virtual void start(std::chrono::milliseconds interval) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

class TimerSource {
public:
    virtual ~TimerSource() = default;
    // A stopped timer that calls `fire` on expiry: once, or every interval when `repeating`.
    // Destroying the timer stops it.
    virtual std::unique_ptr<ServiceTimer> make(std::function<void()> fire, bool repeating) = 0;

    static TimerSource &instance();
    // Replaces the process source (tests); null restores the QTimer one. Timers made before
    // keep their source.
    static void set(std::shared_ptr<TimerSource> source);
};

} // namespace vexo

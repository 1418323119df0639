// Waiting in a coroutine for the next emission of a signal, resumed at most once.
//
// The library's own signal awaiter queues its resume on every emission until its queued call
// runs, and keeps its listener in the awaiting frame: a signal sent twice before the event loop
// turns (a reload finishing twice, a value changing twice) resumes a frame that has moved on
// or is gone. This one listens from the moment it is made (an emission inside the call that
// starts the work is not missed), stops listening at the first emission, and resumes the caller
// once, from the event loop.
#pragma once

#include <QObject>
#include <chrono>
#include <coroutine>
#include <memory>

namespace vexo {

class NextSignal {
    struct State {
        QMetaObject::Connection fired, gone;
        std::unique_ptr<QObject> timer;
        std::coroutine_handle<> waiting;
        bool done = false;
        bool ok = false;
    };

public:
    // Listens to `signal` of `obj` until it fires, `obj` is deleted or `timeout` passes
    // (a negative timeout waits without end). co_await gives true when the signal fired.
    template <typename T, typename Signal>
    NextSignal(T *obj, Signal signal, std::chrono::milliseconds timeout = std::chrono::milliseconds(-1))
        : m_state(std::make_shared<State>())
    {
        std::weak_ptr<State> weak = m_state;
        m_state->fired = QObject::connect(obj, signal, obj, [weak] { finish(weak, true); });
        m_state->gone = QObject::connect(obj, &QObject::destroyed, [weak] { finish(weak, false); });
        startTimer(timeout);
    }
    NextSignal(const NextSignal &) = delete;
    NextSignal &operator=(const NextSignal &) = delete;
    NextSignal(NextSignal &&) noexcept = default;
    NextSignal &operator=(NextSignal &&) = delete;
    ~NextSignal();

    bool await_ready() const noexcept { return m_state->done; }
    void await_suspend(std::coroutine_handle<> waiting) noexcept { m_state->waiting = waiting; }
    bool await_resume() const noexcept { return m_state->ok; }

private:
    static void finish(const std::weak_ptr<State> &weak, bool ok);
    void startTimer(std::chrono::milliseconds timeout);

    std::shared_ptr<State> m_state;
};

} // namespace vexo

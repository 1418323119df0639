#include "core/next_signal.h"

#include <QCoreApplication>
#include <QTimer>

namespace vexo {

NextSignal::~NextSignal()
{
    if (!m_state)
        return; // moved from
    // A frame that ends while waiting (or before its queued resume ran) is never resumed.
    m_state->waiting = {};
    if (!m_state->done) {
        m_state->done = true;
        QObject::disconnect(m_state->fired);
        QObject::disconnect(m_state->gone);
    }
}

void NextSignal::startTimer(std::chrono::milliseconds timeout)
{
    if (timeout.count() < 0)
        return;
    auto *timer = new QTimer;
    timer->setSingleShot(true);
    std::weak_ptr<State> weak = m_state;
    QObject::connect(timer, &QTimer::timeout, [weak] { finish(weak, false); });
    m_state->timer.reset(timer);
    timer->start(timeout);
}

void NextSignal::finish(const std::weak_ptr<State> &weak, bool ok)
{
    const std::shared_ptr<State> s = weak.lock();
    if (!s || s->done)
        return;
    s->done = true;
    s->ok = ok;
    QObject::disconnect(s->fired);
    QObject::disconnect(s->gone);
    if (s->timer)
        static_cast<QTimer *>(s->timer.get())->stop();
    // From the event loop, never inside the emitter's own call; a frame that ended meanwhile
    // cleared `waiting`.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [weak] {
            if (const std::shared_ptr<State> s = weak.lock())
                if (std::coroutine_handle<> h = std::exchange(s->waiting, {}))
                    h.resume();
        },
        Qt::QueuedConnection);
}

} // namespace vexo

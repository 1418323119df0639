/*
 * Posted jobs pass through a locked queue to one thread, which drains it before it stops; once
 * retired, post runs each job itself.
 */
#include "core/store_worker.h"

namespace vexo {

StoreWorker::StoreWorker() : m_thread([this] { loop(); }) {}

StoreWorker::~StoreWorker() { retire(); }

void StoreWorker::retire()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        m_inline = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable() && !isWorkerThread())
        m_thread.join();
}

void StoreWorker::post(std::function<void()> job)
{
    {
        std::unique_lock lock(m_mutex);
        if (m_inline) {
            // Unlocked first, because the job may post again and the mutex is not recursive.
            lock.unlock();
            job();
            return;
        }
        m_queue.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void StoreWorker::loop()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
            if (m_queue.empty())
                return; // stopping, nothing left
            job = std::move(m_queue.front());
            m_queue.pop_front();
        }
        // Run without the lock, so that other threads can post meanwhile; an exception escaping
        // here would end the process.
        job();
    }
}

} // namespace vexo

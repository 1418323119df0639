// The store's one worker thread: jobs run in the order they are posted, one at a time; between
// jobs it sleeps on a condition variable.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace vexo {

class StoreWorker {
public:
    StoreWorker();
    ~StoreWorker(); // runs the jobs still queued, then ends the thread
    StoreWorker(const StoreWorker &) = delete;
    StoreWorker &operator=(const StoreWorker &) = delete;

    void post(std::function<void()> job);
    // Ends the thread after the jobs already queued; later jobs run at once on the caller's
    // thread. For a store that is closed for good but may still be handed jobs (they fail).
    void retire();
    bool isWorkerThread() const { return std::this_thread::get_id() == m_thread.get_id(); }

private:
    void loop();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_queue;
    bool m_stop = false;
    bool m_inline = false;
    std::thread m_thread;
};

} // namespace vexo

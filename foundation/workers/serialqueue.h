#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace qn {

// Runs jobs one after another, in the order they were added, on a thread of its own that
// waits for the next job instead of ending.
class TSerialQueue {
public:
    TSerialQueue() = default;
    // Runs the jobs still queued first.
    ~TSerialQueue();
    TSerialQueue(const TSerialQueue&) = delete;
    TSerialQueue& operator=(const TSerialQueue&) = delete;

    void Add(std::function<void()> job);
    // Waits until every job added so far has run.
    void WaitIdle();

private:
    std::mutex m_lock;
    std::condition_variable m_wake; // a job or the end
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_jobs;
    bool m_running = false;
    bool m_stop = false;
    std::thread m_thread; // started with the first job
};

} // namespace qn

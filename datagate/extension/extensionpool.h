#pragma once

#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace qn {

// Runs jobs on up to a fixed number of worker threads at once; the others wait and start in
// the order they came. An error inside a job is handed to the error handler and the worker
// goes on with the next job.
class TExtensionPool {
public:
    using TJob = std::function<void()>;
    using TOnError = std::function<void(const QString& message)>;

    TExtensionPool(int maxWorkers, TOnError onError);
    ~TExtensionPool();
    TExtensionPool(const TExtensionPool&) = delete;
    TExtensionPool& operator=(const TExtensionPool&) = delete;

    // Ignored once stopping.
    void Add(TJob job);
    // Drops the waiting jobs and waits for the running ones (which must end by themselves).
    void Stop();

    int Running();
    int Waiting();

private:
    void Work();

    const int m_maxWorkers;
    TOnError m_onError;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<TJob> m_waiting;
    std::vector<std::thread> m_workers;
    int m_idle = 0;
    int m_running = 0;
    bool m_stopping = false;
};

} // namespace qn

#pragma once

#include <QDeadlineTimer>

#include <condition_variable>
#include <functional>
#include <mutex>

namespace qn::test {

// Holds threads (jobs) until the test opens it. Every wait is bounded (5 s), so a fault
// fails the test instead of hanging it.
class TGate {
public:
    // Waits until opened, until `stop` says so, or the bound has passed.
    void Pass(const std::function<bool()>& stop = {})
    {
        std::unique_lock lock(m_mutex);
        ++m_waiting;
        m_changed.notify_all();
        const QDeadlineTimer deadline(kBoundMs);
        while (!m_open && !(stop && stop()) && !deadline.hasExpired())
            m_changed.wait_for(lock, std::chrono::milliseconds(2));
    }
    void Open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    // Waits until that many have reached the gate.
    bool WaitForWaiting(int count)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(kBoundMs), [&] { return m_waiting >= count; });
    }

private:
    static constexpr int kBoundMs = 5000;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
    int m_waiting = 0;
};

} // namespace qn::test

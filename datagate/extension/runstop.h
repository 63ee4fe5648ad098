#pragma once

#include <condition_variable>
#include <mutex>
#include <set>

namespace qn {

class TLocalConnection;

// The end of the extension runs: waits return early when it comes, and the pipe connections
// that runs have open are cut, so that every run ends within a bound.
class TRunStop {
public:
    void Stop();
    bool Stopped() const;
    // Waits up to ms; false when the stop came (before or during the wait).
    bool Wait(int ms);

    // A connection to cut on stop; false (and not kept) when the stop has come already.
    bool Track(TLocalConnection* connection);
    void Untrack(TLocalConnection* connection);

private:
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_stopped = false;
    std::set<TLocalConnection*> m_connections;
};

} // namespace qn

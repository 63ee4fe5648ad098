/*
 * A stop signal shared by all runs of a runner. One mutex guards both the flag and the set of
 * tracked connections, so a Track after Stop is refused and any connection tracked before Stop is
 * shut down by it.
 */
#include "datagate/extension/runstop.h"

#include "platform/channel/localchannel.h"

#include <chrono>

namespace qn {

void TRunStop::Stop()
{
    std::lock_guard lock(m_lock);
    m_stopped = true;
    // Connections are shut down while the lock is held, so every tracked connection is cut before
    // Stop returns.
    for (TLocalConnection* connection : m_connections)
        connection->shutdown();
    m_changed.notify_all();
}

bool TRunStop::Stopped() const
{
    std::lock_guard lock(m_lock);
    return m_stopped;
}

bool TRunStop::Wait(int ms)
{
    std::unique_lock lock(m_lock);
    // wait_for with a predicate returns true when stopped, so Wait inverts it; a negative ms waits
    // for zero time.
    return !m_changed.wait_for(lock, std::chrono::milliseconds(qMax(0, ms)), [this] { return m_stopped; });
}

bool TRunStop::Track(TLocalConnection* connection)
{
    std::lock_guard lock(m_lock);
    if (m_stopped)
        return false;
    m_connections.insert(connection);
    return true;
}

void TRunStop::Untrack(TLocalConnection* connection)
{
    std::lock_guard lock(m_lock);
    m_connections.erase(connection);
}

} // namespace qn

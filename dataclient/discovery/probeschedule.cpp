/*
 * Works out probe times from elapsed clock time. TakeProbe records each probe as sent, and
 * MsToNextEvent gives the wait until the next probe or the time-out.
 */
#include "dataclient/discovery/probeschedule.h"

#include <algorithm>

namespace qn {

// An interval below 1 becomes 1, so two probes are at least a millisecond apart.
ProbeSchedule::ProbeSchedule(const IClock& clock, int intervalMs, int timeoutMs)
    : m_clock(clock)
    , m_intervalMs(std::max(intervalMs, 1))
    , m_timeoutMs(timeoutMs)
{
}

void ProbeSchedule::Start()
{
    m_start = m_clock.TickCount();
    m_lastProbe = -1;
}

qint64 ProbeSchedule::Elapsed() const
{
    return m_clock.TickCount() - m_start;
}

bool ProbeSchedule::Finished() const
{
    return m_timeoutMs > 0 && Elapsed() >= m_timeoutMs;
}

bool ProbeSchedule::TakeProbe()
{
    if (Finished())
        return false;
    const qint64 now = Elapsed();
    // The interval is counted from the last probe, not from the start, so a late wake shifts later
    // probes instead of sending two at once.
    if (m_lastProbe >= 0 && now - m_lastProbe < m_intervalMs)
        return false;
    m_lastProbe = now;
    return true;
}

int ProbeSchedule::MsToNextEvent() const
{
    const qint64 now = Elapsed();
    qint64 next = m_lastProbe < 0 ? now : m_lastProbe + m_intervalMs;
    if (m_timeoutMs > 0)
        next = std::min<qint64>(next, m_timeoutMs);
    return int(std::max<qint64>(next - now, 0));
}

} // namespace qn

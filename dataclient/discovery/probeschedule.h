#pragma once

#include "foundation/timers/clock.h"

namespace qn {

// When a search sends its probes and when it ends: the first probe at once, then one whenever
// Interval ms have passed, until Timeout ms after the start (0 or less: no end).
class ProbeSchedule {
public:
    ProbeSchedule(const IClock& clock, int intervalMs, int timeoutMs);

    void Start();
    bool Finished() const;
    // True when a probe is due now; the probe then counts as sent.
    bool TakeProbe();
    // Milliseconds until the next probe or the end, whichever comes first.
    int MsToNextEvent() const;

private:
    qint64 Elapsed() const;

    const IClock& m_clock;
    int m_intervalMs;
    int m_timeoutMs;
    qint64 m_start = 0;
    qint64 m_lastProbe = -1; // elapsed ms of the last probe, -1 before the first
};

} // namespace qn

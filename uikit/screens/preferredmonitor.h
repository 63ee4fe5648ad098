#pragma once

namespace qn {

// The monitor that the next placements choose before the active form's one: -1 for none.
// Set only around a placement, best through the scope below. GUI thread only.
void SetPreferredMonitor(int index);
int GetPreferredMonitor();

// Prefers a monitor for its lifetime and then restores what was preferred before.
class TPreferredMonitorScope {
public:
    explicit TPreferredMonitorScope(int index);
    ~TPreferredMonitorScope();
    TPreferredMonitorScope(const TPreferredMonitorScope&) = delete;
    TPreferredMonitorScope& operator=(const TPreferredMonitorScope&) = delete;

private:
    int m_previous;
};

} // namespace qn

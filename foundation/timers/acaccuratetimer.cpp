/*
 * Drives an interval timer from the manager's ticks. The timer enters the manager's list at
 * construction and leaves it at destruction. Tick, on the manager thread, adds elapsed time under
 * the mutex and posts an alert through the base class. DoAlert extends the base handling with the
 * OnTimer signal.
 */
#include "foundation/timers/acaccuratetimer.h"

#include "foundation/timers/actimermanager.h"

#include <algorithm>

namespace qn {

TacCustomAccurateTimer::TacCustomAccurateTimer(TacTimerManager* manager, QObject* parent)
    : TacCustomTimer(manager, parent)
{
    Manager().AddTimer(this);
}

TacCustomAccurateTimer::~TacCustomAccurateTimer()
{
    // Once out of the list the manager thread no longer touches this timer; alerts still
    // queued are dropped by QObject's destructor.
    Manager().RemoveTimer(this);
}

int TacCustomAccurateTimer::Interval() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_interval);
}

void TacCustomAccurateTimer::SetInterval(int ms)
{
    std::lock_guard lock(m_mutex);
    // Values of 0 or less become 1, which keeps the modulo in Tick from dividing by zero.
    m_interval = std::max(ms, 1);
}

void TacCustomAccurateTimer::Reset()
{
    TacCustomTimer::Reset();
    // The base state is reset first, then the elapsed sum under the lock, since Tick may run on
    // the manager thread at the same time.
    std::lock_guard lock(m_mutex);
    m_elapsed = 0;
}

void TacCustomAccurateTimer::Tick(qint64 elapsedMs)
{
    bool fire = false;
    {
        std::lock_guard lock(m_mutex);
        // Negative elapsed times are ignored, so the sum never goes back.
        m_elapsed += std::max<qint64>(elapsedMs, 0);
        if (m_elapsed >= m_interval) {
            // With interval 25 and 10 ms ticks the sum runs 10, 20, 30, fires, and keeps 5; then
            // 15, 25 fires and keeps 0. Several intervals at once still give one alert.
            m_elapsed %= m_interval;
            fire = true;
        }
    }
    // The alert is posted after the lock is released.
    if (fire)
        PostAlert();
}

void TacCustomAccurateTimer::DoAlert()
{
    TacCustomTimer::DoAlert();
    Q_EMIT OnTimer();
}

} // namespace qn

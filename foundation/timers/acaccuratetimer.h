#pragma once

#include "foundation/timers/accustomtimer.h"

#include <mutex>

namespace qn {

// Interval timer on the manager's 10 ms tick. The elapsed sum keeps its remainder when it
// fires, so the period does not drift with the tick.
class TacCustomAccurateTimer : public TacCustomTimer {
    Q_OBJECT
public:
    explicit TacCustomAccurateTimer(TacTimerManager* manager = nullptr, QObject* parent = nullptr);
    ~TacCustomAccurateTimer() override;

    int Interval() const;
    // Milliseconds; at least 1 (an interval of 0 would divide by zero in Tick).
    void SetInterval(int ms);

    void Reset() override;

    // Manager thread: adds the elapsed milliseconds and posts an alert when the sum
    // reaches the interval.
    void Tick(qint64 elapsedMs);

Q_SIGNALS:
    void OnTimer();

protected:
    void DoAlert() override;

private:
    mutable std::mutex m_mutex;
    qint64 m_interval = 1000;
    qint64 m_elapsed = 0;
};

// The timer for use in forms and program objects.
class TacAccurateTimer final : public TacCustomAccurateTimer {
    Q_OBJECT
public:
    using TacCustomAccurateTimer::TacCustomAccurateTimer;
};

} // namespace qn

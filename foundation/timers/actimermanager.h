#pragma once

#include "foundation/timers/clock.h"

#include <QDateTime>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace qn {

class TacCustomAccurateTimer;
class TacCronJob;

// The one thread that drives every interval timer and cron job of a process on a 10 ms
// step. It only adds elapsed time and posts messages; the timers' events run on the
// threads that own them.
class TacTimerManager {
public:
    static constexpr int kStepMs = 10;

    explicit TacTimerManager(const IClock& clock = SystemClock());
    ~TacTimerManager();
    TacTimerManager(const TacTimerManager&) = delete;
    TacTimerManager& operator=(const TacTimerManager&) = delete;

    // The process-wide manager, running from its first use to the end of the program.
    static TacTimerManager& Process();

    void Start();
    // Ends the thread; returns within one step.
    void Stop();

    void AddTimer(TacCustomAccurateTimer* timer);
    void RemoveTimer(TacCustomAccurateTimer* timer);
    void AddTimer(TacCronJob* job);
    void RemoveTimer(TacCronJob* job);

    // One pass of the thread: ticks the interval timers by the time since the last pass and,
    // once per wall-clock second, checks the cron jobs. Tests call it with a fake clock.
    void RunPass();

private:
    void Run();

    const IClock& m_clock;
    std::mutex m_timersMutex;
    std::vector<TacCustomAccurateTimer*> m_timers;
    std::mutex m_cronMutex;
    std::vector<TacCronJob*> m_cronJobs;

    qint64 m_lastPass;
    qint64 m_lastCronSecond;

    std::mutex m_stateMutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace qn

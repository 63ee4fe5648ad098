/*
 * A single thread wakes on each 10 ms boundary of the clock's tick count and runs RunPass. The
 * pass gives every active interval timer the milliseconds elapsed since the previous pass. When
 * the local wall-clock second has changed, it also lets every active cron job check the time. Each
 * list is guarded by its own mutex, held for the whole loop, so RemoveTimer waits until any
 * running pass is done. Start and Stop share m_stateMutex and m_wake with Run.
 */
#include "foundation/timers/actimermanager.h"

#include "foundation/timers/acaccuratetimer.h"
#include "foundation/timers/accronjob.h"

#include <algorithm>
#include <chrono>

#include <pthread.h>
#include <sched.h>

namespace qn {

namespace {

template <typename T>
void AddOnce(std::vector<T*>& list, T* item)
{
    // Null pointers and timers already in the list are ignored, so adding twice still ticks the
    // timer only once.
    if (item && std::find(list.begin(), list.end(), item) == list.end())
        list.push_back(item);
}

template <typename T>
void Remove(std::vector<T*>& list, T* item)
{
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

// Whole seconds since the epoch, for "has the wall-clock second changed".
qint64 SecondOf(const QDateTime& time)
{
    // An invalid time maps to -1 instead of calling toMSecsSinceEpoch on it.
    return time.isValid() ? time.toMSecsSinceEpoch() / 1000 : -1;
}

} // namespace

TacTimerManager::TacTimerManager(const IClock& clock)
    : m_clock(clock)
    , m_lastPass(clock.TickCount())
    , m_lastCronSecond(SecondOf(clock.LocalTime()))
{
}

TacTimerManager::~TacTimerManager()
{
    Stop();
}

TacTimerManager& TacTimerManager::Process()
{
    static TacTimerManager manager;
    static std::once_flag started;
    // The function-local static together with call_once starts the thread exactly once, even if
    // several threads make the first call at the same time.
    std::call_once(started, [] { manager.Start(); });
    return manager;
}

void TacTimerManager::Start()
{
    std::lock_guard lock(m_stateMutex);
    // A manager whose thread already exists is left as it is.
    if (m_thread.joinable())
        return;
    m_stopping = false;
    m_thread = std::thread([this] { Run(); });
}

void TacTimerManager::Stop()
{
    {
        std::lock_guard lock(m_stateMutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    // A thread cannot join itself, so a Stop called from the manager thread only sets the flag.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

void TacTimerManager::AddTimer(TacCustomAccurateTimer* timer)
{
    std::lock_guard lock(m_timersMutex);
    AddOnce(m_timers, timer);
}

void TacTimerManager::RemoveTimer(TacCustomAccurateTimer* timer)
{
    std::lock_guard lock(m_timersMutex);
    Remove(m_timers, timer);
}

void TacTimerManager::AddTimer(TacCronJob* job)
{
    std::lock_guard lock(m_cronMutex);
    AddOnce(m_cronJobs, job);
}

void TacTimerManager::RemoveTimer(TacCronJob* job)
{
    std::lock_guard lock(m_cronMutex);
    Remove(m_cronJobs, job);
}

void TacTimerManager::RunPass()
{
    const qint64 now = m_clock.TickCount();
    {
        std::lock_guard lock(m_timersMutex);
        // Using the real time since the previous pass means late or early wakes are passed on to
        // the timers rather than lost.
        const qint64 elapsed = now - m_lastPass;
        for (TacCustomAccurateTimer* timer : m_timers) {
            if (timer->Active())
                timer->Tick(elapsed);
        }
    }
    m_lastPass = now;

    const QDateTime local = m_clock.LocalTime();
    const qint64 second = SecondOf(local);
    // Cron jobs are checked at most once per wall-clock second, even though passes run every 10
    // ms.
    if (second == m_lastCronSecond)
        return;
    m_lastCronSecond = second;
    std::lock_guard lock(m_cronMutex);
    for (TacCronJob* job : m_cronJobs) {
        if (job->Active())
            job->CheckTime(local);
    }
}

void TacTimerManager::Run()
{
    // Time-critical where the system allows it; an unprivileged process keeps its priority.
    sched_param param {};
    param.sched_priority = sched_get_priority_min(SCHED_RR);
    // The result is ignored. If the process lacks permission, the thread simply keeps its normal
    // scheduling.
    pthread_setschedparam(pthread_self(), SCHED_RR, &param);

    std::unique_lock lock(m_stateMutex);
    while (!m_stopping) {
        // Sleep to the next multiple of the step of the tick count.
        const auto toNextStep = std::chrono::milliseconds(kStepMs - m_clock.TickCount() % kStepMs);
        // The predicate returns true only once Stop has set the flag, which ends the loop straight
        // away.
        if (m_wake.wait_for(lock, toNextStep, [this] { return m_stopping; }))
            break;
        // The state lock is released during the pass so that Start and Stop are not blocked while
        // it runs.
        lock.unlock();
        RunPass();
        lock.lock();
    }
}

} // namespace qn

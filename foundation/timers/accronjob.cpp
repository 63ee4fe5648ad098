/*
 * TacCronJob registers itself with a timer manager for its whole lifetime. The manager thread
 * calls CheckTime once per new wall-clock second. A match posts an alert, which runs DoAlert on
 * the owner's thread to count the alert and emit OnAlert. m_mutex guards the mask, the parsed cron
 * and the last match, because the owner's thread and the manager thread both touch them.
 */
#include "foundation/timers/accronjob.h"

#include "foundation/timers/actimermanager.h"

namespace qn {

TacCronJob::TacCronJob(TacTimerManager* manager, QObject* parent)
    : TacCustomTimer(manager, parent)
{
    Manager().AddTimer(this);
}

TacCronJob::~TacCronJob()
{
    Manager().RemoveTimer(this);
}

QString TacCronJob::CronMask() const
{
    std::lock_guard lock(m_mutex);
    return m_mask;
}

void TacCronJob::SetCronMask(const QString& mask)
{
    {
        std::lock_guard lock(m_mutex);
        if (mask == m_mask)
            return;
        m_mask = mask;
        m_cron.SetMask(mask);
        // Clearing the last match lets a new mask fire in the very second it was set.
        m_lastMatch = QDateTime();
    }
    Reset();
}

QDateTime TacCronJob::LastMatch() const
{
    std::lock_guard lock(m_mutex);
    return m_lastMatch;
}

void TacCronJob::CheckTime(const QDateTime& localTime)
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_cron.Matches(localTime))
            return;
        // Drops the milliseconds, so two checks within the same second compare equal and alert
        // only once.
        const QDateTime second = localTime.addMSecs(-localTime.time().msec());
        if (m_lastMatch == second)
            return;
        m_lastMatch = second;
    }
    // The alert is posted after the lock is released.
    PostAlert();
}

void TacCronJob::DoAlert()
{
    TacCustomTimer::DoAlert();
    Q_EMIT OnAlert();
}

} // namespace qn

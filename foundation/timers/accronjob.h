#pragma once

#include "foundation/timers/accron.h"
#include "foundation/timers/accustomtimer.h"

#include <mutex>

namespace qn {

// A job that alerts once in every wall-clock second its cron mask matches.
class TacCronJob final : public TacCustomTimer {
    Q_OBJECT
public:
    explicit TacCronJob(TacTimerManager* manager = nullptr, QObject* parent = nullptr);
    ~TacCronJob() override;

    QString CronMask() const;
    // A new mask is parsed and resets the job; an empty or unparsable one never fires.
    void SetCronMask(const QString& mask);

    // Local time of the last match; invalid before the first.
    QDateTime LastMatch() const;

    // Manager thread: alerts when the time matches, once per second.
    void CheckTime(const QDateTime& localTime);

Q_SIGNALS:
    void OnAlert();

protected:
    void DoAlert() override;

private:
    mutable std::mutex m_mutex;
    QString m_mask;
    TacCron m_cron;
    QDateTime m_lastMatch;
};

} // namespace qn

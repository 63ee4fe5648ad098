#pragma once

#include "foundation/timers/clock.h"

#include <QTimeZone>
#include <mutex>

namespace qn::test {

// A clock that only moves when the test says so. Tick count and local time move together.
class TFakeClock final : public IClock {
public:
    explicit TFakeClock(QDateTime start = QDateTime(QDate(2026, 1, 5), QTime(12, 0), QTimeZone::utc()))
        : m_local(std::move(start))
    {
    }

    qint64 TickCount() const override
    {
        std::lock_guard lock(m_mutex);
        return m_tick;
    }
    QDateTime LocalTime() const override
    {
        std::lock_guard lock(m_mutex);
        return m_local;
    }

    void Advance(qint64 ms)
    {
        std::lock_guard lock(m_mutex);
        m_tick += ms;
        m_local = m_local.addMSecs(ms);
    }
    void SetLocalTime(const QDateTime& local)
    {
        std::lock_guard lock(m_mutex);
        m_local = local;
    }

private:
    mutable std::mutex m_mutex;
    qint64 m_tick = 1000000;
    QDateTime m_local;
};

} // namespace qn::test

/*
 * The machine's real clock. The tick count comes from steady_clock in milliseconds, so wall-clock
 * changes do not move it, and the local time comes from QDateTime::currentDateTime. Managers hold
 * the clock by reference, so SystemClock hands out a single static instance.
 */
#include "foundation/timers/clock.h"

#include <chrono>

namespace qn {

namespace {

class TSystemClock final : public IClock {
public:
    qint64 TickCount() const override
    {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
    QDateTime LocalTime() const override { return QDateTime::currentDateTime(); }
};

} // namespace

const IClock& SystemClock()
{
    static const TSystemClock clock;
    return clock;
}

} // namespace qn

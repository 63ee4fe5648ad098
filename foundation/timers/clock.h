#pragma once

#include <QDateTime>
#include <QtGlobal>

namespace qn {

// Time source of timers and cron jobs. Tests pass a fake that they move forward by hand.
class IClock {
public:
    virtual ~IClock() = default;
    // Monotonic milliseconds (the tick count); only differences matter.
    virtual qint64 TickCount() const = 0;
    // The local wall-clock time.
    virtual QDateTime LocalTime() const = 0;
};

// The real clock of the machine.
const IClock& SystemClock();

} // namespace qn

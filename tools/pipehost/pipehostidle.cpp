/*
 * Polls the connection count on a timer and emits Idle once after no connection has been seen for
 * the idle time. Any connection restarts the unused clock.
 */
#include "tools/pipehost/pipehostidle.h"

#include <algorithm>

namespace qn {

TPipeHostIdle::TPipeHostIdle(std::function<int()> connectionCount, std::chrono::milliseconds idleTime,
                             QObject* parent)
    : QObject(parent)
    , m_connectionCount(std::move(connectionCount))
    , m_idleTime(idleTime)
{
    // A quarter of the idle time, kept between 10 ms and 1 s: 30000 ms gives 1000 ms, and 20 ms
    // gives 10 ms.
    m_timer.setInterval(std::clamp<std::chrono::milliseconds>(m_idleTime / 4, std::chrono::milliseconds(10),
                                                              std::chrono::milliseconds(1000)));
    connect(&m_timer, &QTimer::timeout, this, &TPipeHostIdle::Check);
    m_unused.start();
    m_timer.start();
}

void TPipeHostIdle::Check()
{
    if (m_connectionCount() > 0) {
        m_unused.restart();
        return;
    }
    if (std::chrono::milliseconds(m_unused.elapsed()) < m_idleTime)
        return;
    // Stopping the timer makes Idle fire only once.
    m_timer.stop();
    Q_EMIT Idle();
}

} // namespace qn

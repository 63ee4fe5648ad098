/*
 * Keeps one process-wide paint pump under a mutex. ProcessPaintMessages copies the pump while
 * holding the lock and runs the copy unlocked, so the pump itself may reset the slot.
 */
#include "foundation/base/paintpump.h"

#include <mutex>

namespace qn {

namespace {
std::mutex g_mutex;
std::function<void()> g_pump;
} // namespace

void SetPaintMessagePump(std::function<void()> pump)
{
    std::lock_guard lock(g_mutex);
    g_pump = std::move(pump);
}

void ProcessPaintMessages()
{
    std::function<void()> pump;
    {
        std::lock_guard lock(g_mutex);
        pump = g_pump;
    }
    if (pump)
        pump();
}

} // namespace qn

/*
 * Keeps one process-wide busy-cursor handler under a mutex and forwards BeginBusyCursor and
 * EndBusyCursor to it as true and false.
 */
#include "foundation/base/busycursor.h"

#include <mutex>

namespace qn {

namespace {
std::mutex g_mutex;
TBusyCursorHandler g_handler;

void notify(bool busy)
{
    TBusyCursorHandler handler;
    {
        std::lock_guard lock(g_mutex);
        // The handler is copied under the lock and called after the lock is released, so a handler
        // may replace the slot without deadlocking.
        handler = g_handler;
    }
    if (handler)
        handler(busy);
}
} // namespace

void SetBusyCursorHandler(TBusyCursorHandler handler)
{
    std::lock_guard lock(g_mutex);
    g_handler = std::move(handler);
}

void BeginBusyCursor() { notify(true); }
void EndBusyCursor() { notify(false); }

} // namespace qn

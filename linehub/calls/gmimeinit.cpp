/*
 * Runs g_mime_init once per process, whichever thread asks first.
 */
#include "linehub/calls/gmimeinit.h"

#include <gmime/gmime.h>

#include <mutex>

namespace qn {

void EnsureGMimeInitialized()
{
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

} // namespace qn

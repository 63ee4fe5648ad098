/*
 * Signal 0 only probes; EPERM means the process exists but belongs to another user.
 */
#include "datagate/engine/processalive.h"

#include <cerrno>
#include <csignal>

namespace qn {

bool ProcessAlive(qint64 pid)
{
    if (pid <= 0)
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

} // namespace qn

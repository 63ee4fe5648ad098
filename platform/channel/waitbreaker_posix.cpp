#include "platform/channel/waitbreaker.h"

#include "platform/channel/localsocket_posix.h"

#include <cerrno>

#include <sys/eventfd.h>
#include <unistd.h>

namespace qn {

// Without a handle nothing can be cut: the waits still end at their time-outs.
TWaitBreaker::TWaitBreaker()
    : m_handle(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

TWaitBreaker::~TWaitBreaker()
{
    if (m_handle >= 0)
        ::close(m_handle);
}

void TWaitBreaker::WatchOnThisThread() const
{
    SetThreadStopHandle(m_handle);
}

void TWaitBreaker::Raise()
{
    if (m_handle < 0)
        return;
    const eventfd_t one = 1;
    while (::eventfd_write(m_handle, one) < 0 && errno == EINTR) {
    }
}

} // namespace qn

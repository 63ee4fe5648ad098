/*
 * Classifies errno values as transient and reruns an operation while it returns one, sleeping
 * between attempts through the injected sleep or the thread.
 */
#include "foundation/base/retrypolicy.h"

#include <cerrno>
#include <thread>

namespace qn {

bool IsTransientFileError(int error)
{
    switch (error) {
    case EBUSY:
    case ETXTBSY:
    case EAGAIN:
    case EINTR:
        return true;
    default:
        return false;
    }
}

int TRetryPolicy::run(const std::function<int()>& op) const
{
    int result = 0;
    for (int attempt = 1;; ++attempt) {
        result = op();
        // With attempts 3 and EBUSY every time, op runs three times with two sleeps; with attempts
        // at 0 or below, op still runs once.
        if (result == 0 || !IsTransientFileError(result) || attempt >= attempts)
            return result;
        if (sleep)
            sleep(delay);
        else
            std::this_thread::sleep_for(delay);
    }
}

} // namespace qn

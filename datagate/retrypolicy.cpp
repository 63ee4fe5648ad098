/*
 * Repeats the work until it returns; only engine errors retry it, each followed by the pause or a
 * real sleep, and the last try's error is raised.
 */
#include "datagate/retrypolicy.h"

#include "datagate/adsdatabaseerror.h"

#include <QThread>

namespace qn {

void TRetryPolicy::Run(const std::function<void()>& work) const
{
    for (int attempt = 1;; ++attempt) {
        try {
            work();
            return;
        } catch (const EADSDatabaseError&) {
            if (attempt >= tries)
                throw;
        }
        if (pause)
            pause(pauseMs);
        else
            QThread::msleep(static_cast<unsigned long>(pauseMs));
    }
}

} // namespace qn

/*
 * Runs a piece of work and, while it throws the engine's database error, runs it again after the
 * policy's delay until its attempt count is used up, then lets that error through.
 */
#include "datagate/services/datasetretry.h"

#include "datagate/engine/adsdatabaseerror.h"

#include <thread>

namespace qn {

TRetryPolicy DataSetRetry()
{
    return TRetryPolicy{6, std::chrono::milliseconds(100), {}};
}

void RunRetried(const TRetryPolicy& policy, const std::function<void()>& work)
{
    for (int attempt = 1;; ++attempt) {
        try {
            work();
            return;
        } catch (const EADSDatabaseError&) {
            if (attempt >= policy.attempts)
                throw;
        }
        if (policy.sleep)
            policy.sleep(policy.delay);
        else
            std::this_thread::sleep_for(policy.delay);
    }
}

} // namespace qn

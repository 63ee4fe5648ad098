#pragma once

#include <chrono>
#include <functional>

namespace qn {

// How file access that another program may block is retried. Only transient errors are
// retried (the file busy, the call interrupted or told to try again); a permanent one (no
// such file, no permission, disk full) fails at once without waiting. Tests inject sleep.
struct TRetryPolicy {
    int attempts = 100;
    std::chrono::milliseconds delay{100};
    std::function<void(std::chrono::milliseconds)> sleep; // empty: the thread sleeps

    // Runs op (which returns 0 or an errno value) until it succeeds, fails permanently or
    // the attempts are used up; returns its last result.
    int run(const std::function<int()>& op) const;
};

bool IsTransientFileError(int error);

} // namespace qn

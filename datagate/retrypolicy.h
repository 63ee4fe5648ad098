#pragma once

#include <functional>

namespace qn {

// Data set operations that another program may block are tried again: by default 6 tries
// 100 ms apart. Tests pass a pause that does not sleep.
struct TRetryPolicy {
    int tries = 6;
    int pauseMs = 100;
    std::function<void(int milliseconds)> pause;

    // Runs the work; a failure is tried again until the tries are used up, then raised.
    void Run(const std::function<void()>& work) const;
};

} // namespace qn

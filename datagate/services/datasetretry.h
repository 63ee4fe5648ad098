#pragma once

#include "foundation/base/retrypolicy.h"

#include <functional>

namespace qn {

// Data set operations that another program may block are tried again: 6 tries 100 ms apart.
TRetryPolicy DataSetRetry();

// Runs the work; an engine error is tried again until the policy's attempts are used up,
// then raised.
void RunRetried(const TRetryPolicy& policy, const std::function<void()>& work);

} // namespace qn

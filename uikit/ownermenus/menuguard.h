#pragma once

#include <functional>

namespace qn {

// Runs a menu handler; an exception it throws is logged and goes no further, so it never
// crosses the event loop.
void RunMenuHandler(const std::function<void()>& handler);

} // namespace qn

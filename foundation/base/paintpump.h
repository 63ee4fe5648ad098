#pragma once

#include <functional>

namespace qn {

// Long loops on the GUI thread (copies, waiting for a program) let the window repaint
// between steps. Foundation links no GUI: window programs fill the slot at start-up with a
// pump that dispatches pending paint work only. Without a pump the call does nothing.
void SetPaintMessagePump(std::function<void()> pump);
void ProcessPaintMessages();

} // namespace qn

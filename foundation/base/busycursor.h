#pragma once

#include <functional>

namespace qn {

// The busy cursor of long file operations. Foundation links no GUI: window programs fill
// the slot at start-up with a handler that shows the cursor (busy true) or the default one
// (busy false). Without a handler the calls do nothing.
constexpr int kBusyCursorId = -4995;

using TBusyCursorHandler = std::function<void(bool busy)>;
void SetBusyCursorHandler(TBusyCursorHandler handler);

// No nesting: the first EndBusyCursor brings the default cursor back.
void BeginBusyCursor();
void EndBusyCursor();

// Shows the busy cursor for its lifetime, also when an exception passes.
class TBusyCursorScope {
public:
    TBusyCursorScope() { BeginBusyCursor(); }
    ~TBusyCursorScope() { EndBusyCursor(); }
    TBusyCursorScope(const TBusyCursorScope&) = delete;
    TBusyCursorScope& operator=(const TBusyCursorScope&) = delete;
};

} // namespace qn

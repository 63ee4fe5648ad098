#pragma once

#include <memory>

class QWidget;

namespace qn {

// What the window system tells and does about the stacking of the program's own windows.
class IWindowStack {
public:
    virtual ~IWindowStack() = default;
    // True when another visible window of this program lies above the window.
    virtual bool OwnWindowAbove(const QWidget* window) const = 0;
    // Puts the window on top of the others: above every window for a moment, then back to a
    // normal window, raised and drawn again.
    virtual void BringToFront(QWidget* window) = 0;
};

// The running window system's stack: on X11 the stacking order the window manager keeps
// ("_NET_CLIENT_LIST_STACKING", or the root window's children without one). Elsewhere
// (Wayland, offscreen) no program learns the order, and this one never finds a window above.
std::unique_ptr<IWindowStack> MakeWindowStack();

} // namespace qn

/*
 * Calls a menu handler, logging and swallowing anything it throws. An empty handler does nothing.
 */
#include "uikit/ownermenus/menuguard.h"

#include <QtGlobal>

#include <exception>

namespace qn {

void RunMenuHandler(const std::function<void()>& handler)
{
    if (!handler)
        return;
    try {
        handler();
    } catch (const std::exception& error) {
        qWarning("menu handler failed: %s", error.what());
    } catch (...) {
        qWarning("menu handler failed");
    }
}

} // namespace qn

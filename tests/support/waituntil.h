#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

namespace qn::test {

// Runs the event loop until the condition holds; false once timeoutMs have passed without it.
inline bool WaitUntil(const std::function<bool()>& condition, int timeoutMs, int sliceMs = 5)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!condition()) {
        if (elapsed.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, sliceMs);
    }
    return true;
}

} // namespace qn::test

#include "uikit/app/screenbusycursor.h"

#include "foundation/base/busycursor.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using namespace qn;

// A worker's busy cursor shows on the GUI thread; the first end brings the default back.
TEST(ScreenBusyCursor, CallsFromAWorkerShowOnTheGuiThread)
{
    const TWaitCursors cursors;
    TScreenBusyCursor busy(cursors);
    busy.Install();
    std::thread([] {
        BeginBusyCursor();
        BeginBusyCursor();
    }).join();
    EXPECT_FALSE(busy.Shown()) << "nothing happens on the worker";
    QCoreApplication::processEvents();
    EXPECT_TRUE(busy.Shown());
    EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
    std::thread([] { EndBusyCursor(); }).join();
    QCoreApplication::processEvents();
    EXPECT_FALSE(busy.Shown());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// At the end of a program a worker may still report while the GUI thread frees the busy
// cursor: the worker never touches the object (the sanitizer build catches a freed one).
TEST(ScreenBusyCursor, AWorkerReportingWhileTheCursorIsFreedTouchesNothing)
{
    const TWaitCursors cursors;
    std::atomic<bool> stop = false;
    std::thread worker([&stop] {
        while (!stop.load()) {
            BeginBusyCursor();
            EndBusyCursor();
        }
    });
    for (int round = 0; round < 3000; ++round) {
        auto busy = std::make_unique<TScreenBusyCursor>(cursors);
        busy->Install();
        QThread::yieldCurrentThread();
        busy.reset();
        if (round % 100 == 0)
            QCoreApplication::processEvents();
    }
    stop = true;
    worker.join();
    QCoreApplication::processEvents();
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

} // namespace

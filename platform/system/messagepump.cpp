#include "platform/system/messagepump.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace qn {

bool PumpMessagesFor(int milliseconds)
{
    QEventLoop loop;
    bool timedOut = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    timer.start(qMax(0, milliseconds));
    const int code = loop.exec();
    if (timedOut)
        return false;
    // Only QCoreApplication::exit() ends this loop otherwise: hand it on to the outer loop.
    PostQuit(code);
    return true;
}

void PostQuit(int exitCode)
{
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [exitCode] { QCoreApplication::exit(exitCode); }, Qt::QueuedConnection);
}

} // namespace qn

#include "uikit/screens/monitorlayout.h"

#include <QGuiApplication>
#include <QScreen>

namespace qn {

namespace {

TMonitor MonitorOf(const QScreen* screen)
{
    return {screen->geometry(), screen->availableGeometry(), screen->name(), screen->logicalDotsPerInch()};
}

} // namespace

TMonitorLayout ReadMonitorLayout()
{
    TMonitorLayout layout;
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (primary == nullptr)
        return layout;
    layout.append(MonitorOf(primary));
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen != primary)
            layout.append(MonitorOf(screen));
    }
    return layout;
}

} // namespace qn

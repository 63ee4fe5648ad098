#include "uikit/screens/monitorlayout.h"

#include "uikit/screens/desktopreservations.h"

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
    // With several monitors Qt gives each its whole area: the panels are taken off here.
    if (const std::optional<TDesktopReservations> reserved = ReadDesktopReservations())
        layout = WithDesktopWorkAreas(layout, *reserved);
    return layout;
}

} // namespace qn

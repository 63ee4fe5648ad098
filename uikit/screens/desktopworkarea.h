#pragma once

#include "uikit/screens/monitorlayout.h"

#include <QList>
#include <QRect>

#include <optional>

namespace qn {

// A part of the screen that a panel or dock keeps for itself along one edge of the screen.
struct TStrut {
    enum class Edge { Left, Right, Top, Bottom };
    Edge edge = Edge::Top;
    QRect rect; // in screen coordinates
};

// What the desktop keeps from the windows: the panels' struts and the work area that the
// window manager announces for the whole screen.
struct TDesktopReservations {
    QList<TStrut> struts;
    std::optional<QRect> announcedWorkArea;
};

// Each monitor's work area: its bounds less the struts that lie on it. Where no panel says
// what it keeps, the announced work area is taken for each monitor as far as it covers it.
TMonitorLayout WithDesktopWorkAreas(TMonitorLayout layout, const TDesktopReservations& reserved);

} // namespace qn

#pragma once

#include <QList>
#include <QRect>
#include <QString>

namespace qn {

// One monitor as placement sees it: its bounds, the part of it that windows may use (without
// panels and task bars), its name and its logical dots per inch.
struct TMonitor {
    QRect bounds;
    QRect workArea;
    QString name;
    qreal dpi = 96;
};

// The monitors in list order; index 0 is the primary one. Placement works on this data, so
// tests pass any layout they like.
using TMonitorLayout = QList<TMonitor>;

// The layout of the screens the application sees now, the primary screen first.
TMonitorLayout ReadMonitorLayout();

} // namespace qn

#pragma once

#include "uikit/screens/monitorlayout.h"

#include <QPoint>
#include <QRect>

#include <optional>

class QWidget;

namespace qn {

// Placement of real windows by the rules of monitorplacement.h. The layout defaults to the
// screens of the moment; tests pass their own.

// The program's main form, whose monitor counts when no form is active.
void SetMainForm(QWidget* form);
QWidget* MainForm();

// A form that opens centred on its monitor; the mark goes once the form was placed.
void SetScreenCentred(QWidget* form, bool centred);
bool IsScreenCentred(const QWidget* form);

// The screen rectangle a control covers (a window's frame included).
QRect ScreenRectOf(const QWidget* control);

int MonitorIndexOf(const QWidget* control, const TMonitorLayout& layout = ReadMonitorLayout());

// Moves the form onto the target monitor (centred forms are centred there); without force a
// frameless form is left alone.
void KeepFormOnMonitor(QWidget* form, bool force, const TMonitorLayout& layout = ReadMonitorLayout());
// One placement on the given monitor, or by the active form when the main form is visible
// (or the index is -1).
void PlaceFormOnMonitor(QWidget* form, int index, const TMonitorLayout& layout = ReadMonitorLayout());
// Moves and sizes a window to the wanted rectangle (of a top-level window: its frame
// included, once the window manager framed it), kept on the target monitor; nothing happens
// without a target.
void KeepWindowRectOnMonitor(QWidget* window, const QRect& wanted, const TMonitorLayout& layout = ReadMonitorLayout());

int MonitorRelativeCoordinate(const QWidget* control, int value, bool horizontal,
                              const TMonitorLayout& layout = ReadMonitorLayout());
// The monitor nearest to the point; none for an empty layout.
std::optional<TMonitor> MonitorInfoAtPoint(const QPoint& point, const TMonitorLayout& layout = ReadMonitorLayout());

} // namespace qn

#pragma once

#include <QByteArray>
#include <QMargins>

#include <optional>

class QWidget;

namespace qn {

// The frame that the window manager says it put around a window (_NET_FRAME_EXTENTS). Qt's
// own idea of a frame is taken from the window tree while the manager is still building the
// frame (a frame of 1x1, or one whose client is not yet moved into it) and is kept until the
// window next moves, so only the manager's word counts.

// The announced frame of the top-level window; none outside X11 or before it was announced.
std::optional<QMargins> AnnouncedFrame(const QWidget* window);
// Whether the window manager announces the frames it puts around windows.
bool WindowManagerAnnouncesFrames();
// Whether the native event tells that the frame of that X window was announced.
bool IsFrameAnnouncement(const QByteArray& eventType, void* message, quint32 windowId);

} // namespace qn

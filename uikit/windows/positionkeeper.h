#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QSet>

namespace qn {

// Keeps Qt's idea of where the program's top-level windows lie in step with the X server.
// For a real ConfigureNotify Qt asks the server where the window is at the moment it
// handles the event; a program that handles it late may ask while the window manager has
// just put the window into its frame and not yet moved the frame to the place. Window
// managers that send no notice of their own afterwards (openbox, for a window placed before
// it was mapped) leave Qt's position at the frame's first corner, and every popup placed
// through mapToGlobal opens off its button. After Qt has handled a window's map, reparent,
// expose or real configure notice, the keeper asks the server once more and, where the
// answers differ, tells Qt the window's true place as a window manager does: with a
// synthetic ConfigureNotify. Does nothing outside X11.
class TWindowPositionKeeper : public QObject, public QAbstractNativeEventFilter {
public:
    TWindowPositionKeeper();
    ~TWindowPositionKeeper() override;
    TWindowPositionKeeper(const TWindowPositionKeeper&) = delete;
    TWindowPositionKeeper& operator=(const TWindowPositionKeeper&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    // Compares the window's position with the server's and corrects Qt where they differ;
    // true when it sent a correction.
    static bool Resync(quint32 windowId);

private:
    void ScheduleCheck(quint32 windowId);

    QSet<quint32> m_pending;
};

} // namespace qn

#pragma once

#include <QPoint>
#include <QString>

#include <cstdint>

struct xcb_connection_t;

namespace qn::test {

// A window manager that a test drives step by step on its own X server: it puts a client into
// a frame as a reparenting window manager does (openbox), and moves and shows the frame only
// when the test says so. What the client handles between those steps is then no race.
class FramingManager {
public:
    explicit FramingManager(const QString& display);
    ~FramingManager();
    FramingManager(const FramingManager&) = delete;
    FramingManager& operator=(const FramingManager&) = delete;

    // False when the server could not be reached or another window manager runs.
    bool Ready() const { return m_ready; }

    // Handles requests for the time given: configure requests are granted as asked, a map
    // request is remembered. The window that asked to be mapped; 0 when none did in time.
    uint32_t WaitForMapRequest(int timeoutMs);
    // Puts the client into a new, unmapped frame at the screen's corner and maps it there, as
    // a window manager does when it takes a window over; the client is then lined up in the
    // frame's corner and made a pixel narrower, which reaches it as a real ConfigureNotify
    // that only this step sends.
    void Frame(uint32_t client);
    // Moves the frame to the place and shows it, without a synthetic ConfigureNotify: openbox
    // sends none for a window that it leaves where the program put it.
    void ShowFrameAt(const QPoint& place);

    // Where the server has the window, in root coordinates.
    QPoint RootPosition(uint32_t window) const;

private:
    void HandleEvents();

    xcb_connection_t* m_connection = nullptr;
    uint32_t m_root = 0;
    uint32_t m_frame = 0;
    uint32_t m_mapRequested = 0;
    bool m_ready = false;
};

} // namespace qn::test

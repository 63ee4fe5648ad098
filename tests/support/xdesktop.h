#pragma once

#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace qn::test {

// Pixels read from the screen, row by row, each 0xRRGGBB.
struct TScreenPixels {
    int width = 0;
    int height = 0;
    std::vector<quint32> rgb;

    quint32 At(int x, int y) const { return rgb[size_t(y) * size_t(width) + size_t(x)]; }
};

// A private X server (Xvfb) with a window manager (openbox) for the tests that only a real
// desktop shows: minimising, mapping, placement by the window manager. The X tools that the
// test drives (xdotool, xprop) run against it. Everything goes with the object.
class XDesktop {
public:
    // A screen of that size in pixels.
    explicit XDesktop(QSize screen = QSize(1280, 800))
        : m_screen(screen)
    {
    }
    ~XDesktop();
    XDesktop(const XDesktop&) = delete;
    XDesktop& operator=(const XDesktop&) = delete;

    // The programs a desktop needs; what is missing, for a test that skips without them.
    static QStringList MissingTools();
    // Starts the server on a free display and the window manager on it; false (with the
    // reason in Error()) when either does not come up within the time-out.
    bool Start(int timeoutMs = 20000);
    // The server alone, for a test that plays the window manager itself.
    bool StartServer(int timeoutMs = 20000);
    QString Error() const { return m_error; }
    // ":<number>", for the DISPLAY of the programs under test.
    QString Display() const { return u':' + QString::number(m_display); }

    // Runs an X tool on the display; its standard output, none when it fails.
    std::optional<QString> Run(const QString& tool, const QStringList& arguments, int timeoutMs = 10000) const;
    // The first window of that title that is mapped and viewable; none when there is none.
    std::optional<QString> VisibleWindow(const QString& title) const;
    // A window's place on the screen (its inside, without a frame); none when it is gone.
    std::optional<QRect> WindowGeometry(const QString& window) const;
    // A window's place on the screen as the server has it (xwininfo), without a frame.
    std::optional<QRect> ClientGeometry(const QString& window) const;
    // A window's place on the screen with the frame the window manager put around it (its
    // _NET_FRAME_EXTENTS); none when it is gone or not framed.
    std::optional<QRect> FramedGeometry(const QString& window) const;
    // The visible top-level windows of a process.
    QStringList VisibleWindowsOf(qint64 pid) const;
    // The colour on the screen at the point as 0xRRGGBB; none when it cannot be read.
    std::optional<quint32> ScreenPixel(const QPoint& point) const;
    // What the screen shows in the rectangle; none when it cannot be read.
    std::optional<TScreenPixels> ScreenImage(const QRect& rect) const;
    // The work area the window manager gives (_NET_WORKAREA of the first desktop).
    std::optional<QRect> WorkArea() const;

private:
    QProcess* Launch(const QString& program, const QStringList& arguments);

    QSize m_screen;
    int m_display = -1;
    QString m_error;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

} // namespace qn::test

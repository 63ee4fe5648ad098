/*
 * Runs a private X desktop for window tests. StartServer launches Xvfb and reads back the display
 * number it chose; Start then launches openbox and waits until it announces itself on the root
 * window. Launched processes are kept in order and ended in reverse. The queries run X
 * command-line tools against that display and parse their text into rectangles or window ids,
 * while ScreenImage reads pixels over its own xcb connection. Any failed tool run gives an empty
 * result.
 */
#include "tests/support/xdesktop.h"

#include "tests/support/programprocesses.h"
#include "tests/support/waituntil.h"

#include <QStandardPaths>

#include <xcb/xcb.h>

#include <array>
#include <cstdlib>

namespace qn::test {

namespace {

// MissingTools checks each of these against the executable search path.
const QStringList kTools = {QStringLiteral("Xvfb"), QStringLiteral("openbox"), QStringLiteral("xdotool"),
                            QStringLiteral("xprop"), QStringLiteral("xwininfo")};

// A rectangle from lines "<name><separator><value>" of a tool's output; names in the order
// left, top, width, height.
QRect ReadRect(const QString& text, QChar separator, const std::array<QStringView, 4>& names)
{
    // Moving keeps the size and setting the size keeps the corner, so the lines may come in any
    // order: X=10, Y=20, WIDTH=300, HEIGHT=200 gives QRect(10, 20, 300, 200). A name that is
    // absent leaves QRect's default for its part.
    QRect read;
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
        const QString name = line.section(separator, 0, 0).trimmed();
        // A line without the separator yields the whole line as name and 0 as value.
        const int value = line.section(separator, 1).trimmed().toInt();
        if (name == names[0])
            read.moveLeft(value);
        else if (name == names[1])
            read.moveTop(value);
        else if (name == names[2])
            read.setWidth(value);
        else if (name == names[3])
            read.setHeight(value);
    }
    return read;
}

} // namespace

XDesktop::~XDesktop()
{
    // The window manager first, then the server it runs on.
    for (auto it = m_processes.rbegin(); it != m_processes.rend(); ++it)
        EndProcess(**it);
}

QStringList XDesktop::MissingTools()
{
    QStringList missing;
    for (const QString& tool : kTools) {
        if (QStandardPaths::findExecutable(tool).isEmpty())
            missing.append(tool);
    }
    return missing;
}

QProcess* XDesktop::Launch(const QString& program, const QStringList& arguments)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), Display());
    process->setProcessEnvironment(environment);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Standard output is discarded and standard error goes to the test's own.
    process->setStandardOutputFile(QProcess::nullDevice());
    process->start(program, arguments);
    QProcess* raw = process.get();
    // The process is kept even when it did not start, so the destructor still ends it; the caller
    // then gets null.
    m_processes.push_back(std::move(process));
    return raw->waitForStarted(5000) ? raw : nullptr;
}

bool XDesktop::Start(int timeoutMs)
{
    if (!StartServer(timeoutMs))
        return false;
    QProcess* manager = Launch(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    // openbox counts as up once the root window carries _NET_SUPPORTING_WM_CHECK, polled every 50
    // ms with each xprop run limited to 2 seconds.
    const bool managerUp = manager && WaitUntil([this] {
        const std::optional<QString> check = Run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")}, 2000);
        return check && check->contains(QStringLiteral("window id"));
    }, timeoutMs, 50);
    if (!managerUp) {
        m_error = QStringLiteral("openbox did not start on ") + Display();
        return false;
    }
    return true;
}

bool XDesktop::StartServer(int timeoutMs)
{
    // The server picks a free display itself and says its number on standard output once it
    // takes clients: a number chosen here could be taken by a test started at the same moment,
    // whose server would then answer for ours. Without -noreset the server starts anew
    // whenever its last client leaves (an X tool the test ran) and closes whoever connects
    // meanwhile.
    auto server = std::make_unique<QProcess>();
    server->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server->start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                           QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(m_screen.width()).arg(m_screen.height()), QStringLiteral("-nolisten"),
                                           QStringLiteral("tcp"), QStringLiteral("-noreset")});
    QProcess* raw = server.get();
    m_processes.push_back(std::move(server));
    QByteArray said;
    // "-displayfd 1" makes Xvfb write its display number and a newline to standard output. The
    // wait ends at that newline or when the server exits; the slice is zero because
    // waitForReadyRead already blocks up to 50 ms.
    const bool numberSaid = raw->waitForStarted(5000) && WaitUntil([&] {
        raw->waitForReadyRead(50);
        said += raw->readAllStandardOutput();
        return said.contains('\n') || raw->state() == QProcess::NotRunning;
    }, timeoutMs, 0);
    bool isNumber = false;
    // Output "99\n" gives display 99; an early exit, or text that is not a number, leaves -1 and
    // an error.
    m_display = numberSaid ? said.trimmed().toInt(&isNumber) : -1;
    if (!isNumber) {
        m_display = -1;
        m_error = QStringLiteral("Xvfb did not start");
        return false;
    }
    return true;
}

std::optional<QString> XDesktop::Run(const QString& tool, const QStringList& arguments, int timeoutMs) const
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), Display());
    process.setProcessEnvironment(environment);
    process.start(tool, arguments);
    // A tool that overruns is killed; like a crash or a non-zero exit code, this gives nullopt, so
    // only a clean run yields its output.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(2000);
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

std::optional<QString> XDesktop::VisibleWindow(const QString& title) const
{
    // The title is anchored at both ends, so a window whose title merely contains it does not
    // match. When several windows match, the first listed one is used.
    const std::optional<QString> found = Run(QStringLiteral("xdotool"),
        {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), u'^' + title + u'$'});
    if (!found || found->trimmed().isEmpty())
        return std::nullopt;
    return found->trimmed().section(u'\n', 0, 0);
}

std::optional<QRect> XDesktop::WindowGeometry(const QString& window) const
{
    const std::optional<QString> shell
        = Run(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
    if (!shell)
        return std::nullopt;
    // Lines such as "X=10" and "WIDTH=300" are read with '=' as the separator.
    return ReadRect(*shell, u'=', {u"X", u"Y", u"WIDTH", u"HEIGHT"});
}

std::optional<QRect> XDesktop::ClientGeometry(const QString& window) const
{
    // xwininfo's absolute corner: xdotool adds the place inside the frame once more.
    const std::optional<QString> info = Run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
    if (!info)
        return std::nullopt;
    // Lines such as "Absolute upper-left X:  10" are read with ':'; the relative corner lines have
    // other names and are ignored.
    return ReadRect(*info, u':', {u"Absolute upper-left X", u"Absolute upper-left Y", u"Width", u"Height"});
}

std::optional<QRect> XDesktop::FramedGeometry(const QString& window) const
{
    const std::optional<QRect> inside = ClientGeometry(window);
    const std::optional<QString> extents
        = Run(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("_NET_FRAME_EXTENTS")});
    if (!inside || !extents || !extents->contains(u'='))
        return std::nullopt;
    // "_NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom"
    const QStringList sides = extents->section(u'=', 1).split(u',');
    if (sides.size() != 4)
        return std::nullopt;
    // The extents come as left, right, top, bottom. A client at (100, 50, 300, 200) with extents
    // 1, 1, 20, 1 grows to (99, 30, 302, 221).
    return inside->adjusted(-sides[0].trimmed().toInt(), -sides[2].trimmed().toInt(), sides[1].trimmed().toInt(),
        sides[3].trimmed().toInt());
}

QStringList XDesktop::VisibleWindowsOf(qint64 pid) const
{
    const std::optional<QString> found = Run(QStringLiteral("xdotool"),
        {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), QString::number(pid)});
    // Each output line is one window id; a failed run gives an empty list.
    return found ? found->split(u'\n', Qt::SkipEmptyParts) : QStringList();
}

std::optional<TScreenPixels> XDesktop::ScreenImage(const QRect& rect) const
{
    // A fresh connection is made on each call and closed before returning; a failed connection or
    // an empty rectangle gives nullopt.
    xcb_connection_t* connection = xcb_connect(Display().toLatin1().constData(), nullptr);
    std::optional<TScreenPixels> pixels;
    if (!xcb_connection_has_error(connection) && !rect.isEmpty()) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        xcb_get_image_reply_t* image = xcb_get_image_reply(connection,
            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, int16_t(rect.x()), int16_t(rect.y()),
                uint16_t(rect.width()), uint16_t(rect.height()), ~0u),
            nullptr);
        // The server's 24-bit screens hand out 32-bit pixels, blue first, rows without padding.
        const size_t count = size_t(rect.width()) * size_t(rect.height());
        // Only a depth-24 reply holding four bytes per pixel is used; anything else, including a
        // failed request, gives nullopt.
        if (image && image->depth == 24 && size_t(xcb_get_image_data_length(image)) >= count * 4) {
            const uint8_t* bytes = xcb_get_image_data(image);
            pixels = TScreenPixels {rect.width(), rect.height(), std::vector<quint32>(count)};
            for (size_t i = 0; i < count; ++i, bytes += 4)
                pixels->rgb[i] = quint32(bytes[2]) << 16 | quint32(bytes[1]) << 8 | bytes[0];
        }
        // xcb replies are released with free, which does nothing for a null reply.
        free(image);
    }
    xcb_disconnect(connection);
    return pixels;
}

std::optional<quint32> XDesktop::ScreenPixel(const QPoint& point) const
{
    // Through ScreenImage, so a failure there gives nullopt here too.
    const std::optional<TScreenPixels> pixels = ScreenImage(QRect(point, QSize(1, 1)));
    if (!pixels)
        return std::nullopt;
    return pixels->At(0, 0);
}

std::optional<QRect> XDesktop::WorkArea() const
{
    // "_NET_WORKAREA(CARDINAL) = left, top, width, height, ..."
    const std::optional<QString> area
        = Run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_WORKAREA")});
    if (!area || !area->contains(u'='))
        return std::nullopt;
    const QStringList values = area->section(u'=', 1).split(u',');
    if (values.size() < 4)
        return std::nullopt;
    // Only the first four values are used, as in "0, 0, 1024, 768, ..." giving QRect(0, 0, 1024,
    // 768).
    return QRect(values[0].trimmed().toInt(), values[1].trimmed().toInt(), values[2].trimmed().toInt(),
        values[3].trimmed().toInt());
}

} // namespace qn::test

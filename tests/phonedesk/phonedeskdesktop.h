#pragma once

// phonedesk from the program folder on a real X server with a window manager (openbox), next
// to linehub: its window as the screen shows it, driven with the pointer and keys.
#include "foundation/files/folders.h"
#include "foundation/ini/usermode.h"
#include "tests/support/programprocesses.h"
#include "tests/support/tempenv.h"
#include "tests/support/waituntil.h"
#include "tests/support/xdesktop.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <optional>

namespace qn::test {

struct PhonedeskDesktop : ::testing::Test {
    TempEnv env;
    XDesktop desktop;
    ProgramProcesses programs;
    QProcess* phonedesk = nullptr;

    void SetUp() override
    {
        const QStringList missing = XDesktop::MissingTools();
        if (!missing.isEmpty())
            GTEST_SKIP() << "no X desktop here, missing: " << missing.join(u' ').toStdString();
        ASSERT_TRUE(desktop.Start()) << desktop.Error().toStdString();
    }

    // phonedesk's settings (its data connection keeps them in the client data root).
    static QString SettingsFolder() { return GetClientRoot(); }
    static bool WriteSetting(const QString& key, int value) { return WriteUserModeInteger(key, value, SettingsFolder()); }
    static bool WriteSetting(const QString& key, bool value) { return WriteUserModeBool(key, value, SettingsFolder()); }
    static int ReadSetting(const QString& key) { return ReadUserModeInteger(key, 0, SettingsFolder()); }

    QStringList X11() const { return {u"DISPLAY="_qs + desktop.Display(), u"QT_QPA_PLATFORM=xcb"_qs}; }

    bool Pointer(const QStringList& arguments) { return desktop.Run(u"xdotool"_qs, arguments).has_value(); }
    bool MoveTo(const QPoint& point)
    {
        return Pointer({u"mousemove"_qs, QString::number(point.x()), QString::number(point.y())});
    }
    // Presses the left button at one point and lets it go at another, through the points between.
    bool DragFromTo(const QPoint& from, const QPoint& to)
    {
        constexpr int kSteps = 6;
        bool moved = MoveTo(from) && Pointer({u"mousedown"_qs, u"1"_qs});
        for (int step = 1; moved && step <= kSteps; ++step)
            moved = MoveTo(from + (to - from) * step / kSteps);
        return Pointer({u"mouseup"_qs, u"1"_qs}) && moved;
    }

    void StartLinehub() { programs.Start(u"linehub"_qs, {}, X11()); }

    // Starts phonedesk and waits until its window is shown and has handled its first events
    // (its caption blinks red from a timer once the window is up); the window's id.
    std::optional<QString> StartPhonedesk()
    {
        phonedesk = programs.Start(u"phonedesk"_qs, {}, X11());
        std::optional<QString> window;
        if (!WaitUntil([&] { return (window = desktop.VisibleWindow(u"TAPI Wählen"_qs)).has_value(); }, 30000))
            return std::nullopt;
        const std::optional<QRect> placed = desktop.WindowGeometry(*window);
        // Below the five pixels that the window's shape leaves out along its top.
        const QPoint caption = placed ? placed->topLeft() + QPoint(placed->width() / 2, 15) : QPoint();
        const bool blinked = placed && WaitUntil([&] {
            const std::optional<quint32> pixel = desktop.ScreenPixel(caption);
            return pixel && *pixel == 0xff0000; // red
        }, 15000);
        return blinked ? window : std::nullopt;
    }

    // Ends phonedesk as a session's end does (SIGTERM) and waits for it.
    bool EndPhonedesk()
    {
        if (phonedesk == nullptr)
            return true;
        phonedesk->terminate();
        const bool ended = phonedesk->waitForFinished(15000);
        phonedesk = nullptr;
        return ended;
    }
};

} // namespace qn::test

/*
 * Checks the server-address flow's decision table and its covering of forms. Each table case runs
 * the flow over a red form with counting hooks, then checks what was stored, restarted and quit
 * and whether the overlay stays. Other tests check the overlay's bounds and greyed colour, and
 * which kinds of window IsCoverableForm accepts.
 */
#include "uikit/connection/serveraddressflow.h"

#include "dataclient/connectsettings.h"
#include "foundation/ini/usermode.h"
#include "tests/support/tempenv.h"

#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

using namespace qn;

namespace {

// A red form the flow must grey while the dialog asks.
struct RedForm : QWidget {
    // The filled red background makes the greyed pixel measurable; show gives the form its frame.
    RedForm()
    {
        QPalette red = palette();
        red.setColor(QPalette::Window, QColor(255, 0, 0));
        setPalette(red);
        setAutoFillBackground(true);
        setGeometry(40, 50, 200, 100);
        show();
    }
};

// "(none)" comes back when nothing was stored.
QString StoredAddress()
{
    return ReadUserModeString(ConnectSettings::kServerAddressKey, u"(none)"_qs);
}

} // namespace

TEST(ServerAddressFlow, ResultChangeAndRestartDecideStoreRestartAndQuit)
{
    // One row per mix of dialog result, answer and wording, with the store, restart and quit the
    // flow must make.
    const struct {
        const char* name;
        int result;
        const char* answer; // the address the dialog gives back; the host is "Server1"
        int restart;
        const char* stored; // "(none)": nothing stored
        bool restarts;
        bool quits;
    } cases[] = {
        {"confirmed new address", 1, "NeuerServer", 0, "neuerserver", true, true},
        {"confirmed, only the case changed", 1, "server1", 0, "(none)", false, false},
        {"confirmed in restart wording", 1, "Server1", 1, "server1", true, true},
        {"confirmed new address in restart wording", 1, "Neu", 1, "neu", true, true},
        {"closed", 2, "NeuerServer", 0, "(none)", false, false},
        {"closed in restart wording", 2, "Server1", 1, "(none)", false, true},
        {"end of program", 3, "NeuerServer", 0, "(none)", false, true},
        {"end of program in restart wording", 3, "Server1", 1, "(none)", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh environment for each case keeps an address stored by one row out of the next.
        test::TempEnv env;
        SetUserModeFolder({}); // the settings of this environment
        RedForm form;
        int asks = 0, restarts = 0, quits = 0;
        std::vector<QWidget*> overlaysWhileAsking;
        TServerAddressFlow* running = nullptr;
        TServerAddressFlowHooks hooks;
        // Checks the arguments, records the overlays while asking, then calls Run again to show
        // that a loss during the dialog is ignored.
        hooks.askServerAddress = [&](QString& address, quint16 port, const QRect& below, bool restartWording) {
            ++asks;
            EXPECT_EQ(address, u"Server1");
            EXPECT_EQ(port, 49263);
            EXPECT_TRUE(below.isNull()); // no splash open
            EXPECT_EQ(restartWording, c.restart == 1);
            overlaysWhileAsking = running->FormBlends().Overlays();
            // This nested call returns at once because the flow is running, so asks stays at 1.
            running->Run(u"Server1"_qs, 49263, c.restart); // a second loss meanwhile asks nothing
            address = QString::fromUtf8(c.answer);
            return c.result;
        };
        hooks.requestRestart = [&restarts] { ++restarts; };
        hooks.quitProgram = [&quits] { ++quits; };
        TServerAddressFlow flow(hooks);
        running = &flow;
        flow.Run(u"Server1"_qs, 49263, c.restart);

        EXPECT_EQ(asks, 1);
        // Only the red form is coverable, so exactly one overlay is expected.
        ASSERT_EQ(overlaysWhileAsking.size(), 1u);
        EXPECT_EQ(StoredAddress(), QString::fromUtf8(c.stored));
        EXPECT_EQ(restarts, c.restarts ? 1 : 0);
        EXPECT_EQ(quits, c.quits ? 1 : 0);
        // A program that ends keeps its forms greyed; one that goes on gets them back.
        EXPECT_EQ(flow.Running(), c.quits);
        EXPECT_EQ(flow.FormBlends().Overlays().size(), c.quits ? 1u : 0u);
    }
}

TEST(FormBlendHandler, CoversFramedVisibleFormsWithTheirGreyedPicture)
{
    RedForm form;
    TFormBlendHandler blends;
    blends.CoverForms();
    const std::vector<QWidget*> overlays = blends.Overlays();
    ASSERT_EQ(overlays.size(), 1u);
    QWidget* overlay = overlays[0];
    // The form's bounds, its frame included.
    ASSERT_NE(form.frameGeometry(), form.geometry()) << "the form has a frame";
    EXPECT_EQ(overlay->frameGeometry(), form.frameGeometry());
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_TRUE(overlay->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Grey with 60 of 255 of the red kept, where the form's inside is.
    const QPoint inside = form.geometry().topLeft() - form.frameGeometry().topLeft();
    EXPECT_EQ(overlay->grab().toImage().pixel(inside + QPoint(20, 20)), qRgb(118, 58, 58));
    EXPECT_FALSE(IsCoverableForm(overlay)); // a second cover leaves overlays alone
    // RemoveAll deletes the overlay, so Overlays is empty right after.
    blends.RemoveAll();
    EXPECT_TRUE(blends.Overlays().empty());
}

TEST(FormBlendHandler, WhichWindowsAreCovered)
{
    const struct {
        const char* name;
        Qt::WindowFlags flags;
        bool show;
        bool minimize;
        bool covered;
    } cases[] = {
        {"window", Qt::Window, true, false, true},
        {"dialog", Qt::Dialog, true, false, true},
        {"hidden", Qt::Window, false, false, false},
        {"minimised", Qt::Window, true, true, false},
        {"frameless", Qt::Window | Qt::FramelessWindowHint, true, false, false},
        {"no system menu", Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint, true, false, false},
        {"system menu", Qt::Window | Qt::CustomizeWindowHint | Qt::WindowSystemMenuHint, true, false, true},
        {"tool window", Qt::Tool, true, false, false},
        {"splash", Qt::SplashScreen, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each window is destroyed at the end of its loop pass, so cases do not see one another.
        QWidget window(nullptr, c.flags);
        if (c.show)
            c.minimize ? window.showMinimized() : window.show();
        EXPECT_EQ(IsCoverableForm(&window), c.covered);
    }
    QWidget parent;
    parent.show();
    // A visible child is not a window, so it is never covered.
    QWidget child(&parent);
    child.show();
    EXPECT_FALSE(IsCoverableForm(&child));
}

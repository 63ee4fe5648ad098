/*
 * Wires a TIO connection to a windowed UI. The constructor completes the flow's hooks with the
 * connection's quit and restart, sends status states to the display, a lost connection to the
 * flow, failures to a message box and the quit to the main form, and registers the status splash
 * class. The destructor clears every callback and the splash class, so the connection no longer
 * calls into this object.
 */
#include "uikit/connection/connectionui.h"

#include "dataclient/io.h"
#include "platform/system/messagepump.h"
#include "uikit/connection/statussplash.h"
#include "uikit/dialogs/messageboxes.h"

namespace qn {

namespace {

// Hooks the caller filled are kept; only empty ones take the connection's quit and restart flag.
TServerAddressFlowHooks WithConnection(TServerAddressFlowHooks hooks, TIO& io)
{
    if (!hooks.quitProgram)
        hooks.quitProgram = [&io] { io.QuitProgram(); };
    if (!hooks.requestRestart)
        hooks.requestRestart = [&io] { io.SetRestartFlag(true); };
    return hooks;
}

} // namespace

TConnectionUi::TConnectionUi(TIO& io, QWidget* mainForm, TServerAddressFlowHooks hooks)
    : m_io(io)
    , m_flow(WithConnection(std::move(hooks), io))
    , m_display(m_flow, [&io](const QString& text) { io.SendStatusEvent(text); })
{
    TSplashList::Instance().RegisterSplashClass([] { return new TStatusSplash; });
    // These lambdas capture this; clearing them in the destructor stops the connection from
    // calling a freed display or flow.
    io.SetStatusCallback([this](int state, const QString& text) { m_display.Show(state, text); });
    io.SetConnectionLost([this](const QString& host, int port, int restart) { m_flow.Run(host, port, restart); });
    io.SetFailureHandler([](const QString& html) { ShowMessageBox(html); });
    // The QPointer skips a main form that is already destroyed; PostQuit runs in both cases.
    io.SetQuitProgram([form = QPointer<QWidget>(mainForm)] {
        if (form)
            form->close();
        PostQuit();
    });
}

TConnectionUi::~TConnectionUi()
{
    m_io.SetStatusCallback({});
    m_io.SetConnectionLost({});
    m_io.SetFailureHandler({});
    m_io.SetQuitProgram({});
    TSplashList::Instance().RegisterSplashClass({});
}

} // namespace qn

/*
 * Runs recovery after a lost connection: Run covers the forms, asks for the address through the
 * hook, then chooses by the result, by whether the address changed ignoring case, and by the
 * restart wording. It either stores the address, requests a restart and quits, or only quits, or
 * uncovers the forms and lets the splashes close. The constructor fills the dialog and storage
 * hooks with the program's defaults; empty quit and restart hooks are skipped.
 */
#include "uikit/connection/serveraddressflow.h"

#include "dataclient/connectsettings.h"
#include "foundation/ini/usermode.h"
#include "uikit/overlay/splashlist.h"
#include "uikit/serverdialog/serverdlg.h"

#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcServerAddressFlow, "qn.uikit.serveraddressflow")

namespace qn {

namespace {

// How long the splashes stay once the flow is over.
constexpr int kSplashCloseDelayMs = 2000;

} // namespace

TServerAddressFlow::TServerAddressFlow(TServerAddressFlowHooks hooks) : m_hooks(std::move(hooks))
{
    if (!m_hooks.askServerAddress)
        m_hooks.askServerAddress = AskServerAddress;
    if (!m_hooks.storeAddress) {
        m_hooks.storeAddress = [](const QString& address) {
            return WriteUserModeString(ConnectSettings::kServerAddressKey, address);
        };
    }
}

void TServerAddressFlow::Run(const QString& host, int port, int restart)
{
    // The dialog's loop runs the connection's timers: a second loss meanwhile asks nothing more.
    if (m_running)
        return;
    m_running = true;
    m_blends.CoverForms();

    const bool restartWording = restart == 1;
    QString address = host;
    // The port is clamped into the quint16 range, e.g. 70000 gives 65535 and -1 gives 0.
    const int result = m_hooks.askServerAddress(address, quint16(std::clamp(port, 0, 65535)),
                                                TSplashList::Instance().GetSplashBounds(), restartWording);
    // The comparison ignores case, so "server1" against "Server1" counts as unchanged.
    const bool changed = address.toLower() != host.toLower();
    // In restart wording a confirmed address is stored even when unchanged; the stored text is
    // always lower-cased.
    if (result == 1 && (changed || restartWording)) {
        if (!m_hooks.storeAddress(address.toLower()))
            qCWarning(lcServerAddressFlow) << "the server address could not be stored:" << address;
        if (m_hooks.requestRestart)
            m_hooks.requestRestart();
        if (m_hooks.quitProgram)
            m_hooks.quitProgram();
        return;
    }
    // Returning here and above leaves m_running true and the forms covered, so later calls do
    // nothing until the program ends.
    if (result == 3 || restartWording) {
        if (m_hooks.quitProgram)
            m_hooks.quitProgram();
        return;
    }
    // Only this path, closed in normal wording, uncovers the forms and lets the flow run again.
    m_blends.RemoveAll();
    TSplashList::Instance().SplashListNotify(kSplashCloseDelayMs);
    m_running = false;
}

} // namespace qn

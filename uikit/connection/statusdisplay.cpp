/*
 * Turns a connection state into feedback: a bold splash for states 1 and 2, then the text to the
 * status event when one was given.
 */
#include "uikit/connection/statusdisplay.h"

#include "uikit/connection/serveraddressflow.h"
#include "uikit/overlay/splashlist.h"

namespace qn {

namespace {

constexpr int kSplashCloseDelayMs = 2000;

} // namespace

TStatusDisplay::TStatusDisplay(TServerAddressFlow& flow, std::function<void(const QString& text)> statusEvent)
    : m_flow(flow)
    , m_statusEvent(std::move(statusEvent))
{
}

void TStatusDisplay::Show(int state, const QString& text)
{
    // While the flow runs, even the status event is skipped, not only the splash.
    if (m_flow.Running())
        return;
    if (state == 1 || state == 2) {
        TSplashList& splashes = TSplashList::Instance();
        splashes.ShowSplash({QStringLiteral("<b>") + text + QStringLiteral("</b>")}, true, nullptr, nullptr);
        splashes.SplashListNotify(kSplashCloseDelayMs);
        m_flow.FormBlends().RemoveAll();
    }
    if (m_statusEvent)
        m_statusEvent(text);
}

} // namespace qn

#pragma once

#include <QString>

#include <functional>

namespace qn {

class TServerAddressFlow;

// Shows the connection's states: on "connecting" (1) and "connected" (2) a splash with the
// state's text that closes after 2 s (the forms' overlays go), and every state's text to the
// status event. Quiet while the server-address flow runs.
class TStatusDisplay {
public:
    TStatusDisplay(TServerAddressFlow& flow, std::function<void(const QString& text)> statusEvent);

    void Show(int state, const QString& text);

private:
    TServerAddressFlow& m_flow;
    std::function<void(const QString&)> m_statusEvent;
};

} // namespace qn

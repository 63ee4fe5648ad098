#pragma once

#include "uikit/connection/formblendhandler.h"

#include <QRect>
#include <QString>

#include <functional>

namespace qn {

// What the server-address flow works with. Empty hooks take the program's own: the server
// dialog, the connection's address setting; quit and restart have no default.
struct TServerAddressFlowHooks {
    // Asks for the address (changed in place), the dialog placed under the rectangle; gives
    // 1 confirmed, 2 closed, 3 end of program.
    std::function<int(QString& address, quint16 port, const QRect& below, bool restartWording)> askServerAddress;
    std::function<void()> quitProgram;
    std::function<void()> requestRestart;
    // Keeps the new address for the next start; false when it could not be stored.
    std::function<bool(const QString& address)> storeAddress;
};

// What runs when the connection is lost: the program's forms are greyed, the server dialog
// asks for the address, and a new address is stored and the program restarted, or the program
// ends, or (closed, nothing changed) the forms come back.
class TServerAddressFlow {
public:
    explicit TServerAddressFlow(TServerAddressFlowHooks hooks = {});

    // Host and port of the lost connection; restart 1 asks in restart wording, where the
    // program ends whatever the answer. A call while the flow runs does nothing.
    void Run(const QString& host, int port, int restart);
    // Also true after a run that ends the program: the forms stay greyed until then.
    bool Running() const { return m_running; }
    TFormBlendHandler& FormBlends() { return m_blends; }

private:
    TServerAddressFlowHooks m_hooks;
    TFormBlendHandler m_blends;
    bool m_running = false;
};

} // namespace qn

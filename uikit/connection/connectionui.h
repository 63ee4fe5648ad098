#pragma once

#include "uikit/connection/serveraddressflow.h"
#include "uikit/connection/statusdisplay.h"

#include <QPointer>

namespace qn {

class TIO;

// The connection's callbacks for a program with windows: the status display with its splash,
// the server-address flow when the connection is lost, failures in a message box, and a quit
// that closes the main form. A build that talks to a remote server installs it; the programs
// here work in direct file mode and leave the flow off.
class TConnectionUi {
public:
    // Hooks left empty take the connection's quit and restart flag and the server dialog.
    TConnectionUi(TIO& io, QWidget* mainForm = nullptr, TServerAddressFlowHooks hooks = {});
    // Takes its callbacks back from the connection.
    ~TConnectionUi();
    TConnectionUi(const TConnectionUi&) = delete;
    TConnectionUi& operator=(const TConnectionUi&) = delete;

    TServerAddressFlow& Flow() { return m_flow; }

private:
    TIO& m_io;
    TServerAddressFlow m_flow;
    TStatusDisplay m_display;
};

} // namespace qn

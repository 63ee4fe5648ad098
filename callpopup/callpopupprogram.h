#pragma once

#include "callpopup/basisaccounts.h"
#include "callpopup/notificationprocessor.h"
#include "callpopup/notifierwindow.h"
#include "ipc/customclient.h"
#include "ipc/pipeclientconnect.h"

#include <memory>

namespace qn {

class TMessageClient;
class TProgramMarker;
class ISoundOutput;

// What callpopup is made of: the notifier window, the account table, notification
// processing, the window's marker (a close request to it ends the program), the hub client
// and the pipe-host connection. main builds one; tests can too.
class TCallpopupProgram {
public:
    struct TOptions {
        THubClientOptions hub;
        TPipeConnectOptions pipe;
        std::shared_ptr<ISoundOutput> sound; // none: the machine's sound output
    };

    static QString NotifierWindowClass() { return QStringLiteral("TQNNotifier"); }

    explicit TCallpopupProgram(TOptions options);
    ~TCallpopupProgram();
    TCallpopupProgram(const TCallpopupProgram&) = delete;
    TCallpopupProgram& operator=(const TCallpopupProgram&) = delete;

    TQNNotifier& Window() { return m_window; }
    TNotificationProcessor& Processor() { return m_processor; }

private:
    TBasisAccounts m_accounts;
    TQNNotifier m_window;
    TNotificationProcessor m_processor;
    std::shared_ptr<ISoundOutput> m_sound;
    std::unique_ptr<TProgramMarker> m_marker;
    std::unique_ptr<TMessageClient> m_hub;
    std::unique_ptr<TPipeClientConnect> m_pipe;
};

} // namespace qn

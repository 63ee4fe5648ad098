#pragma once

#include "ipc/baseclientconnect.h"
#include "ipc/pipeclient.h"
#include "ipc/pipehostprotocol.h"

#include <QList>

namespace qn {

// Waits and limits of the pipe-host connection; tests make them small.
struct TPipeConnectOptions {
    QString pipeName = pipehost::kPipeName;
    QString programPath;             // empty: PipeHostExePath()
    bool startProgram = true;        // false: only a running pipe host is used
    int openTimeoutMs = 1000;        // one open of the pipe
    int startWaitMs = 10000;         // for the pipe after starting the pipe host
    int retryPumpMs = 100;           // events run between two opens
    int reconnectPumpMs = 1000;      // events run before reconnecting after a broken pipe
    int maxReconnects = 20;          // over the life of the connection
    int writeTimeoutMs = 5000;       // one message
    int waitWrittenMs = 10000;       // WaitWritten, and so the destructor
};

// A program's connection to the pipe host: connects (starting the pipe host when its pipe
// is missing), sends messages of a transport header and its payload, hands received ones to
// the owner's callback on the thread that made the connection and reconnects after a broken
// pipe. linehub makes one per filed call; callpopup keeps one to receive.
class TPipeClientConnect : public TBaseClientConnect {
public:
    // Shown once when the pipe host cannot be reached any more (a message box in the GUI
    // programs; without one the text is logged).
    using TFailureMessage = std::function<void(const QString& text)>;

    TPipeClientConnect(TClientMessageCallback callback, const TIdentity& identity, TPipeConnectOptions options = {});
    ~TPipeClientConnect() override; // waits for the written messages first

    // The program folder's pipe host program.
    static QString PipeHostExePath();

    // True when the pipe is open.
    bool Connect();
    // The whole message, one pipe message; true when connected.
    bool Send(QByteArrayView message);
    // One copy per destination: each has that Destination and, as Source, the id the
    // builder put into the Destination field. True when connected (and the message holds a
    // header).
    bool SendToDestinations(QByteArrayView message, const QList<qint32>& destinations);
    void WaitWritten();

    void SetFailureMessage(TFailureMessage show) { m_showFailure = std::move(show); }
    int ReconnectCount() const { return m_reconnects; }
    // The pipe host this connection started (0: none), so that tests can end it.
    qint64 StartedPipeHostPid() const { return m_startedPid; }

    // What the pipe client delivers; public so that tests can feed it.
    void HandlePipeMessage(const QByteArray& message);
    void HandlePipeError(int code);

private:
    TPipeConnectOptions m_options;
    TPipeClient m_pipe;
    TFailureMessage m_showFailure;
    int m_reconnects = 0;
    qint64 m_startedPid = 0;
    bool m_destroying = false;
};

} // namespace qn

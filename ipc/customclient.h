#pragma once

#include "ipc/hubprotocol.h"
#include "ipc/ipcserver.h"
#include "ipc/messagedata.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

namespace qn {

class TPostedMessage;
class TUtilWindow;

// Tries, delays and time-outs of the hub client; tests make them small.
struct THubClientOptions {
    int registerTries = 51;
    int retryDelayMs = 1000;
    int sendTimeoutMs = hub::kSendTimeoutMs;
    int stopPumpMs = 500;
    QString exeName;            // default: the running program's full path
    bool registerOnCreate = true;
};

// What a GUI program shows when registration at the hub failed for good: the system message
// box (caption, text) and then the error through its exception display. Without a handler
// the texts go to the log. No GUI code is linked here.
using TRegistrationFailureHandler =
    std::function<void(const QString& caption, const QString& text, const QString& error)>;
void SetRegistrationFailureHandler(TRegistrationFailureHandler handler);

// A program's link to the hub: registers under a client number, serves its own pipe named
// after that number and hands every message the hub delivers to the creating (GUI) thread
// as message 1025. Messages marked "Direct" stay on the pipe thread.
class TCustomClient {
public:
    using TOnMessage = std::function<void(const TStreamStorage& data, qint32 requestNumber)>;

    explicit TCustomClient(THubClientOptions options = {});
    virtual ~TCustomClient();
    TCustomClient(const TCustomClient&) = delete;
    TCustomClient& operator=(const TCustomClient&) = delete;

    // Joins the hub: true with a client number, false after every try failed (or a quit
    // was seen while waiting), with the closing flag set.
    bool Register();
    // One registration try with a short time-out and no failure report: how a client that
    // lost its hub (linehub restarted) finds it again from a timer.
    bool TryRegisterOnce(int timeoutMs = 1000);
    bool IsRegistered() const { return m_clientId != 0; }
    qint32 ClientId() const { return m_clientId; }
    bool Closing() const { return m_closing; }

    IMessageData NewMessage() const { return {}; }
    void StampMessage(IMessageData& message, qint32 command) const;
    // Sends a command to the hub. A hub that no longer knew this client answers with a new
    // number: the client takes it and sends the request once more. True when the hub gave a
    // valid reply (to the last send).
    bool SendCommand(IMessageData& request, IMessageData& reply, qint32 requestNumber, qint32 command);
    void Unregister();

    // Raised on the creating thread for every delivered message, unless closing.
    void SetOnMessage(TOnMessage handler) { m_onMessage = std::move(handler); }
    // Raised on the pipe thread for "Direct" messages (TCustomClient only).
    void SetOnDirectMessage(TOnMessage handler) { m_onDirectMessage = std::move(handler); }

    // A fresh id for a request whose reply must be recognised.
    static qint32 NewRequestId();

protected:
    virtual void DoMessage(const TStreamStorage& data, qint32 requestNumber);
    virtual void DoDirectMessage(const TStreamStorage& data, qint32 requestNumber);
    // Unregisters and stops the own pipe; derived classes call it in their destructor so
    // that no pipe thread reaches a half-destroyed object.
    void Shutdown();

private:
    void PipeMessage(const IMessageData& request, IMessageData& response);
    void OnUtilMessage(const TPostedMessage& message);
    void ServeAs(qint32 clientId);
    // One registration request; true when the hub answered.
    bool RegisterTry(int timeoutMs);
    void Fail();

    THubClientOptions m_options;
    std::atomic<qint32> m_clientId {0};
    std::atomic<bool> m_closing {false};
    bool m_shutDown = false;
    TOnMessage m_onMessage;
    TOnMessage m_onDirectMessage;
    std::unique_ptr<TUtilWindow> m_utilWindow;
    TIPCServer m_pipe;
};

} // namespace qn

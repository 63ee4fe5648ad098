#pragma once

#include "ipc/ipcserver.h"
#include "ipc/messagedata.h"

#include <QList>
#include <QString>

#include <mutex>
#include <optional>

namespace qn {

// A registered client of the hub.
struct TClientItem {
    qint32 Id = 0;
    QString ExeName; // lower case
};

// The hub: serves "LU-MO-GLOBALPIPESERVER", registers clients under fresh numbers, relays
// every request of a registered client unchanged to all other clients and hands it to
// HandleCommand. Build it, then Start(): a constructor cannot reach the overrides, and no
// request may arrive before the derived class is complete. A derived class that overrides
// HandleCommand calls StopServer() in its own destructor for the same reason.
class TCustomServer {
public:
    TCustomServer();
    virtual ~TCustomServer();
    TCustomServer(const TCustomServer&) = delete;
    TCustomServer& operator=(const TCustomServer&) = delete;

    // Names the pipe (hub name + GetPipeSuffix()) and starts listening.
    bool Start();
    virtual QString GetPipeSuffix() const { return {}; }
    // Called for every request of a registered client before the relay, on a pipe worker,
    // without the list lock.
    virtual void HandleCommand(qint32 command, const IMessageData& request, qint32 clientId, IMessageData& response);
    // Stops the pipe server when listening, then pumps messages for a while.
    virtual void StopServer();

    void SendToClient(qint32 clientId, const IMessageData& message) const;
    void Broadcast(const IMessageData& message) const;
    bool IsClientRegistered(const QString& programPath) const;
    bool Listening() const { return m_pipe.Listening(); }
    QString PipeName() const { return m_pipe.ServerName(); }
    QList<TClientItem> Clients() const;

    // Time-outs, settable for tests.
    void SetSendTimeout(int milliseconds) { m_sendTimeoutMs = milliseconds; }
    void SetStopPumpTime(int milliseconds) { m_stopPumpMs = milliseconds; }

    // ELF (PJW) hash over the bytes of a text; numbers lie in 0..0x0FFFFFFF.
    static qint32 HashClientKey(const QByteArray& bytes);
    // Hash of the 36-character upper-case text of a fresh GUID.
    static qint32 NewClientID();

protected:
    void ExecuteRequest(const IMessageData& request, IMessageData& response);

private:
    // To every registered client but the one excepted.
    void SendToEach(const IMessageData& message, std::optional<qint32> except) const;

    mutable std::timed_mutex m_relayOrder; // held by the relay under way
    mutable std::mutex m_clientsLock;
    QList<TClientItem> m_clients;
    int m_sendTimeoutMs;
    int m_stopPumpMs = 500;
    TIPCServer m_pipe; // last, so that it goes first
};

} // namespace qn

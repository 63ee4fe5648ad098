#pragma once

#include "linehub/clientoutbox.h"
#include "ipc/ipcserver.h"
#include "ipc/messagedata.h"

#include <QDeadlineTimer>
#include <QThreadPool>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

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

    // Each hands the message to the outbox of every client it is for, in the one order the hub
    // keeps, and returns: no caller waits for a client.
    void SendToClient(qint32 clientId, const IMessageData& message);
    void Broadcast(const IMessageData& message);
    bool IsClientRegistered(const QString& programPath) const;
    bool Listening() const { return m_pipe.Listening(); }
    QString PipeName() const { return m_pipe.ServerName(); }
    QList<TClientItem> Clients() const;

    // Time-outs and bounds, settable for tests; they hold for clients registered afterwards.
    void SetSendTimeout(int milliseconds) { m_limits.sendTimeoutMs = milliseconds; }
    void SetOutboxLimits(const TOutboxLimits& limits) { m_limits = limits; }
    void SetStopPumpTime(int milliseconds) { m_stopPumpMs = milliseconds; }

    // ELF (PJW) hash over the bytes of a text; numbers lie in 0..0x0FFFFFFF.
    static qint32 HashClientKey(const QByteArray& bytes);
    // Hash of the 36-character upper-case text of a fresh GUID.
    static qint32 NewClientID();

protected:
    // What is left for once the sender has its answer: the relay to clients that are idle.
    TIPCServer::TAfterReply ExecuteRequest(const IMessageData& request, IMessageData& response);

private:
    // Shared with a relay that sends to the client on its own thread while the client leaves.
    using TOutbox = std::shared_ptr<TClientOutbox>;
    using TOutboxes = std::vector<TOutbox>;
    struct TClientEntry {
        TClientItem item;
        TOutbox outbox; // none while the client is set aside: its pipe was gone
        QDeadlineTimer nextTry; // of a client set aside: when its pipe is tried again
    };

    struct TClaimed;

    // Queues the message for every client that `to` takes, under the list lock; with `claimed`,
    // the outboxes of clients with nothing waiting are claimed instead, for the caller to hand
    // the message over itself. False when no registered client was taken.
    bool Queue(const IMessageData& message, const std::function<bool(qint32)>& to, TClaimed* claimed = nullptr);
    // With the list lock held: sets the clients whose pipe is gone aside. They keep their place
    // and number; their outboxes end without the lock.
    TOutboxes SetGoneClientsAside();
    // With the list lock held: the outbox of a client set aside, when its pipe is due to be
    // tried again (gone again at the first miss), or null.
    TOutbox TryAgain(TClientEntry& entry) const;

    mutable std::mutex m_clientsLock;
    std::vector<TClientEntry> m_clients;
    TOutboxLimits m_limits;
    int m_stopPumpMs = 500;
    QThreadPool m_handOver; // hands a relay to many clients over in groups; outlives the pipe's workers
    TIPCServer m_pipe; // last, so that it goes first
};

} // namespace qn

#pragma once

#include "ipc/messagedata.h"

#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>

namespace qn {

class TLocalServer;

class EIPCServer : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Serves requests on a pipe name. Each connection carries one request; the handler gets it,
// once it has arrived whole, with an empty reply on a worker of the server's own pool, and
// what it leaves in the reply goes back. A bad request or a handler that throws gets no reply.
class TIPCServer {
public:
    using TExecuteRequest = std::function<void(const IMessageData& request, IMessageData& response)>;
    // Work a handler leaves for its worker once the reply has gone, or failed to go.
    using TAfterReply = std::function<void()>;
    using TExecuteRequestThen = std::function<TAfterReply(const IMessageData& request, IMessageData& response)>;

    TIPCServer();
    ~TIPCServer();
    TIPCServer(const TIPCServer&) = delete;
    TIPCServer& operator=(const TIPCServer&) = delete;

    void SetOnExecuteRequest(TExecuteRequest handler);
    void SetOnExecuteRequestThen(TExecuteRequestThen handler) { m_handler = std::move(handler); }
    void SetServerName(const QString& name) { m_serverName = name; }
    QString ServerName() const { return m_serverName; }
    // Workers of the pool (more while all are busy); time given a client to send its request.
    void SetWorkers(int workers) { m_workers = workers; }
    void SetRequestTimeout(int milliseconds) { m_requestTimeoutMs = milliseconds; }

    // Raises "OnExecuteRequest not assigned" without a handler; false when the name cannot
    // be served (LastError tells why).
    bool Start();
    // Waits at most 3000 ms for running handlers (their channel waits end at once).
    void Stop();
    bool Listening() const;
    QString LastError() const { return m_lastError; }

private:
    static void Serve(const TExecuteRequestThen& handler, const QString& name, int timeoutMs,
                      class TLocalConnection& connection);

    TExecuteRequestThen m_handler;
    QString m_serverName;
    QString m_lastError;
    int m_workers = 20;
    int m_requestTimeoutMs = 5000;
    std::unique_ptr<TLocalServer> m_server;
};

} // namespace qn

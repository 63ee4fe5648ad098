/*
 * Runs a TIPCServer on a TLocalServer. Start copies the handler, name and timeout into each
 * connection's callback, applies the request timeout as the server's frame limit, and then
 * listens. For one connection, Serve reads a single frame, parses it, calls the handler, writes
 * back the response and then runs any after-reply work. Stop closes and releases the local server,
 * and the destructor calls it.
 */
#include "ipc/ipcserver.h"

#include "platform/channel/localchannel.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcIpcServer, "qn.transport.ipcserver")

namespace qn {

TIPCServer::TIPCServer() = default;

TIPCServer::~TIPCServer()
{
    Stop();
}

void TIPCServer::SetOnExecuteRequest(TExecuteRequest handler)
{
    // An empty handler leaves m_handler empty, so a later Start raises instead of wrapping an
    // empty function.
    if (!handler) {
        m_handler = nullptr;
        return;
    }
    m_handler = [handler = std::move(handler)](const IMessageData& request, IMessageData& response) {
        handler(request, response);
        return TAfterReply();
    };
}

bool TIPCServer::Start()
{
    if (!m_handler)
        throw EIPCServer("OnExecuteRequest not assigned");
    // Calling Start on a server that is already listening keeps that server and reports success.
    if (Listening())
        return true;
    // The handler keeps its own copies: one still running after a bounded Stop needs nothing
    // of this object.
    m_server = std::make_unique<TLocalServer>(
        m_serverName,
        [handler = m_handler, name = m_serverName, timeout = m_requestTimeoutMs](TLocalConnection& c) {
            Serve(handler, name, timeout, c);
        },
        m_workers);
    TLocalServer::TLimits limits = m_server->limits();
    limits.frameMs = m_requestTimeoutMs;
    m_server->setLimits(limits);
    if (!m_server->listen(&m_lastError)) {
        // The failed server is dropped, so Listening reports false and a later Start builds a new
        // one.
        m_server.reset();
        qCWarning(lcIpcServer) << "cannot serve" << m_serverName << m_lastError;
        return false;
    }
    m_lastError.clear();
    return true;
}

void TIPCServer::Stop()
{
    if (m_server)
        m_server->close();
    m_server.reset();
}

bool TIPCServer::Listening() const
{
    return m_server && m_server->isListening();
}

void TIPCServer::Serve(const TExecuteRequestThen& handler, const QString& name, int timeoutMs, TLocalConnection& connection)
{
    std::optional<QByteArray> frame = connection.readFrame(timeoutMs);
    if (!frame) {
        qCDebug(lcIpcServer) << "no request on" << name << connection.errorText();
        return;
    }
    IMessageData request;
    QString error;
    const bool parsed = request.FromBytes(*frame, &error);
    frame.reset(); // the request holds what it needs
    if (!parsed) {
        qCWarning(lcIpcServer) << "refused a request on" << name << error;
        return;
    }
    IMessageData response;
    TAfterReply afterReply;
    try {
        afterReply = handler(request, response);
    } catch (const std::exception& e) {
        qCWarning(lcIpcServer) << "request handler of" << name << "failed:" << e.what();
        return;
    }
    // The write result is not checked, so after-reply work runs whether or not the reply reached
    // the client.
    connection.writeFrame(response.ToBytes(), timeoutMs);
    if (afterReply)
        afterReply();
}

} // namespace qn

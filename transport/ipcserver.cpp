/*
 * Serves request and response exchanges on a named local channel. Start builds a listening
 * TLocalServer whose workers pass each connection to Serve. Serve reads one framed request, runs
 * the assigned handler and writes the framed response back.
 */
#include "transport/ipcserver.h"

#include "platform/localchannel.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcIpcServer, "qn.transport.ipcserver")

namespace qn {

TIPCServer::TIPCServer() = default;

TIPCServer::~TIPCServer()
{
    Stop();
}

bool TIPCServer::Start()
{
    // A server without a handler could answer nothing, so Start throws instead of returning false.
    if (!m_handler)
        throw EIPCServer("OnExecuteRequest not assigned");
    if (Listening())
        return true;
    m_server = std::make_unique<TLocalServer>(m_serverName, [this](TLocalConnection& c) { Serve(c); }, m_workers);
    if (!m_server->listen(&m_lastError)) {
        // A server that failed to listen is dropped, so Listening() stays false and a later Start
        // can try again. m_lastError keeps the reason.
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

void TIPCServer::Serve(TLocalConnection& connection) const
{
    const std::optional<QByteArray> frame = connection.readFrame(m_requestTimeoutMs);
    if (!frame) {
        qCDebug(lcIpcServer) << "no request on" << m_serverName << connection.errorText();
        return;
    }
    IMessageData request;
    QString error;
    if (!request.FromBytes(*frame, &error)) {
        qCWarning(lcIpcServer) << "refused a request on" << m_serverName << error;
        return;
    }
    IMessageData response;
    try {
        m_handler(request, response);
    } catch (const std::exception& e) {
        qCWarning(lcIpcServer) << "request handler of" << m_serverName << "failed:" << e.what();
        return;
    }
    // Each failure above returns before this line, so the client gets no reply.
    connection.writeFrame(response.ToBytes(), m_requestTimeoutMs);
}

} // namespace qn

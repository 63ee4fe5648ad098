#include "ipc/ipcclient.h"

#include "platform/channel/localchannel.h"

#include <QDeadlineTimer>

namespace qn {

IMessageData TIPCClient::Fail(int code, const QString& text)
{
    m_answerValid = false;
    m_lastError = code;
    m_errorDesc = text;
    return {};
}

namespace {
int remainingMs(const QDeadlineTimer& deadline)
{
    return static_cast<int>(qMax<qint64>(0, deadline.remainingTime()));
}
} // namespace

std::unique_ptr<TLocalConnection> TIPCClient::Send(const QByteArray& bytes, const QDeadlineTimer& deadline)
{
    m_answerValid = false;
    m_lastError = 0;
    m_errorDesc.clear();
    if (!m_computerName.isEmpty() && m_computerName != u".") {
        Fail(int(EChannelError::NotFound), QStringLiteral("IPC client: only this computer is served"));
        return nullptr;
    }
    EChannelError error = EChannelError::None;
    QString errorText;
    auto connection = TLocalConnection::connectTo(m_serverName, remainingMs(deadline), &error, &errorText);
    if (!connection) {
        Fail(int(error), QStringLiteral("IPC client failed with WAIT timeout (%1)").arg(errorText));
        return nullptr;
    }
    if (!connection->writeFrame(bytes, remainingMs(deadline))) {
        Fail(int(connection->error()),
             QStringLiteral("IPC client failed to send the request (%1)").arg(connection->errorText()));
        return nullptr;
    }
    return connection;
}

IMessageData TIPCClient::Receive(TLocalConnection& connection, const QDeadlineTimer& deadline)
{
    const std::optional<QByteArray> frame = connection.readFrame(remainingMs(deadline));
    if (!frame)
        return Fail(int(connection.error()),
                    QStringLiteral("IPC client got no answer (%1)").arg(connection.errorText()));
    IMessageData reply;
    QString parseError;
    if (!reply.FromBytes(*frame, &parseError))
        return Fail(int(EChannelError::BadFrame), QStringLiteral("IPC client got a bad answer (%1)").arg(parseError));
    m_answerValid = true;
    return reply;
}

IMessageData TIPCClient::ExecuteRequest(const IMessageData& request, int timeoutMs)
{
    // Made before connecting: a server waits only briefly for the first bytes.
    const QByteArray bytes = request.ToBytes();
    const QDeadlineTimer deadline(qMax(0, timeoutMs));
    auto connection = Send(bytes, deadline);
    return connection ? Receive(*connection, deadline) : IMessageData {};
}

std::vector<TIPCClient> ExecuteRequestOnEach(const QStringList& serverNames, const IMessageData& request,
                                             int timeoutMs)
{
    const QByteArray bytes = request.ToBytes();
    const QDeadlineTimer deadline(qMax(0, timeoutMs));
    std::vector<TIPCClient> clients;
    std::vector<std::unique_ptr<TLocalConnection>> connections;
    clients.reserve(serverNames.size());
    connections.reserve(serverNames.size());
    for (const QString& name : serverNames) {
        clients.emplace_back(name);
        connections.push_back(clients.back().Send(bytes, deadline));
    }
    for (size_t i = 0; i < clients.size(); ++i) {
        if (connections[i])
            clients[i].Receive(*connections[i], deadline);
    }
    return clients;
}

} // namespace qn

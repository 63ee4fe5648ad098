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

IMessageData TIPCClient::ExecuteRequest(const IMessageData& request, int timeoutMs)
{
    m_answerValid = false;
    m_lastError = 0;
    m_errorDesc.clear();
    if (!m_computerName.isEmpty() && m_computerName != u".")
        return Fail(int(EChannelError::NotFound), QStringLiteral("IPC client: only this computer is served"));

    // Made before connecting: a server waits only briefly for the first bytes.
    const QByteArray bytes = request.ToBytes();
    const QDeadlineTimer deadline(qMax(0, timeoutMs));
    auto left = [&deadline] { return static_cast<int>(qMax<qint64>(0, deadline.remainingTime())); };
    EChannelError error = EChannelError::None;
    QString errorText;
    auto connection = TLocalConnection::connectTo(m_serverName, left(), &error, &errorText);
    if (!connection)
        return Fail(int(error), QStringLiteral("IPC client failed with WAIT timeout (%1)").arg(errorText));
    if (!connection->writeFrame(bytes, left()))
        return Fail(int(connection->error()),
                    QStringLiteral("IPC client failed to send the request (%1)").arg(connection->errorText()));
    const std::optional<QByteArray> frame = connection->readFrame(left());
    if (!frame)
        return Fail(int(connection->error()),
                    QStringLiteral("IPC client got no answer (%1)").arg(connection->errorText()));
    IMessageData reply;
    QString parseError;
    if (!reply.FromBytes(*frame, &parseError))
        return Fail(int(EChannelError::BadFrame), QStringLiteral("IPC client got a bad answer (%1)").arg(parseError));
    m_answerValid = true;
    return reply;
}

} // namespace qn

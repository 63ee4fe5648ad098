#include "linehub/customserver.h"

#include "platform/system/messagepump.h"
#include "foundation/text/win1252.h"
#include "wire/hashtext.h"
#include "ipc/hubprotocol.h"
#include "ipc/ipcclient.h"

#include <QDeadlineTimer>
#include <QLoggingCategory>

#include <chrono>

Q_LOGGING_CATEGORY(lcHub, "qn.linehub.hub")

namespace qn {

TCustomServer::TCustomServer()
    : m_sendTimeoutMs(hub::kSendTimeoutMs)
{
    m_pipe.SetOnExecuteRequest([this](const IMessageData& request, IMessageData& response) {
        ExecuteRequest(request, response);
    });
}

TCustomServer::~TCustomServer()
{
    // Stop serving before the client list goes: a worker may still be relaying from it.
    StopServer();
    std::lock_guard lock(m_clientsLock);
    m_clients.clear();
}

bool TCustomServer::Start()
{
    m_pipe.SetServerName(hub::kServerPipe + GetPipeSuffix());
    if (!m_pipe.Start()) {
        qCWarning(lcHub) << "hub cannot serve" << m_pipe.ServerName() << m_pipe.LastError();
        return false;
    }
    return true;
}

void TCustomServer::HandleCommand(qint32, const IMessageData&, qint32, IMessageData&)
{
}

void TCustomServer::StopServer()
{
    if (!m_pipe.Listening())
        return;
    m_pipe.Stop();
    PumpMessagesFor(m_stopPumpMs);
}

void TCustomServer::ExecuteRequest(const IMessageData& request, IMessageData& response)
{
    response.SetID(request.ID());
    const qint32 id = request.Data().ReadInteger(hub::value::Client);

    if (request.Data().ReadBoolean(hub::value::Remove)) {
        std::lock_guard lock(m_clientsLock);
        for (qsizetype i = 0; i < m_clients.size(); ++i) {
            if (m_clients.at(i).Id == id) {
                m_clients.removeAt(i);
                break;
            }
        }
        return;
    }

    {
        std::lock_guard lock(m_clientsLock);
        const bool known = std::any_of(m_clients.cbegin(), m_clients.cend(),
                                       [id](const TClientItem& item) { return item.Id == id; });
        if (!known) {
            // Registration, or a client the hub has forgotten (restarted hub): a new number,
            // nothing handled or relayed.
            // The path passes through the ANSI code page, as registered programs compare it.
            const QString exeName = Win1252::decode(Win1252::encode(request.Data().ReadString(hub::value::ExeName)));
            const TClientItem item {NewClientID(), exeName.toLower()};
            m_clients.append(item);
            response.Data().WriteInteger(hub::value::Client, item.Id);
            return;
        }
    }

    HandleCommand(request.Data().ReadInteger(hub::value::Command), request, id, response);
    SendToEach(request, id);
}

void TCustomServer::SendToClient(qint32 clientId, const IMessageData& message) const
{
    TIPCClient client(hub::ClientPipeName(clientId));
    client.ExecuteRequest(message, m_sendTimeoutMs);
    if (!client.AnswerValid())
        qCDebug(lcHub) << "client" << clientId << "not reached:" << client.ErrorDesc();
}

// To all at once: a client that does not answer holds up the others by the send time-out at
// most. Relays go one after the other, each answered or given up before the next, so that every
// client gets them in order; waiting for the turn counts against the same time-out. The client
// list is only copied: registering and leaving never wait for a relay.
void TCustomServer::SendToEach(const IMessageData& message, std::optional<qint32> except) const
{
    const QDeadlineTimer deadline(m_sendTimeoutMs);
    std::unique_lock turn(m_relayOrder, std::defer_lock);
    if (!turn.try_lock_for(std::chrono::milliseconds(m_sendTimeoutMs)))
        qCDebug(lcHub) << "relay goes out before the one ahead of it has ended";
    QList<qint32> ids;
    {
        std::lock_guard lock(m_clientsLock);
        for (const TClientItem& item : m_clients) {
            if (item.Id != except)
                ids.append(item.Id);
        }
    }
    QStringList names;
    names.reserve(ids.size());
    for (qint32 id : ids)
        names.append(hub::ClientPipeName(id));
    // Even a relay whose time went by waiting tries each client once without waiting.
    const int leftMs = static_cast<int>(qMax<qint64>(0, deadline.remainingTime()));
    const std::vector<TIPCClient> clients = ExecuteRequestOnEach(names, message, leftMs);
    for (size_t i = 0; i < clients.size(); ++i) {
        if (!clients[i].AnswerValid())
            qCDebug(lcHub) << "client" << ids[qsizetype(i)] << "not reached:" << clients[i].ErrorDesc();
    }
}

void TCustomServer::Broadcast(const IMessageData& message) const
{
    SendToEach(message, std::nullopt);
}

bool TCustomServer::IsClientRegistered(const QString& programPath) const
{
    const QString wanted = programPath.toLower();
    std::lock_guard lock(m_clientsLock);
    return std::any_of(m_clients.cbegin(), m_clients.cend(),
                       [&wanted](const TClientItem& item) { return item.ExeName == wanted; });
}

QList<TClientItem> TCustomServer::Clients() const
{
    std::lock_guard lock(m_clientsLock);
    return m_clients;
}

qint32 TCustomServer::HashClientKey(const QByteArray& bytes)
{
    return HashText(bytes);
}

qint32 TCustomServer::NewClientID()
{
    return HashOfNewGuid();
}

} // namespace qn

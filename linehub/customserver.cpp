#include "linehub/customserver.h"

#include "platform/system/messagepump.h"
#include "foundation/text/win1252.h"
#include "wire/hashtext.h"
#include "ipc/hubprotocol.h"
#include "ipc/ipcclient.h"

#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QThreadPool>

#include <algorithm>

Q_LOGGING_CATEGORY(lcHub, "qn.linehub.hub")

namespace qn {

// Outboxes a relay claimed: the request's thread hands the message to their clients once the
// sender has its answer, which spares each client's outbox thread a wake-up. Should that not
// come to pass, it is done when the claim goes.
struct TCustomServer::TClaimed {
    // Connecting and writing cost some tens of microseconds a client: a relay to many clients
    // is handed over by a few threads at once, this many clients each.
    static constexpr size_t kClientsPerThread = 4;

    QThreadPool* helpers = nullptr;
    QByteArray message;
    TOutboxes outboxes;

    TClaimed() = default;
    TClaimed(const TClaimed&) = delete;
    TClaimed& operator=(const TClaimed&) = delete;
    ~TClaimed() { Send(); }
    void Send()
    {
        while (helpers && outboxes.size() > kClientsPerThread) {
            auto group = std::make_shared<TClaimed>();
            group->message = message;
            group->outboxes.assign(outboxes.end() - kClientsPerThread, outboxes.end());
            outboxes.resize(outboxes.size() - kClientsPerThread);
            helpers->start([group] { group->Send(); });
        }
        for (const TOutbox& outbox : outboxes)
            outbox->SendClaimed(message);
        outboxes.clear();
    }
};

TCustomServer::TCustomServer()
{
    m_handOver.setMaxThreadCount(4);
    m_pipe.SetOnExecuteRequestThen([this](const IMessageData& request, IMessageData& response) {
        return ExecuteRequest(request, response);
    });
}

TCustomServer::~TCustomServer()
{
    // Stop serving before the client list goes: a worker may still be relaying from it.
    StopServer();
    std::vector<TClientEntry> clients;
    {
        std::lock_guard lock(m_clientsLock);
        clients.swap(m_clients);
    }
    // What is still on its way goes out first, for the answer wait at most.
    const QDeadlineTimer deadline(m_limits.answerWaitMs);
    for (const TClientEntry& entry : clients) {
        if (entry.outbox)
            entry.outbox->WaitDrained(deadline);
    }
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

TIPCServer::TAfterReply TCustomServer::ExecuteRequest(const IMessageData& request, IMessageData& response)
{
    response.SetID(request.ID());
    const qint32 id = request.Data().ReadInteger(hub::value::Client);

    if (request.Data().ReadBoolean(hub::value::Remove)) {
        TOutbox leaving; // ends without the lock
        std::lock_guard lock(m_clientsLock);
        const auto found = std::find_if(m_clients.begin(), m_clients.end(),
                                        [id](const TClientEntry& entry) { return entry.item.Id == id; });
        if (found != m_clients.end()) {
            leaving = std::move(found->outbox);
            m_clients.erase(found);
        }
        return {};
    }

    {
        TOutboxes gone;
        std::lock_guard lock(m_clientsLock);
        gone = SetGoneClientsAside();
        const auto found = std::find_if(m_clients.begin(), m_clients.end(),
                                        [id](const TClientEntry& entry) { return entry.item.Id == id; });
        if (found == m_clients.end()) {
            // Registration, or a client the hub has forgotten (restarted hub, or removed): a new
            // number, nothing handled or relayed.
            // The path passes through the ANSI code page, as registered programs compare it.
            const QString exeName = Win1252::decode(Win1252::encode(request.Data().ReadString(hub::value::ExeName)));
            const qint32 newId = NewClientID();
            m_clients.push_back({{newId, exeName.toLower()}, std::make_shared<TClientOutbox>(newId, m_limits), {}});
            response.Data().WriteInteger(hub::value::Client, newId);
            return {};
        }
        if (!found->outbox) {
            // A client set aside that speaks again is served again, under its number.
            qCInfo(lcHub) << "client" << id << "is back";
            found->outbox = std::make_shared<TClientOutbox>(id, m_limits);
        }
    }

    HandleCommand(request.Data().ReadInteger(hub::value::Command), request, id, response);
    auto claimed = std::make_shared<TClaimed>();
    claimed->helpers = &m_handOver;
    Queue(request, [id](qint32 client) { return client != id; }, claimed.get());
    if (claimed->outboxes.empty())
        return {};
    return [claimed] { claimed->Send(); };
}

TCustomServer::TOutboxes TCustomServer::SetGoneClientsAside()
{
    TOutboxes gone;
    for (TClientEntry& entry : m_clients) {
        if (entry.outbox && entry.outbox->Gone()) {
            gone.push_back(std::move(entry.outbox));
            entry.nextTry = QDeadlineTimer(m_limits.retryGoneMs);
        }
    }
    return gone;
}

TCustomServer::TOutbox TCustomServer::TryAgain(TClientEntry& entry) const
{
    if (!entry.nextTry.hasExpired())
        return nullptr;
    return std::make_shared<TClientOutbox>(entry.item.Id, m_limits, true);
}

bool TCustomServer::Queue(const IMessageData& message, const std::function<bool(qint32)>& to, TClaimed* claimed)
{
    const QByteArray bytes = message.ToBytes(); // shared by every outbox
    if (claimed)
        claimed->message = bytes;
    bool reached = false;
    TOutboxes gone;
    std::lock_guard lock(m_clientsLock);
    gone = SetGoneClientsAside();
    for (TClientEntry& entry : m_clients) {
        if (!to(entry.item.Id))
            continue;
        reached = true;
        if (!entry.outbox)
            entry.outbox = TryAgain(entry);
        if (!entry.outbox)
            continue; // set aside, not yet due to be tried again
        if (!claimed)
            entry.outbox->Add(bytes);
        else if (entry.outbox->AddOrClaim(bytes))
            claimed->outboxes.push_back(entry.outbox);
    }
    return reached;
}

void TCustomServer::SendToClient(qint32 clientId, const IMessageData& message)
{
    if (Queue(message, [clientId](qint32 id) { return id == clientId; }))
        return;
    // Not in the list: straight to its pipe, if it has one, from a pool thread.
    QThreadPool::globalInstance()->start([message, clientId, timeoutMs = m_limits.sendTimeoutMs] {
        TIPCClient client(hub::ClientPipeName(clientId));
        client.ExecuteRequest(message, timeoutMs);
        if (!client.AnswerValid())
            qCDebug(lcHub) << "client" << clientId << "not reached:" << client.ErrorDesc();
    });
}

void TCustomServer::Broadcast(const IMessageData& message)
{
    Queue(message, [](qint32) { return true; });
}

bool TCustomServer::IsClientRegistered(const QString& programPath) const
{
    const QString wanted = programPath.toLower();
    std::lock_guard lock(m_clientsLock);
    return std::any_of(m_clients.cbegin(), m_clients.cend(),
                       [&wanted](const TClientEntry& entry) { return entry.item.ExeName == wanted; });
}

QList<TClientItem> TCustomServer::Clients() const
{
    QList<TClientItem> clients;
    std::lock_guard lock(m_clientsLock);
    for (const TClientEntry& entry : m_clients)
        clients.append(entry.item);
    return clients;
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

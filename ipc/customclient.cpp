/*
 * Connects a program to the hub's server pipe. Registration sends the program path and gets back a
 * client number, and the client then serves its own pipe under that number. Requests from the hub
 * arrive on that pipe's thread: those marked Direct are handled there, and all others are
 * serialised and posted to the utility window, which raises the message handler. Each command
 * opens a fresh TIPCClient and carries the client number and command. A lost hub clears the
 * number, so the next command registers again. Shutdown unregisters and stops the pipe, once only.
 */
#include "ipc/customclient.h"

#include "platform/system/messagepump.h"
#include "platform/system/postedmessage.h"
#include "wire/hashtext.h"
#include "ipc/ipcclient.h"
#include "ipc/utilwindow.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <mutex>

Q_LOGGING_CATEGORY(lcHubClient, "qn.transport.hubclient")

namespace qn {

namespace {

// Guards the process-wide failure handler, which can be set from one thread while Fail reads it on
// another.
std::mutex failureHandlerLock;
TRegistrationFailureHandler failureHandler;

void ReportRegistrationFailure(const QString& caption, const QString& text, const QString& error)
{
    // The handler is copied under the lock and called outside it, so a handler that calls
    // SetRegistrationFailureHandler does not block on this non-recursive mutex.
    TRegistrationFailureHandler handler;
    {
        std::lock_guard lock(failureHandlerLock);
        handler = failureHandler;
    }
    if (handler)
        handler(caption, text, error);
    else
        qCCritical(lcHubClient).noquote() << caption << text << error;
}

} // namespace

void SetRegistrationFailureHandler(TRegistrationFailureHandler handler)
{
    std::lock_guard lock(failureHandlerLock);
    failureHandler = std::move(handler);
}

TCustomClient::TCustomClient(THubClientOptions options)
    : m_options(std::move(options))
    , m_utilWindow(std::make_unique<TUtilWindow>([this](const TPostedMessage& m) { OnUtilMessage(m); }))
{
    // This path is what registration sends as ExeName and what the failure report uses as its
    // caption.
    if (m_options.exeName.isEmpty())
        m_options.exeName = QCoreApplication::applicationFilePath();
    // Installed before Register, because a successful registration starts this pipe through
    // ServeAs.
    m_pipe.SetOnExecuteRequest([this](const IMessageData& request, IMessageData& response) {
        PipeMessage(request, response);
    });
    if (m_options.registerOnCreate)
        Register();
}

TCustomClient::~TCustomClient()
{
    Shutdown();
}

void TCustomClient::Shutdown()
{
    // A derived destructor calls Shutdown and then this destructor calls it again; the flag makes
    // the second call do nothing.
    if (m_shutDown)
        return;
    m_shutDown = true;
    Unregister();
    if (m_pipe.Listening())
        m_pipe.Stop();
    PumpMessagesFor(m_options.stopPumpMs);
}

qint32 TCustomClient::NewRequestId()
{
    return HashOfNewGuid();
}

void TCustomClient::ServeAs(qint32 clientId)
{
    // The pipe may already serve under an earlier number after the hub handed out a new one, so it
    // is stopped before it is renamed.
    m_pipe.Stop();
    m_pipe.SetServerName(hub::ClientPipeName(clientId));
    if (!m_pipe.Start())
        qCWarning(lcHubClient) << "cannot serve own pipe" << m_pipe.ServerName() << m_pipe.LastError();
}

bool TCustomClient::Register()
{
    m_clientId = 0;
    // A try the hub answers with number 0 counts as failed. For example, with registerTries 4 and
    // a hub that never gives a number, four requests go out and then Fail runs.
    for (int attempt = 0; attempt < m_options.registerTries && m_clientId == 0; ++attempt) {
        // There is no wait before the first try; every later try first pumps messages for
        // retryDelayMs.
        if (attempt > 0 && PumpMessagesFor(m_options.retryDelayMs)) {
            // The program is being closed: stop trying; the quit is already passed on.
            m_closing = true;
            return false;
        }
        RegisterTry(m_options.sendTimeoutMs);
    }
    if (m_clientId != 0)
        return true;
    Fail();
    return false;
}

bool TCustomClient::RegisterTry(int timeoutMs)
{
    IMessageData request;
    request.Data().WriteString(hub::value::ExeName, m_options.exeName);
    TIPCClient client(hub::kServerPipe);
    const IMessageData reply = client.ExecuteRequest(request, timeoutMs);
    if (!client.AnswerValid())
        return false;
    // A reply without a number leaves the id at 0 but still returns true, because the hub did
    // answer.
    const qint32 id = reply.Data().ReadInteger(hub::value::Client);
    if (id != 0)
        ServeAs(id);
    m_clientId = id;
    return true;
}

bool TCustomClient::TryRegisterOnce(int timeoutMs)
{
    if (m_closing)
        return false;
    // The shorter time-out wins: TryRegisterOnce(200) with sendTimeoutMs 1000 waits at most 200
    // ms. No Fail runs here, so closing stays unset.
    if (m_clientId == 0)
        RegisterTry(std::min(timeoutMs, m_options.sendTimeoutMs));
    return m_clientId != 0;
}

void TCustomClient::Fail()
{
    // Closing is set first, so from now on sends, unregistering and delivered messages are all
    // skipped. PostQuit(0) then makes the application loop return 0.
    m_closing = true;
    ReportRegistrationFailure(m_options.exeName,
                              QStringLiteral("Die Verbindung zum Server %1 konnte nicht hergestellt werden.\r\n"
                                             "Programm wird beendet.")
                                  .arg(hub::kServerPipe),
                              QStringLiteral("Keine Verbindung zum Server"));
    PostQuit(0);
}

void TCustomClient::StampMessage(IMessageData& message, qint32 command) const
{
    message.Data().WriteInteger(hub::value::Client, m_clientId);
    message.Data().WriteInteger(hub::value::Command, command);
}

bool TCustomClient::SendCommand(IMessageData& request, IMessageData& reply, qint32 requestNumber, qint32 command)
{
    if (m_closing)
        return false;
    if (m_clientId == 0 && !Register())
        return false;
    StampMessage(request, command);
    // The request number travels as the message ID, in decimal text.
    request.SetID(QString::number(requestNumber));
    TIPCClient client(hub::kServerPipe);
    reply = client.ExecuteRequest(request, m_options.sendTimeoutMs);
    if (!client.AnswerValid()) {
        // Lost hub: the next command registers afresh.
        m_clientId = 0;
        return false;
    }
    const qint32 newId = reply.Data().ReadInteger(hub::value::Client);
    // A Client value of 0 in the reply means the hub still knew this client.
    if (newId == 0)
        return true;
    // The hub had forgotten us and registered us anew: serve under the new number and
    // send the request once more under it.
    m_clientId = newId;
    ServeAs(newId);
    // Only the Client value is rewritten; the Command value and the ID from the first send stay as
    // they were.
    request.Data().WriteInteger(hub::value::Client, newId);
    reply = client.ExecuteRequest(request, m_options.sendTimeoutMs);
    if (!client.AnswerValid()) {
        m_clientId = 0;
        return false;
    }
    return true;
}

void TCustomClient::Unregister()
{
    // No remove request goes out while closing or unregistered, but the number is cleared in every
    // case.
    if (!m_closing && m_clientId != 0) {
        IMessageData request;
        request.Data().WriteInteger(hub::value::Client, m_clientId);
        request.Data().WriteBoolean(hub::value::Remove, true);
        TIPCClient client(hub::kServerPipe);
        client.ExecuteRequest(request, m_options.sendTimeoutMs);
    }
    m_clientId = 0;
}

void TCustomClient::PipeMessage(const IMessageData& request, IMessageData& response)
{
    // The reply always echoes the request's ID, even when closing leaves it otherwise empty.
    response.SetID(request.ID());
    if (m_closing)
        return;
    if (request.Data().ReadBoolean(hub::value::Direct)) {
        DoDirectMessage(request.Data(), request.IDNumber());
        return;
    }
    // The request's ID number rides along as lParam, and OnUtilMessage passes it on as the request
    // number.
    if (!PostMessageTo(m_utilWindow.get(), msg::kHubMessage, request.Data().SaveToBytes(), 0, request.IDNumber()))
        qCWarning(lcHubClient) << "hub message lost";
}

void TCustomClient::OnUtilMessage(const TPostedMessage& message)
{
    // Other message numbers, empty blocks and blocks that fail to load are dropped without a log
    // entry.
    if (message.message() != msg::kHubMessage || message.block().isEmpty())
        return;
    TStreamStorage data;
    if (!data.LoadFromBytes(message.block()))
        return;
    DoMessage(data, static_cast<qint32>(message.lParam()));
}

void TCustomClient::DoMessage(const TStreamStorage& data, qint32 requestNumber)
{
    if (!m_closing && m_onMessage)
        m_onMessage(data, requestNumber);
}

void TCustomClient::DoDirectMessage(const TStreamStorage& data, qint32 requestNumber)
{
    if (!m_closing && m_onDirectMessage)
        m_onDirectMessage(data, requestNumber);
}

} // namespace qn

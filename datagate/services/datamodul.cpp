/*
 * Runs one datagate session over named pipes: a data server whose handler is supplied from
 * outside, and a control server handled here. Start brings both up, begins the liveness timer and
 * greets the client's pipe. Control commands configure the caller identity and remote settings,
 * disconnect the remote, or stop the program; each known command gets back an info record.
 * Configure values are shared with pipe workers and the status reporter, so they are read and
 * written under m_lock. Status reports go to the client's pipe through a task pool, and the
 * liveness timer quits the application once the configured client process is gone.
 */
#include "datagate/services/datamodul.h"

#include "platform/processes/processlauncher.h"
#include "ipc/datagateprotocol.h"
#include "ipc/ipcclient.h"

#include <QCoreApplication>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcDataModul, "qn.datagate")

namespace qn {

using namespace datagate;

TDataModul::TDataModul(TOptions options, TDataHandler dataHandler)
    : m_sessionId(std::move(options.sessionId))
    , m_helloTimeoutMs(options.helloTimeoutMs)
    , m_remote(options.remote ? std::move(options.remote) : std::make_unique<TNoRemoteConnector>())
{
    // The pool's default handler does nothing; each status push passes its own function to
    // AcquireTask.
    m_statusPool = std::make_unique<TTaskPool>(kStatusTasks, [](const QString&, const IValueList&) {});
    m_dataServer.SetServerName(PipeName(m_sessionId, EPipeKind::Data));
    m_dataServer.SetOnExecuteRequest(std::move(dataHandler));
    m_controlServer.SetServerName(PipeName(m_sessionId, EPipeKind::Control));
    m_controlServer.SetOnExecuteRequest(
        [this](const IMessageData& request, IMessageData& reply) { ExecuteControlRequest(request, reply); });
    m_livenessTimer.setInterval(options.livenessIntervalMs);
    // The timer is only set up here; it starts in Start.
    connect(&m_livenessTimer, &QTimer::timeout, this, &TDataModul::CheckClientAlive);
}

TDataModul::~TDataModul()
{
    // Teardown order: stop the timer so no liveness check quits the program, stop both servers so
    // no new handlers start, wait up to 5000 ms for pending pushes, then disconnect the remote.
    m_livenessTimer.stop();
    m_dataServer.Stop();
    m_controlServer.Stop();
    m_statusPool->WaitForAll(5000);
    m_statusPool.reset();
    m_remote->Disconnect();
}

bool TDataModul::Start(QString* errorText)
{
    // The data server starts first; the first server that fails is reported by name together with
    // its error.
    for (TIPCServer* server : {&m_dataServer, &m_controlServer}) {
        if (!server->Start()) {
            if (errorText)
                *errorText = server->ServerName() + QStringLiteral(": ") + server->LastError();
            return false;
        }
    }
    m_livenessTimer.start();
    // Nobody may be listening yet; the client waits for this hello.
    SendClientCommand(PipeName(m_sessionId, EPipeKind::Client), command::Hello, m_helloTimeoutMs);
    return true;
}

void TDataModul::ExecuteControlRequest(const IMessageData& request, IMessageData& reply)
{
    const TStreamStorage& values = request.Data();
    // A missing Command reads as 0, which falls to the default case and gets an empty reply.
    const qint32 cmd = values.ReadInteger(value::Command);
    const bool direct = values.ReadBoolean(value::DirectFileMode);
    TInfoData info;
    switch (cmd) {
    case command::Disconnect:
    case command::DisconnectClient:
        m_remote->Disconnect();
        break;
    case command::Configure:
        Configure(values, direct, info);
        break;
    case command::Hello:
        break;
    case command::Stop:
        ShutdownConnector();
        break;
    default:
        return; // unknown commands get an empty reply
    }
    info.ConnData = m_remote->ConnectionText();
    // In direct file mode the reply always says connected; otherwise it does so only when
    // Configure recorded no error and the remote reports a connection.
    info.Connected = direct || (info.Error.isEmpty() && m_remote->IsConnected());
    WriteInfoData(reply.Data(), cmd, info);
    // The reply carries the request's ID so the caller can match it.
    reply.SetID(request.ID());
}

void TDataModul::Configure(const TStreamStorage& request, bool direct, TInfoData& info)
{
    TRemoteSettings settings;
    settings.host = request.ReadString(value::Host);
    settings.port = request.ReadString(value::Port);
    settings.passPhrase = request.ReadString(value::TCPIPCryptedPassPhrase);
    settings.maxRetries = request.ReadInteger(value::MaxRetries);
    // A retry count of 0 is replaced by kDefaultMaxRetries, and the stored limit is then used by
    // ReportRemoteEvent.
    if (settings.maxRetries == 0)
        settings.maxRetries = kDefaultMaxRetries;
    {
        // The identity, pid, retry limit and host are set together under the lock, so readers
        // never see a half-done configure.
        std::lock_guard guard(m_lock);
        m_identity.Password = request.ReadString(value::Password);
        m_identity.UserName = request.ReadString(value::UserName);
        m_identity.Location = request.ReadString(value::Location);
        m_identity.RessourceName = request.ReadString(value::RessourceName);
        m_identity.Data = request.ReadString(value::Data);
        // CheckClientAlive watches this pid.
        m_clientPid = request.ReadInteger(value::ClientDebugHandle);
        m_maxRetries = settings.maxRetries;
        m_host = settings.host;
    }
    // Direct file mode stores the values but makes no remote connection.
    if (direct)
        return;
    QString error;
    m_remote->Disconnect();
    // Either a failed Connect or a connector that still reports no connection fails; with no error
    // text from the connector, "Not authenticated" is used.
    if (!m_remote->Connect(settings, &error) || !m_remote->IsConnected()) {
        info.Status = QStringLiteral("Keine Verbindung");
        info.Error = error.isEmpty() ? QStringLiteral("Not authenticated") : error;
    }
}

void TDataModul::SendStatus(qint32 command, const TInfoData& info)
{
    // The message ID comes from the same counter as the hello's, so later pushes get higher
    // numbers.
    IMessageData message(NextID());
    WriteInfoData(message.Data(), command, info);
    // The task function captures nothing and reads the pipe name and the message bytes from the
    // task values. It sends synchronously with kStatusTimeoutMs and ignores the answer.
    auto task = m_statusPool->AcquireTask(
        [](ITask& task) {
            IMessageData request;
            request.FromBytes(task.Values().Object<QByteArray>(QStringLiteral("Request")));
            TIPCClient client(task.Values().Text(QStringLiteral("ServerName")));
            client.SetComputerName(task.Values().Text(QStringLiteral("ComputerName")));
            client.ExecuteRequest(request, kStatusTimeoutMs);
        },
        QStringLiteral("AsyncTask"));
    task->Values().SetText(QStringLiteral("ComputerName"), {});
    task->Values().SetText(QStringLiteral("ServerName"), PipeName(m_sessionId, EPipeKind::Client));
    task->Values().SetObject(QStringLiteral("Request"), message.ToBytes());
    task->Run();
}

void TDataModul::SendAuthError(const QString& errorText)
{
    TInfoData info;
    info.AuthException = true;
    info.Error = errorText;
    // The reconnect counters are -1 here, as in the Connected and Lost reports.
    info.TCPIPError = info.TCPIPRECONNCOUNT = info.TCPIPRECONNNUMBER = -1;
    SendStatus(command::AuthError, info);
}

void TDataModul::ReportRemoteEvent(ERemoteEvent event, int retriesLeft)
{
    // The limit and host are copied under the lock because Configure may change them from a pipe
    // worker.
    int limit = 0;
    QString host;
    {
        std::lock_guard guard(m_lock);
        limit = m_maxRetries;
        host = m_host;
    }
    TInfoData info;
    info.TCPIPRECONNCOUNT = info.TCPIPRECONNNUMBER = -1;
    // ConnectionLost stays the command for both Lost and Reconnect; only Connected changes it.
    qint32 cmd = command::ConnectionLost;
    switch (event) {
    case ERemoteEvent::Connected:
        cmd = command::Connected;
        info.Status = QStringLiteral("Verbunden");
        info.ConnData = m_remote->ConnectionText();
        info.Connected = true;
        break;
    case ERemoteEvent::Lost:
        info.Status = info.Error = QStringLiteral("Verbindung verloren");
        info.ConnData = QStringLiteral("Verbindung zu ") + host + QStringLiteral(" verloren");
        info.TCPIPError = 2;
        break;
    case ERemoteEvent::Reconnect: {
        // For example, with a limit of 5 and 2 retries left, attempt is 3, giving "Versuch 3 von
        // 5". An attempt of 0 or less gives the text without numbers.
        const int attempt = limit - retriesLeft;
        info.Status = QStringLiteral("Verbindung wiederfinden..");
        info.Error = QStringLiteral("Verbindung verloren");
        info.ConnData = attempt <= 0 ? QStringLiteral("Verbindung wiederfinden..")
                                     : QStringLiteral("Verbindung wiederfinden, Versuch %1 von %2").arg(attempt).arg(limit);
        info.TCPIPError = 1;
        info.TCPIPRECONNCOUNT = limit;
        info.TCPIPRECONNNUMBER = attempt;
        break;
    }
    }
    // TCPIPStatus always repeats the connection text.
    info.TCPIPStatus = info.ConnData;
    SendStatus(cmd, info);
}

bool TDataModul::SendClientCommand(const QString& pipe, qint32 command, int timeoutMs)
{
    // The request carries only the Command value and blocks for up to timeoutMs; an answer counts
    // only when it is valid.
    IMessageData message(NextID());
    message.Data().WriteInteger(value::Command, command);
    TIPCClient client(pipe);
    client.ExecuteRequest(message, timeoutMs);
    return client.AnswerValid();
}

TIdentity TDataModul::Identity() const
{
    std::lock_guard guard(m_lock);
    return m_identity;
}

qint64 TDataModul::ClientPid() const
{
    std::lock_guard guard(m_lock);
    return m_clientPid;
}

void TDataModul::CheckClientAlive()
{
    const qint64 pid = ClientPid();
    // A pid of 0, meaning no configure has arrived yet, counts as gone, so the first tick ends the
    // program.
    if (pid > 0 && ProcessLauncher::isRunning(pid))
        return;
    qCInfo(lcDataModul) << "client" << pid << "is gone; datagate ends";
    ShutdownConnector();
}

void TDataModul::ShutdownConnector()
{
    // Quitting is queued to the application object, so the main loop ends on the main thread even
    // when a pipe worker calls this.
    QMetaObject::invokeMethod(qApp, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
}

} // namespace qn

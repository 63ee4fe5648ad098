#include "dataclient/io.h"

#include "foundation/files/folders.h"
#include "foundation/text/minihtmlescape.h"
#include "foundation/ini/usermode.h"
#include "platform/system/messagepump.h"
#include "platform/processes/instancelock.h"
#include "platform/processes/processlauncher.h"
#include "ipc/datagateprotocol.h"
#include "ipc/ipcclient.h"
#include "dataclient/loader.h"
#include "wire/servicestreamstorage.h"
#include "ipc/sessionid.h"
#include "ipc/threadstrings.h"
#include "ipc/utilwindow.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QScopeGuard>

Q_LOGGING_CATEGORY(lcIO, "qn.transport.io")

namespace qn {

using namespace datagate;

namespace {

TIO* instance = nullptr;

constexpr int kHelloWatchMs = 100;

// The status service answered without error and without refusal. Runs on any thread.
bool StatusServiceAnswers(TIO& io, const TIdentity& identity)
{
    TLoader loader(io);
    FillStatusRequest(loader, identity);
    if (!loader.Execute())
        return false;
    return loader.Result().Info.Error.isEmpty() && !loader.Result().Info.AuthException;
}

// datagate's texts of a refused connect, for a log line.
QString RefusalTexts(const TInfoData& info)
{
    QStringList texts;
    for (const QString& text : {info.Error, info.Status}) {
        if (!text.simplified().isEmpty())
            texts.append(text.simplified());
    }
    return texts.isEmpty() ? QString() : QStringLiteral(" (") + texts.join(QStringLiteral(" | ")) + u')';
}

// "HOST=x;PORT=y" into its values.
QString connValue(const QString& connData, const QString& name)
{
    for (const QString& pair : connData.split(u';')) {
        if (pair.section(u'=', 0, 0).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return pair.section(u'=', 1);
    }
    return {};
}

} // namespace

QString CommandLineTail(const QString& commandLine)
{
    qsizetype at = 0;
    if (commandLine.startsWith(u'"')) {
        const qsizetype close = commandLine.indexOf(u'"', 1);
        at = close < 0 ? commandLine.size() : close + 1;
    } else {
        while (at < commandLine.size() && commandLine[at] != u' ')
            ++at;
    }
    while (at < commandLine.size() && commandLine[at] == u' ')
        ++at;
    return commandLine.mid(at);
}

QString GetCommandLineTail()
{
    QStringList quoted;
    for (const QString& argument : QCoreApplication::arguments().mid(1))
        quoted.append(argument.isEmpty() || argument.contains(u' ') ? u'"' + argument + u'"' : argument);
    return quoted.join(u' ');
}

TIO::TIO(TIOOptions options)
    : m_options(std::move(options))
    , m_sessionId(m_options.sessionId.isEmpty() ? SessionId::Get(false) : m_options.sessionId)
{
    if (!m_options.startProcess) {
        m_options.startProcess = [](const QString& program, const QStringList& arguments) {
            QString error;
            const qint64 pid = ProcessLauncher::start(program, arguments, {}, &error);
            if (pid == 0)
                qCWarning(lcIO) << "cannot start" << program << error;
            return pid;
        };
    }
    if (!instance) {
        instance = this;
        // The programs with a data connection keep their settings in the client root.
        SetUserModeFolder(GetClientRoot());
    }
    m_utilWindow = std::make_unique<TUtilWindow>([this](const TPostedMessage& m) { OnStatusMessage(m); });
    m_pool = std::make_unique<TTaskPool>(5, [this](const QString&, const IValueList& result) { HandleAsyncResult(result); });
    m_statusServer.SetServerName(PipeName(m_sessionId, EPipeKind::Client));
    QObject* receiver = m_utilWindow.get();
    m_statusServer.SetOnExecuteRequest([receiver](const IMessageData& request, IMessageData& reply) {
        PostMessageTo(receiver, msg::kDataStatus, request.Data().SaveToBytes(), request.IDNumber());
        reply.SetID(request.ID());
    });
    m_keepAlive.setInterval(m_options.keepAliveMs);
    connect(&m_keepAlive, &QTimer::timeout, this, &TIO::KeepAlive);
    m_controlWorker.setMaxThreadCount(1);
    SetOutageReport({});
    m_helloWatch.setInterval(kHelloWatchMs);
    connect(&m_helloWatch, &QTimer::timeout, this, &TIO::WatchHello);
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &TIO::StopTrying);
}

TIO::~TIO()
{
    StopTrying();
    // One that said its hello but has not answered its connect has nothing to finish either.
    if (std::exchange(m_connecting, false)) {
        ProcessLauncher::terminate(m_datagate);
        m_ready = false;
    }
    // One that does not take its stop hangs: it would hold this session's pipes for good.
    if (m_ready && !SendStopConnector())
        ProcessLauncher::terminate(m_datagate);
    m_controlWorker.waitForDone(); // its answers come back to this object
    m_statusServer.Stop();
    m_pool->WaitForAll(5000);
    m_pool.reset();
    if (instance == this)
        instance = nullptr;
    if (m_restart)
        RestartSelf();
}

qint64 TIO::RestartSelf()
{
    const QString program = QCoreApplication::applicationFilePath();
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    return StartWhenLockFree(m_options.instanceLock,
                             [start = m_options.startProcess, program, arguments] { return start(program, arguments); });
}

TIO* TIO::Instance()
{
    return instance;
}

QString TIO::DataPipe() const
{
    return PipeName(m_sessionId, EPipeKind::Data);
}

QString TIO::FindProgram(const QString& folder, const QStringList& extraFolders) const
{
    const QString name = m_options.programFileName;
    QString candidate;
    if (!folder.isEmpty() && QFileInfo::exists(QDir(folder).filePath(name)))
        return QDir(folder).filePath(name);
    candidate = ProcessLauncher::programPath(name);
    if (QFileInfo::exists(candidate))
        return candidate;
    for (const QString& extra : extraFolders) {
        // Relative extra folders lie below the program folder, never the working folder.
        candidate = QDir(ProcessLauncher::programFolder()).filePath(QDir(extra).filePath(name));
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    return candidate;
}

bool TIO::Open(bool remote, const QString& host, const QString& folder, const QStringList& extraFolders,
               const QString& passPhrase, const QString& port)
{
    if (m_ready)
        return true;
    if (IsStarting())
        return false;
    m_folder = folder;
    m_extraFolders = extraFolders;
    m_programPath = FindProgram(folder, extraFolders);
    m_host = host;
    m_port = port;
    m_passPhrase = passPhrase;
    {
        std::lock_guard guard(m_lock);
        m_remote = remote;
    }
    m_lastOpenError.clear();
    if (!m_statusServer.Listening() && !m_statusServer.Start()) {
        m_lastOpenError = m_programPath + QStringLiteral(" nicht gefunden!");
        return false;
    }
    if (m_options.sessionId.isEmpty() && SessionId::IsDebugSession()) {
        m_ready = true; // a debug datagate already runs for this id
        return true;
    }
    // A missing file is no start: nothing to say for each try while it stays missing.
    const bool startable = QFileInfo(m_programPath).isAbsolute() && QFileInfo::exists(m_programPath);
    m_datagatePid = startable ? m_options.startProcess(m_programPath, {kStartToken, m_sessionId}) : 0;
    m_datagate = ProcessLauncher::identify(m_datagatePid);
    // Keeping trying, nothing waits: the lines and the hub are served meanwhile, and the
    // hello makes the connection when it comes.
    if (m_options.keepTrying && m_datagatePid != 0) {
        m_helloDeadline.setRemainingTime(m_options.readyTimeoutMs);
        m_helloWatch.start();
        return false;
    }
    // A start that failed or a datagate that ended before its hello fails at once.
    const QDeadlineTimer deadline(m_options.readyTimeoutMs);
    while (m_datagatePid != 0 && !m_ready && !deadline.hasExpired() && ProcessLauncher::isRunning(m_datagatePid))
        PumpMessagesFor(qMin<qint64>(20, qMax<qint64>(1, deadline.remainingTime())));
    QCoreApplication::sendPostedEvents(m_utilWindow.get());
    if (!m_ready) {
        HelloMissing(startable);
        return false;
    }
    if (m_options.keepAliveMs > 0)
        m_keepAlive.start();
    return true;
}

void TIO::HelloMissing(bool startable)
{
    WarnOnce(QStringLiteral("datagate did not start: ") + m_programPath
                 + (startable ? QString() : QStringLiteral(" (missing)")),
             KeepAliveRetries());
    // One that runs without its hello would hold this session's pipes against the next.
    ProcessLauncher::terminate(m_datagate);
    m_lastOpenError = m_programPath + QStringLiteral(" nicht gefunden!");
    // Tried again: the keep-alive starts the next one.
    if (KeepAliveRetries() && !m_keepAlive.isActive())
        m_keepAlive.start();
}

void TIO::WatchHello()
{
    if (DatagateRuns() && !m_helloDeadline.hasExpired())
        return;
    m_helloWatch.stop();
    HelloMissing(true);
}

void TIO::StopTrying()
{
    m_ending = true;
    m_keepAlive.stop();
    if (IsStarting()) {
        m_helloWatch.stop();
        ProcessLauncher::terminate(m_datagate); // it said nothing: there is nothing to finish
    }
}

bool TIO::Reconnect()
{
    // The wait for the new datagate dispatches events: a keep-alive meanwhile must not start
    // a second datagate for this session.
    if (m_reconnecting)
        return false;
    m_reconnecting = true;
    const auto done = qScopeGuard([this] { m_reconnecting = false; });
    m_ready = false;
    m_wasConnected = true;
    if (!Open(m_remote, m_host, m_folder, m_extraFolders, m_passPhrase, m_port))
        return false;
    SendConnect();
    return IsConnected();
}

void TIO::SetIdentity(const TIdentity& identity)
{
    m_identity = identity;
    SendConnect();
}

void TIO::SendConnect()
{
    IMessageData message;
    TStreamStorage& values = message.Data();
    values.WriteInteger(value::Command, command::Configure);
    values.WriteString(value::Host, m_host);
    values.WriteString(value::Port, m_port);
    values.WriteString(value::Password, m_identity.Password);
    values.WriteString(value::UserName, m_identity.UserName);
    values.WriteString(value::Location, m_identity.Location);
    values.WriteString(value::RessourceName, m_identity.RessourceName);
    values.WriteString(value::Data, m_identity.Data);
    values.WriteString(value::TCPIPCryptedPassPhrase, m_passPhrase);
    // datagate watches this process and ends when it is gone.
    values.WriteInteger(value::ClientDebugHandle, static_cast<qint32>(QCoreApplication::applicationPid()));
    values.WriteInteger(value::MaxRetries, kClientMaxRetries);
    PrepareControlRequest(message, 0);
    m_connecting = true;
    const quint64 attempt = ++m_connectAttempt;
    RunControl(
        [this, message, pipe = ControlPipe(), timeoutMs = m_options.controlTimeoutMs, remote = m_remote,
         identity = m_identity] {
            TControlAnswer answer = ExchangeControl(pipe, message, timeoutMs);
            // A remote connection counts only once its status service answers too.
            if (answer.answered && remote && answer.reply.Data().ReadBoolean(value::Connected))
                answer.reply.Data().WriteBoolean(value::Connected, StatusServiceAnswers(*this, identity));
            return answer;
        },
        [this, attempt](const TControlAnswer& answer) {
            // The answer of a datagate given up meanwhile is not this connection's.
            if (attempt != m_connectAttempt || !std::exchange(m_connecting, false))
                return;
            ConnectAnswered(answer);
        });
}

void TIO::ConnectAnswered(const TControlAnswer& answer)
{
    if (answer.answered) {
        HandleReply(answer.reply.Data(), true);
        return;
    }
    // No answer is a failed connect, not a connection left waiting.
    SetState(csInterrupted);
    ConnectionFailed(QStringLiteral("Server nicht gefunden."));
}

QString TIO::ControlPipe() const
{
    return PipeName(m_sessionId, EPipeKind::Control);
}

void TIO::PrepareControlRequest(IMessageData& message, qint32 number)
{
    message.SetID(QString::number(number != 0 ? number : NextRequestNumber()));
    if (!message.Data().Exists(value::DirectFileMode))
        message.Data().WriteBoolean(value::DirectFileMode, DirectFileMode(0));
}

TIO::TControlAnswer TIO::ExchangeControl(const QString& pipe, const IMessageData& message, int timeoutMs)
{
    TIPCClient client(pipe);
    TControlAnswer answer;
    answer.reply = client.ExecuteRequest(message, timeoutMs);
    answer.answered = client.AnswerValid();
    return answer;
}

void TIO::RunControl(std::function<TControlAnswer()> exchange, std::function<void(const TControlAnswer&)> done)
{
    if (!m_options.keepTrying) {
        const TControlAnswer answer = exchange();
        if (done)
            done(answer);
        return;
    }
    // A datagate that hangs holds up this worker only; the destructor waits for it before this
    // object goes.
    m_controlWorker.start([this, exchange = std::move(exchange), done = std::move(done)] {
        const TControlAnswer answer = exchange();
        if (done)
            QMetaObject::invokeMethod(this, [done, answer] { done(answer); }, Qt::QueuedConnection);
    });
}

bool TIO::SendControlRequest(IMessageData& message, IMessageData& reply, qint32 number, int timeoutMs)
{
    PrepareControlRequest(message, number);
    TControlAnswer answer = ExchangeControl(ControlPipe(), message, timeoutMs);
    reply = std::move(answer.reply);
    return answer.answered;
}

bool TIO::SendStopConnector()
{
    IMessageData message, reply;
    message.Data().WriteInteger(value::Command, command::Stop);
    const bool answered = SendControlRequest(message, reply, 0, m_options.controlTimeoutMs);
    m_ready = false;
    return answered;
}

void TIO::SendDisconnectCommand()
{
    IMessageData message;
    message.Data().WriteInteger(value::Command, command::DisconnectClient);
    PrepareControlRequest(message, 0);
    RunControl([message, pipe = ControlPipe(), timeoutMs = m_options.controlTimeoutMs] {
        return ExchangeControl(pipe, message, timeoutMs);
    }, {});
}

void TIO::OnStatusMessage(const TPostedMessage& message)
{
    if (message.message() != msg::kDataStatus)
        return;
    TStreamStorage store;
    if (store.LoadFromBytes(message.block()))
        HandleControlReply(store);
}

void TIO::HandleControlReply(const TStreamStorage& store)
{
    HandleReply(store, false);
}

void TIO::HandleReply(const TStreamStorage& store, bool serviceChecked)
{
    TInfoData info;
    const qint32 cmd = ReadInfoData(&store, info);
    m_lastInfo.TCPIPError = info.TCPIPError;
    m_lastInfo.TCPIPStatus = info.TCPIPStatus;
    m_lastInfo.TCPIPRECONNCOUNT = info.TCPIPRECONNCOUNT;
    m_lastInfo.TCPIPRECONNNUMBER = info.TCPIPRECONNNUMBER;
    if (info.AuthException && !m_authShown) {
        m_authShown = true;
        if (m_failureHandler)
            m_failureHandler(QStringLiteral("<b><FONT color=\"#FF0000\">Keine Berechtigung!</B></FONT><br>Sie sind mit dem "
                                            "Server verbunden, Ihre Anforderung wurde aber zurückgewiesen."));
        // A program without a window keeps running: its work waits for a datagate that serves it.
        if (!m_options.keepTrying)
            QuitProgram();
        return;
    }
    switch (cmd) {
    case command::Configure: {
        bool connected = info.Connected;
        if (m_remote && connected && !serviceChecked)
            connected = CheckStatusService();
        if (connected) {
            ReportBack();
            TLastError::Instance().Clear();
            m_keepAliveMisses = 0;
            m_connHost = connValue(info.ConnData, QStringLiteral("HOST"));
            if (m_connHost.isEmpty())
                m_connHost = QStringLiteral("localhost");
            m_connPort = connValue(info.ConnData, QStringLiteral("PORT"));
            SetState(m_wasConnected ? csReconnected : csConnected);
            m_wasConnected = true;
        } else {
            SetState(csInterrupted);
            const QString failure = QStringLiteral("Server nicht gefunden.");
            // Tried again and again: datagate's texts go into the outage's one warning instead
            // of a box's text for each try.
            if (m_options.keepTrying) {
                ConnectionFailed(failure + RefusalTexts(info));
            } else {
                ShowConnectError(info.Error, info.Status);
                ConnectionFailed(failure);
            }
        }
        break;
    }
    case command::Hello:
        // Keeping trying, a hello counts only while one is awaited: one that comes after its
        // datagate was given up would leave the connection ready and never connected.
        if (m_options.keepTrying && !IsStarting())
            break;
        SetState(csReady);
        m_ready = true;
        if (IsStarting()) { // the start did not wait for it
            m_helloWatch.stop();
            if (m_options.keepAliveMs > 0 && !m_ending)
                m_keepAlive.start();
            SendConnect();
        }
        break;
    case command::ConnectionLost:
        SetState(info.TCPIPError == 1 ? csSearching : csInterrupted);
        if (info.TCPIPRECONNNUMBER > 198) {
            SendDisconnectCommand();
            ConnectionFailed(QStringLiteral("Die Verbindung konnte nicht wiederhergestellt werden."));
        }
        break;
    case command::Connected:
        if (info.Connected)
            SetState(csReconnected);
        break;
    default:
        break;
    }
}

QString TIO::StateText(int state) const
{
    const QString host = EscapeMiniHtml(m_host);
    const QString port = m_port.isEmpty() ? QStringLiteral("file") : EscapeMiniHtml(m_port);
    switch (state) {
    case csNotConnected: return QStringLiteral("Verbindung getrennt. <br>") + host;
    case csReady: return QStringLiteral("Verbindungsaufbau.. <br>") + host;
    case csConnected:
    case csReconnected:
        return QStringLiteral("Verbunden!<br></b>Host:<b>") + host + QStringLiteral("</b>  Port:<b>") + port;
    case csSearching:
        return QStringLiteral("Verbindung neu suchen..<br></b>Versuch <b>") + QString::number(m_lastInfo.TCPIPRECONNNUMBER)
            + QStringLiteral("</b> von <b>") + QString::number(m_lastInfo.TCPIPRECONNCOUNT) + QStringLiteral(" <br>") + host;
    case csInterrupted: return QStringLiteral("Verbindung unterbrochen. <br>") + host;
    default: return {};
    }
}

void TIO::SetState(int state)
{
    m_state = state;
    const QString text = StateText(state);
    if (m_statusCallback)
        m_statusCallback(state, text);
    else
        SendStatusEvent(text);
}

void TIO::SetOutageReport(TOutageReport report)
{
    if (report) {
        m_outageReport = std::move(report);
        return;
    }
    m_outageReport = [](bool lost, const QString& line) {
        if (lost)
            qCWarning(lcIO).noquote() << line;
        else
            qCInfo(lcIO).noquote() << line;
    };
}

void TIO::SendStatusEvent(const QString& text) const
{
    if (m_statusEvent)
        m_statusEvent(0, QString(text).replace(QStringLiteral("<br>"), QStringLiteral(" | ")), 6);
}

void TIO::NotifyProgress(int value)
{
    if (m_connectionLost)
        m_connectionLost(m_host, m_port.toInt(), value);
}

void TIO::QuitProgram()
{
    if (IsConnected()) {
        TLoader loader(*this);
        loader.AddRequest().SetServiceName(QStringLiteral("1"));
        ExecuteSync(loader, m_options.controlTimeoutMs, loader.Result());
    }
    if (m_quitProgram)
        m_quitProgram();
    else if (m_options.quitProgram)
        m_options.quitProgram();
    else
        PostQuit();
}

void TIO::ShowConnectError(const QString& first, const QString& second)
{
    // Host, port and datagate's texts come from outside: they are shown, never read as markup.
    const QString html = QStringLiteral("<b>Keine Verbindung zum Server: <br></b>Host:<b> ") + EscapeMiniHtml(m_host)
        + QStringLiteral(" </b>Port:<b> ") + EscapeMiniHtml(m_port) + QStringLiteral("</b><br>Fehlerinformationen:<br>")
        + EscapeMiniHtml(first) + QStringLiteral("<br>") + EscapeMiniHtml(second);
    if (m_failureHandler)
        m_failureHandler(html);
    else
        qCWarning(lcIO).noquote() << html;
}

void TIO::ConnectionFailed(const QString& text)
{
    if (m_connectionLost) {
        NotifyProgress(1);
        return;
    }
    if (m_options.keepTrying) {
        DropDatagate(text);
        return;
    }
    ShowConnectError(QStringLiteral("Programm wird beendet."), text);
    QuitProgram();
}

qint32 TIO::NextRequestNumber()
{
    std::lock_guard guard(m_lock);
    return ++m_requestCounter;
}

bool TIO::DirectFileMode(quint8 mode) const
{
    std::lock_guard guard(m_lock);
    return mode == 0 ? !m_remote : mode == 1;
}

bool TIO::DatagateRuns() const
{
    return m_datagate.pid != 0 && ProcessLauncher::identify(m_datagate.pid).startTime == m_datagate.startTime;
}

bool TIO::KeepAliveReconnects() const
{
    return m_options.keepTrying || m_state == csInterrupted;
}

bool TIO::KeepAliveRetries() const
{
    return m_options.keepAliveMs > 0 && !m_ending && KeepAliveReconnects();
}

void TIO::WarnOnce(const QString& text, bool triedAgain)
{
    if (std::exchange(m_outageWarned, true))
        return;
    m_outageReport(true, text
                             + (triedAgain ? QStringLiteral(" - tried again every %1 ms").arg(m_options.keepAliveMs)
                                           : QStringLiteral(" - not tried again")));
}

void TIO::ReportBack()
{
    if (std::exchange(m_outageWarned, false))
        m_outageReport(false, QStringLiteral("datagate connected again: ") + m_programPath);
}

void TIO::DropDatagate(const QString& reason)
{
    WarnOnce(QStringLiteral("datagate connection failed: ") + reason, KeepAliveRetries());
    // A hung datagate would hold this session's pipes against the next one, which is started
    // only once it is gone.
    if (DatagateRuns())
        ProcessLauncher::terminate(m_datagate);
    m_ready = false;
    if (KeepAliveRetries() && !m_keepAlive.isActive())
        m_keepAlive.start();
}

bool TIO::CheckStatusService()
{
    return StatusServiceAnswers(*this, m_identity);
}

void TIO::KeepAlive()
{
    if (QCoreApplication::closingDown() || m_ending || IsStarting() || m_connecting)
        return;
    if (!m_ready && KeepAliveReconnects()) {
        // The one ended last is still on its way out: the next round starts the new one.
        if (m_options.keepTrying && DatagateRuns()) {
            ProcessLauncher::terminate(m_datagate);
            return;
        }
        Reconnect();
        return;
    }
    // One at a time: a hung datagate is told by keep-alives in a row left unanswered.
    if (!IsConnected() || m_keepAlivePending)
        return;
    m_keepAlivePending = true;
    TLoader loader(*this);
    FillStatusRequest(loader, m_identity);
    loader.PostRequest(false, true);
}

void TIO::KeepAliveMissed()
{
    if (!DatagateRuns()) {
        m_ready = false;
        SetState(csInterrupted);
        WarnOnce(QStringLiteral("datagate gone: ") + m_programPath, KeepAliveRetries());
        NotifyProgress(1);
        return;
    }
    // One that still runs may only have been slow. Keeping trying, one that stays silent hangs:
    // it is ended and replaced as one that is gone (a second one would not start beside it).
    if (!m_options.keepTrying || ++m_keepAliveMisses < m_options.keepAliveMisses)
        return;
    m_keepAliveMisses = 0;
    SetState(csInterrupted);
    WarnOnce(QStringLiteral("datagate does not answer: ") + m_programPath, KeepAliveRetries());
    DropDatagate(QStringLiteral("keine Antwort"));
}

void TIO::HandleAsyncResult(const IValueList& result)
{
    const bool keepAlive = result.Boolean(QStringLiteral("KeepAlive"));
    if (keepAlive)
        m_keepAlivePending = false;
    if (!result.Boolean(QStringLiteral("Answered"))) {
        // Only the keep-alive cares.
        if (keepAlive && IsConnected())
            KeepAliveMissed();
        return;
    }
    if (keepAlive)
        m_keepAliveMisses = 0;
    IMessageData answer;
    answer.FromBytes(result.Object<QByteArray>(QStringLiteral("Response.str")));
    TServiceStreamStorage container;
    try {
        container.LoadFromBuffer(answer.Data().ReadStream(value::Response));
    } catch (const std::exception& e) {
        TLastError::Instance().Add(QString::fromUtf8(e.what()));
    }
    TInfoData info;
    ReadInfoData(&answer.Data(), info);
    m_lastInfo.TCPIPError = info.TCPIPError;
    m_lastInfo.TCPIPStatus = info.TCPIPStatus;
    m_lastInfo.TCPIPRECONNCOUNT = info.TCPIPRECONNCOUNT;
    m_lastInfo.TCPIPRECONNNUMBER = info.TCPIPRECONNNUMBER;
    if (!info.Error.isEmpty()) {
        for (qsizetype i = 0; i < container.GetCount(); ++i)
            TLastError::Instance().AddEntry(QStringLiteral("RP.BackMessage"), {}, {}, info.Error);
    }
}

} // namespace qn

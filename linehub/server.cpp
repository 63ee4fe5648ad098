/*
 * Serves the hub pipe and owns the parts that run the lines: cron job, router call monitor,
 * telephone lines, inbound source, data connection, accounts and the notifier process. Start
 * builds these in dependency order and ends by running commands that arrived while it was still
 * starting. Client commands reach HandleCommand, are posted to this object as kJobFinished events,
 * and run in event() through RunCommand. Calls, lookups, caller-index refreshes and
 * data-connection returns go out through optional callbacks, each checked before use. The
 * destructor drains the job queue and stops the pipe before it frees any part.
 */
#include "linehub/server.h"

#include "foundation/timers/accronjob.h"
#include "foundation/files/stringlist.h"
#include "foundation/text/textutils.h"
#include "wire/installedmandants.h"
#include "linehub/jobs/queuethread.h"
#include "platform/system/messagepump.h"
#include "platform/system/postedmessage.h"
#include "platform/processes/processlauncher.h"
#include "platform/processes/programregistry.h"
#include "ipc/hubprotocol.h"
#include "dataclient/initconnection.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLoggingCategory>

#include <utility>

namespace qn {

Q_LOGGING_CATEGORY(lcServer, "qn.linehub.server")

namespace {

namespace value = hub::value;
namespace command = hub::command;

// Between these 20 ms pumps, StartNotifier checks whether the old notifier process has ended.
constexpr int kNotifierEndPollMs = 20;

// Only these commands are taken from the pipe; HandleCommand drops every other number. Reserved20
// and Reserved21 pass here, then fall to RunCommand's default and do nothing.
bool IsQueuedCommand(qint32 number)
{
    switch (number) {
    case command::Dial:
    case command::HangUp:
    case command::RebuildCallerNames:
    case command::Settings:
    case command::RequestSettings:
    case command::CloseAll:
    case command::Reserved20:
    case command::Reserved21:
        return true;
    default:
        return false;
    }
}

// A message box's text as one log line.
QString PlainMessage(const QString& html)
{
    // A <br> in any letter case becomes " | " before StripHtml runs, so the box's lines stay apart
    // in the one log line. simplified() then collapses the remaining whitespace runs.
    return StripHtml(QString(html).replace(QStringLiteral("<br>"), QStringLiteral(" | "), Qt::CaseInsensitive))
        .simplified();
}

} // namespace

QString TServer::NotifierTemplate()
{
    return TAccounts::BuiltInTemplate(); // the notifier's large template is the accounts' own
}

// Carries the placeholders [NAME], [CALLFROM], [TIME], [DATE] and [CALLTO]. Start gives it to the
// accounts as their small default template.
QString TServer::NotifierSmallTemplate()
{
    return QStringLiteral(R"(<FONT  color="#000099FF" size="14" face="Tahoma"><B>[NAME]</FONT><BR></B>)"
                          R"(<FONT  color="#000099FF" size="10" face="Tahoma"><IND x="20"><b>[CALLFROM]</b><BR>)"
                          R"(<IMG src="idx:0"  align="middle"><IND x="22"><FONT color="#808080">[TIME] [DATE]</Font>)"
                          R"(<br><IND x="20">Anschluß:[CALLTO])");
}

// m_installedMandants joins the installed mandants with CRLF; InitMandants and SendSetup read it.
// m_closer gets its repeat interval, time limit and send timeout here, not when it starts.
TServer::TServer(ILineProvider& lineProvider, TServerOptions options, QObject* parent)
    : QObject(parent)
    , m_lineProvider(lineProvider)
    , m_options(std::move(options))
    , m_setup(m_options.clientRoot)
    , m_installedMandants([] { return GetInstalledMandants().join(QStringLiteral("\r\n")); })
    , m_closer({m_options.closeAllIntervalMs, m_options.closeAllLimitMs, hub::kSendTimeoutMs})
{
    SetStopPumpTime(m_options.stopPumpMs);
}

TServer::~TServer()
{
    // Jobs still queued report to this server's thread: let them finish first. A second
    // request to quit ends that wait early, so the queue is stopped here in any case: jobs
    // use the data connection and post to this server, and neither may be gone under them.
    WaitForQueueEmpty();
    FreeJobQueue();
    // No command may reach the server while its parts go.
    StopServer();
    // Nor a queued call: one the loop did not come round to goes now, while the data connection
    // its note's upload uses is still there.
    QCoreApplication::removePostedEvents(this);
    // m_inbound was built on references to *m_monitor and *m_lines, so it is freed before both of
    // them.
    m_closer.Stop();
    m_cronJob.reset();
    m_inbound.reset();
    m_monitor.reset();
    m_lines.reset();
    m_io.reset(); // stops linehub's datagate
    // The notifier process goes last, after every part that could still use it.
    KillNotifier();
}

bool TServer::Start()
{
    // The queue opens before the pipe is served. If serving fails, Start returns false with the
    // queue still open, and the destructor frees it.
    OpenJobQueue();
    if (!TCustomServer::Start()) {
        qCWarning(lcServer) << "hub pipe not served";
        return false;
    }
    // Each cron alert rebuilds the caller index, if that callback is set. The mask comes from the
    // setup, so the setup is loaded before SetCronMask.
    m_cronJob = std::make_unique<TacCronJob>();
    connect(m_cronJob.get(), &TacCronJob::OnAlert, this, [this] {
        if (m_refreshCallerIndex)
            m_refreshCallerIndex();
    });
    m_setup.Load();
    m_cronJob->SetCronMask(m_setup.CronMask);

    m_monitor = std::make_unique<TCallMonitor>();
    m_monitor->SetRetryDelays(m_options.routerRetry);
    m_monitor->SetKeepAlive(m_options.routerKeepAlive);
    connect(m_monitor.get(), &TCallMonitor::ActiveChanged, this, &TServer::RouterStateChanged);
    // Each new line client gets a fresh client ID as text.
    m_lines = std::make_unique<TTelephoneLines>(m_lineProvider, m_clients,
                                                [] { return QString::number(NewClientID()); });
    // Line calls carry an area code and no account (nullopt). Router rings take the other path,
    // through RouterRing.
    m_lines->SetInboundHandler([this](const QString& areaCode, const QString& callerId, const QString& lineName) {
        if (m_incomingCall)
            m_incomingCall(areaCode, callerId, std::nullopt, lineName);
    });
    m_inbound = std::make_unique<TInboundSource>(*m_monitor, *m_lines, m_clients);
    m_inbound->SetRingHandler(
        [this](const QString& remote, const QString& local) { RouterRing(remote, local); });

    // All of linehub's data requests run in direct file mode.
    if (m_options.openDataConnection) {
        m_io = std::make_unique<TIO>(m_options.dataConnection);
        // No window to show the connection's boxes in: their text goes to the log.
        m_io->SetFailureHandler([this](const QString& html) { Notice(PlainMessage(html)); });
        // A first connect and a reconnect both give the notice and run m_dataConnectionBack.
        m_io->SetStatusCallback([this](int state, const QString&) {
            if (state == csConnected || state == csReconnected) {
                Notice(QStringLiteral("Datenverbindung über datagate hergestellt"));
                if (m_dataConnectionBack)
                    m_dataConnectionBack();
            }
        });
        // An outage is one warning; the notice above is its line when datagate is back.
        m_io->SetOutageReport([](bool lost, const QString& line) {
            if (lost)
                qCWarning(lcServer).noquote() << line;
        });
        // Nothing here waits for datagate: it connects when it has said its hello. A start that
        // fails is the outage's warning.
        InitConnection(*m_io, false, true, m_options.programFolder, {});
    }

    // Templates, media folder and file path must be set before LoadFromFile.
    // TakeCurrentAccount(true) then takes the first account and may search for a default device.
    m_accounts.SetDefaultTemplates(NotifierTemplate(), NotifierSmallTemplate());
    m_accounts.SetMediaFolder(m_options.mediaFolder);
    m_accounts.SetFilePath(m_setup.GetSetupFolder() + TAccounts::FileName());
    m_accounts.LoadFromFile();
    m_accounts.EnsureDefaultAccount();
    TakeCurrentAccount(true);

    // The lines open only after TakeCurrentAccount has chosen their device and outside-line
    // prefix.
    m_lines->OpenLines();
    ChooseInboundSource();
    const QStringList devices = m_lines->DeviceNames();
    Notice(QStringLiteral("linehub läuft: Hub-Pipe \"%1\", %2, Leitungen: %3")
               .arg(PipeName(), m_setup.UseFritzAsInline ? QStringLiteral("Router ") + RouterText()
                                                         : QStringLiteral("kein Router überwacht"),
                    devices.isEmpty() ? QStringLiteral("keine") : devices.join(QStringLiteral(", "))));
    if (m_options.startNotifier)
        StartNotifier();
    InitMandants();
    // StartNotifier pumps messages, so posted commands can reach event() during Start. While
    // m_starting is set they wait in m_deferred, and they run here in arrival order.
    m_starting = false;
    // std::exchange leaves m_deferred empty before the loop runs. Since m_starting is already
    // false, nothing new is deferred meanwhile.
    for (const auto& [values, sender] : std::exchange(m_deferred, {}))
        RunCommandLogged(values, sender);
    return true;
}

void TServer::InitMandants()
{
    // Reloads the setup so it sees the saved file. It acts only when both LastUpdate and
    // RespectedMandants are empty.
    m_setup.Load();
    if (!m_setup.LastUpdate.isEmpty() || !m_setup.RespectedMandants.isEmpty())
        return;
    const QString installed = m_installedMandants ? m_installedMandants() : QString();
    // The list is CRLF-joined, so cutting at '\n' leaves a trailing '\r', which trimmed() removes.
    // For example, "A\r\nB" gives "A".
    const QString first = installed.section(u'\n', 0, 0).trimmed();
    if (first.isEmpty())
        return;
    m_setup.RespectedMandants = first;
    m_setup.Save();
    if (m_refreshCallerIndex)
        m_refreshCallerIndex();
}

void TServer::TakeCurrentAccount(bool searchDevice)
{
    // Device and prefix are cleared first, so with no accounts the lines run without either.
    m_currentAccount.reset();
    m_lines->SetDeviceName({});
    m_lines->SetOutsideLinePrefix({});
    if (m_accounts.GetCount() == 0)
        return;
    m_currentAccount = m_accounts.GetAccount(0);
    QString device = m_currentAccount->AccountName();
    // With searchDevice false, as ApplySetup passes it, an account with an empty name leaves the
    // device empty.
    if (device.isEmpty() && searchDevice)
        device = m_lines->ChooseDefaultDevice();
    m_lines->SetDeviceName(device);
    m_lines->SetOutsideLinePrefix(m_currentAccount->OutsideLinePrefix());
}

void TServer::ChooseInboundSource()
{
    // The own numbers are set before the source is chosen, so the new source starts with them.
    m_inbound->SetOwnNumbers(m_setup.FritzMSN);
    m_inbound->ChooseInboundSource(m_setup.UseFritzAsInline, m_setup.FritzHost, m_setup.FritzPort);
}

void TServer::RouterRing(const QString& remoteNumber, const QString& localNumber)
{
    if (!m_incomingCall)
        return;
    // Works on a copy, so the current account is never renamed. For example, local number 12345
    // makes the account name "Fritz! 12345". The area code goes out empty.
    std::optional<TACC> account = m_currentAccount;
    if (account)
        account->SetText(accountcol::kAccountName, QStringLiteral("Fritz! ") + localNumber);
    m_incomingCall({}, remoteNumber, account, localNumber);
}

void TServer::Notice(const QString& line) const
{
    if (m_options.notice)
        m_options.notice(line);
}

QString TServer::RouterText() const
{
    // For example, host " host " and port 1012 give "host:1012".
    return m_monitor->Host().trimmed() + u':' + QString::number(m_monitor->Port());
}

void TServer::RouterStateChanged(bool active)
{
    // m_routerWasConnected tells a first connection apart from a return.
    if (active) {
        Notice((m_routerWasConnected ? QStringLiteral("Router %1 wieder verbunden") : QStringLiteral("Router %1 verbunden"))
                   .arg(RouterText()));
        m_routerWasConnected = true;
    } else if (m_monitor->IsEnabled()) {
        Notice(QStringLiteral("Verbindung zum Router %1 verloren, neuer Versuch folgt").arg(RouterText()));
    }
}

void TServer::HandleCommand(qint32 number, const IMessageData& request, qint32 clientId, IMessageData& response)
{
    Q_UNUSED(clientId);
    Q_UNUSED(response);
    // The response stays empty: results go out later through SendToClient. The request's ID number
    // rides along as lParam and becomes the sender.
    if (!IsQueuedCommand(number))
        return;
    // Straight to the server's thread: commands keep their order without waiting behind
    // background jobs.
    PostMessageTo(this, msg::kJobFinished, request.Data().SaveToBytes(), 0, request.IDNumber());
}

bool TServer::event(QEvent* event)
{
    // Other events go to QObject.
    if (!IsPostedMessage(event, msg::kJobFinished))
        return QObject::event(event);
    const auto* posted = static_cast<const TPostedMessage*>(event);
    TStreamStorage values;
    QString error;
    // An unreadable command is logged and dropped; the event still counts as handled.
    if (!values.LoadFromBytes(posted->block(), &error)) {
        qCWarning(lcServer) << "command not readable:" << error;
        return true;
    }
    if (m_starting)
        m_deferred.emplace_back(values, static_cast<qint32>(posted->lParam()));
    else
        RunCommandLogged(values, static_cast<qint32>(posted->lParam()));
    return true;
}

void TServer::RunCommandLogged(const TStreamStorage& values, qint32 sender)
{
    // Only std::exception is caught here; any other exception type still propagates.
    try {
        RunCommand(values, sender);
    } catch (const std::exception& e) {
        // One failed command must not end the server.
        qCWarning(lcServer) << "command failed:" << e.what();
    }
}

void TServer::RunCommand(const TStreamStorage& values, qint32 sender)
{
    switch (values.ReadInteger(value::Command)) {
    case command::Dial:
        // A Dial command with an empty number is ignored.
        if (!values.ReadString(value::Number).isEmpty())
            m_lines->Dial(values.ReadString(value::Number));
        break;
    case command::LookupResult:
        if (m_lookupResult)
            m_lookupResult(values);
        break;
    case command::HangUp:
        m_lines->DropCall();
        break;
    case command::RebuildCallerNames:
        if (m_refreshCallerIndex)
            m_refreshCallerIndex();
        break;
    case command::Settings:
        ApplySetup(values);
        break;
    case command::RequestSettings:
        // The sender, which is the request's ID, becomes the reply's message ID, so the client can
        // pair the reply with its request.
        SendSetup(values.ReadInteger(value::Client), sender);
        break;
    case command::CloseAll:
        CloseAllSuitePrograms();
        break;
    default:
        break;
    }
}

void TServer::SendSetup(qint32 clientId, qint32 messageId)
{
    IMessageData message(QString::number(messageId));
    TStreamStorage& out = message.Data();
    out.WriteStream(value::Accounts, m_accounts.SaveToStream());
    out.WriteString(value::DeviceList, m_lines->DeviceNames().join(QStringLiteral("\r\n")));
    out.WriteString(value::AllMandants, m_installedMandants ? m_installedMandants() : QString());
    out.WriteString(value::Mandants, m_setup.RespectedMandants);
    out.WriteString(value::CronMask, m_setup.CronMask);
    out.WriteString(value::LastUpdate, m_setup.LastUpdate);
    out.WriteBoolean(value::UseFritzAsInline, m_setup.UseFritzAsInline);
    out.WriteInteger(value::FritzPort, m_setup.FritzPort);
    out.WriteString(value::FritzHost, m_setup.FritzHost);
    // The MSN list goes out as comma text, the form ApplySetup reads back with SetCommaText.
    out.WriteString(value::FritzMSN, TStringList(m_setup.FritzMSN).CommaText());
    out.WriteString(value::ExtraSet, m_setup.ExtraSet.join(QStringLiteral("\r\n")));
    out.WriteInteger(value::Command, command::Settings);
    SendToClient(clientId, message);
}

void TServer::ApplySetup(const TStreamStorage& values)
{
    m_setup.RespectedMandants = values.ReadString(value::Mandants);
    m_setup.CronMask = values.ReadString(value::CronMask);
    m_setup.UseFritzAsInline = values.ReadBoolean(value::UseFritzAsInline);
    // A port from the client passes through PortOrDefault before it is stored.
    m_setup.FritzPort = TLocalSetup::PortOrDefault(values.ReadInteger(value::FritzPort));
    m_setup.FritzHost = values.ReadString(value::FritzHost);
    TStringList msn;
    msn.SetCommaText(values.ReadString(value::FritzMSN));
    m_setup.FritzMSN = msn.List();
    TStringList rules;
    rules.SetText(values.ReadString(value::ExtraSet));
    m_setup.ExtraSet = rules.List();
    // The setup is saved first; the cron mask and inbound source then take effect at once.
    m_setup.Save();
    m_cronJob->SetCronMask(m_setup.CronMask);
    ChooseInboundSource();

    const QByteArray accounts = values.ReadStream(value::Accounts);
    // A stream of 99 bytes or fewer leaves accounts and lines untouched, so a settings message
    // without accounts only changes the setup. For example, an empty stream returns here.
    if (accounts.size() <= 99)
        return;
    // The lines close and device and prefix are cleared before the accounts are replaced, so no
    // line keeps the old device.
    m_lines->CloseLines();
    m_currentAccount.reset();
    m_lines->SetDeviceName({});
    m_lines->SetOutsideLinePrefix({});
    m_accounts.LoadFromStream(accounts);
    m_accounts.EnsureDefaultAccount();
    // Writing and reading back makes the accounts in memory match the file.
    m_accounts.SaveToFile();
    m_accounts.LoadFromFile();
    m_accounts.EnsureDefaultAccount(); // a file that could not be written or read back
    TakeCurrentAccount(false);
    // The lines reopen with the new account, and a message event then goes out about the
    // re-initialisation.
    m_lines->OpenLines();
    m_lines->SendTapiEvent(tapievent::kMessage, QStringLiteral("Leitung neu initalizieren"),
                           QStringLiteral("OUTBOUND"), 0);
}

void TServer::StartNotifier()
{
    // The old notifier is found by its window class. The wait for it to end happens only if the
    // close request succeeds.
    if (const std::optional<TProgramEntry> old = ProgramRegistry::findFirst(NotifierWindowClass());
        old && ProgramRegistry::requestClose(*old, m_options.notifierClosePumpMs)) {
        PumpMessagesFor(m_options.notifierClosePumpMs);
        // The old notifier holds its single-instance lock until it has ended; a new one
        // started before that would end at once.
        QElapsedTimer ending;
        ending.start();
        while (ProcessLauncher::isRunning(old->pid) && ending.elapsed() < m_options.notifierEndLimitMs) {
            // A true result from PumpMessagesFor abandons the start, and no new notifier is
            // launched. Otherwise the loop waits up to notifierEndLimitMs in 20 ms steps.
            if (PumpMessagesFor(kNotifierEndPollMs))
                return;
        }
    }
    const QString program = QDir(m_options.programFolder).filePath(m_options.notifierProgram);
    QString error;
    m_notifierPid = ProcessLauncher::start(program, m_options.notifierArguments, m_options.programFolder, &error);
    // A pid of 0 means the launch failed; the error is logged at info level only.
    if (m_notifierPid == 0) {
        qCInfo(lcServer) << "notifier not started:" << error;
        return;
    }
    PumpMessagesFor(m_options.notifierIdlePumpMs);
    QElapsedTimer waited;
    waited.start();
    // Waits until the new notifier registers as a client, up to notifierRegisterLimitMs, or until
    // PumpMessagesFor returns true.
    while (!IsClientRegistered(program)) {
        if (PumpMessagesFor(m_options.notifierRegisterPollMs) || waited.elapsed() > m_options.notifierRegisterLimitMs)
            break;
    }
}

void TServer::KillNotifier()
{
    // The process is ended only if it is still running. Resetting the pid makes a second call do
    // nothing.
    if (m_notifierPid != 0 && ProcessLauncher::isRunning(m_notifierPid))
        ProcessLauncher::end(m_notifierPid);
    m_notifierPid = 0;
}

void TServer::CloseAllSuitePrograms()
{
    m_closer.Start();
}

void TServer::StopServer()
{
    // The destructor calls this as well, so a second call returns at once.
    if (m_stopped)
        return;
    m_stopped = true;
    TCustomServer::StopServer();
    // Pumps for stopPumpMs after the pipe stops.
    PumpMessagesFor(m_options.stopPumpMs);
}

} // namespace qn

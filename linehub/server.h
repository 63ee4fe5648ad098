#pragma once

#include "linehub/accounts.h"
#include "linehub/lines/callmonitor.h"
#include "linehub/customserver.h"
#include "linehub/hubbroadcaster.h"
#include "linehub/lines/inboundsource.h"
#include "linehub/calls/localsetup.h"
#include "linehub/lines/telephonelines.h"
#include "platform/processes/suitecloser.h"
#include "dataclient/io.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace qn {

class ILineProvider;
class TacCronJob;

// Start-up values of the line server; tests shorten the waits.
struct TServerOptions {
    QString clientRoot;     // the client data root, with a trailing separator
    QString programFolder;  // where the notifier program lives
    QString mediaFolder;    // where account sounds are copied to
    QString notifierProgram = QStringLiteral("callpopup");
    QStringList notifierArguments;
    bool startNotifier = true;
    int notifierClosePumpMs = 200;
    int notifierEndLimitMs = 5000; // for a notifier asked to close to end
    int notifierIdlePumpMs = 1000;
    int notifierRegisterPollMs = 1000;
    int notifierRegisterLimitMs = 10000;
    int closeAllIntervalMs = 100;
    int closeAllLimitMs = 20000;
    int stopPumpMs = 500;
    TCallMonitor::TRetryDelays routerRetry;
    TTcpKeepAlive routerKeepAlive;
    // Lines that tell a user that linehub runs: one at start, one when the router is lost
    // and one when it is back. Nothing is told without it.
    std::function<void(const QString&)> notice;
    // linehub's own datagate connection (direct file mode); tests that need none leave it off.
    bool openDataConnection = false;
    TIOOptions dataConnection;
};

// linehub's server: the hub, the telephone lines, the router's call monitor, the settings
// and the accounts. Client commands are carried out on the thread that made the server, in
// the order they arrived, never behind background jobs.
class TServer : public QObject, public TCustomServer {
    Q_OBJECT
public:
    static QString NotifierWindowClass() { return QStringLiteral("TQNNotifier"); }
    // linehub's notifier templates for accounts that have none.
    static QString NotifierTemplate();
    static QString NotifierSmallTemplate();

    TServer(ILineProvider& lineProvider, TServerOptions options, QObject* parent = nullptr);
    ~TServer() override;

    // The start-up steps in order: hub, settings, lines, data connection, accounts, inbound
    // source, notifier, first choice of mandants.
    bool Start();

    void HandleCommand(qint32 command, const IMessageData& request, qint32 clientId,
                       IMessageData& response) override;
    void StopServer() override;

    // Command 10 from a client: take the settings, save them and use them.
    void ApplySetup(const TStreamStorage& values);
    // Command 11: the settings to one client, as Command 10 under the request's id.
    void SendSetup(qint32 clientId, qint32 messageId);
    // Command 14: closes every program that carries the suite marker, this one last.
    void CloseAllSuitePrograms();

    // At the first run (no mandants chosen, no rebuild yet): the first installed mandant
    // becomes the one respected, and the caller names are rebuilt.
    void InitMandants();

    void StartNotifier();
    // Ends the notifier this server started, and no other process.
    void KillNotifier();

    // Hooks for the parts that build on the server.
    void SetRefreshCallerIndex(std::function<void()> handler) { m_refreshCallerIndex = std::move(handler); }
    // The installed mandant folders, one per line (default: GetInstalledMandants).
    void SetInstalledMandants(std::function<QString()> source) { m_installedMandants = std::move(source); }
    // An inbound call: area code (line calls only), caller number, the called side, and for
    // router calls the account to file it under.
    using TIncomingCall = std::function<void(const QString& areaCode, const QString& callerNumber,
                                             const std::optional<TACC>& account, const QString& calledSide)>;
    void SetIncomingCallHandler(TIncomingCall handler) { m_incomingCall = std::move(handler); }
    // Command 2 from the job queue: the answer of an online lookup.
    void SetLookupResultHandler(std::function<void(const TStreamStorage&)> handler)
    {
        m_lookupResult = std::move(handler);
    }
    // The datagate connection is made (again).
    void SetDataConnectionBack(std::function<void()> handler) { m_dataConnectionBack = std::move(handler); }
    IClientBroadcaster& Clients() { return m_clients; }

    TAccounts& Accounts() { return m_accounts; }
    TLocalSetup& Setup() { return m_setup; }
    TTelephoneLines& Lines() { return *m_lines; }
    TCallMonitor& Monitor() { return *m_monitor; }
    const TacCronJob& CronJob() const { return *m_cronJob; }
    const std::optional<TACC>& CurrentAccount() const { return m_currentAccount; }
    // The datagate connection, when one was opened.
    TIO* DataConnection() { return m_io.get(); }
    qint64 NotifierPid() const { return m_notifierPid; }

protected:
    bool event(QEvent* event) override;

private:
    void RunCommand(const TStreamStorage& values, qint32 sender);
    void RunCommandLogged(const TStreamStorage& values, qint32 sender);
    void TakeCurrentAccount(bool searchDevice);
    void ChooseInboundSource();
    void RouterRing(const QString& remoteNumber, const QString& localNumber);
    void Notice(const QString& line) const;
    QString RouterText() const;
    void RouterStateChanged(bool active);

    ILineProvider& m_lineProvider;
    TServerOptions m_options;
    THubBroadcaster m_clients{*this};
    TAccounts m_accounts;
    TLocalSetup m_setup;
    std::optional<TACC> m_currentAccount;
    std::unique_ptr<TacCronJob> m_cronJob;
    std::unique_ptr<TCallMonitor> m_monitor;
    std::unique_ptr<TTelephoneLines> m_lines;
    std::unique_ptr<TInboundSource> m_inbound;
    std::unique_ptr<TIO> m_io;
    std::function<void()> m_refreshCallerIndex;
    std::function<QString()> m_installedMandants;
    TIncomingCall m_incomingCall;
    std::function<void(const TStreamStorage&)> m_lookupResult;
    std::function<void()> m_dataConnectionBack;
    qint64 m_notifierPid = 0;
    TSuiteCloser m_closer;
    bool m_stopped = false;
    bool m_routerWasConnected = false;
    // Commands that arrive while the start-up still runs (it waits for datagate and the
    // notifier) are carried out once it is complete, in their order.
    bool m_starting = true;
    std::vector<std::pair<TStreamStorage, qint32>> m_deferred;
};

} // namespace qn

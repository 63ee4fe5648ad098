#pragma once

#include "ipc/infodata.h"
#include "wire/internalmessage.h"
#include "ipc/ipcserver.h"
#include "ipc/taskpool.h"
#include "platform/processes/processlauncher.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>

#include <functional>
#include <memory>
#include <mutex>

namespace qn {

class TPostedMessage;
class TUtilWindow;

// Connection states; the status callback gets the state and its German text.
enum EConnectionState { csNotConnected = 0, csReady = 1, csConnected = 2, csReconnected = 3, csSearching = 4,
                        csInterrupted = 5 };

// Waits and intervals of the connection; tests make them small.
struct TIOOptions {
    QString sessionId;           // empty: the process's session id (debug file rules)
    int readyTimeoutMs = 60000;  // wait for datagate's hello
    int keepAliveMs = 10000;     // status request while connected (0: none)
    int controlTimeoutMs = 5000;
    QString programFileName = QStringLiteral("datagate");
    std::function<void()> quitProgram; // closes the main window; default: ask the application to quit
    // Starts a program (absolute path, arguments) and gives its pid, 0 on failure; default
    // ProcessLauncher::start. Tests put a recorder here.
    std::function<qint64(const QString& program, const QStringList& arguments)> startProcess = {};
    // The program's single-instance lock: a restart starts the new instance only once it is free.
    QString instanceLock = {};
    // A program without a window (linehub) keeps running without its datagate: a datagate that
    // cannot start, does not answer its connect or whose connection fails is ended and started
    // again at the keep-alive's pace, instead of ending the program; a refused access is
    // reported and the program goes on. Nothing waits on datagate then: the connection is made
    // when the hello comes, and the control requests (connect, disconnect) run on a worker of
    // their own whose answers come back to the connection's thread.
    bool keepTrying = false;
    // Keeping trying: keep-alives in a row that a running datagate leaves unanswered before it
    // counts as hung and is ended and replaced.
    int keepAliveMisses = 2;
};

// The command line after the program path: a quoted path, or one up to the first blank, and
// the blanks behind it are skipped.
QString CommandLineTail(const QString& commandLine);
// This program's command-line tail: its arguments as a command line holds them (quoted when
// empty or holding a blank).
QString GetCommandLineTail();

// A program's connection to its own datagate: starts it for the session, serves the status
// pipe "_C" on which datagate reports, sends the control commands and keeps the connection
// state. Lives on the thread that created it (normally the main thread).
class TIO : public QObject {
public:
    using TStatusCallback = std::function<void(int state, const QString& text)>;
    // The server-address flow: host, port (0 when not numeric), 1.
    using TConnectionLost = std::function<void(const QString& host, int port, int flag)>;
    // What a failed or given-up connection shows before the program ends (first and second
    // error text). Without one the texts are logged.
    using TFailureHandler = std::function<void(const QString& html)>;
    // The caller's status event: 0, the state's text with each "<br>" as " | ", 6.
    using TStatusEvent = std::function<void(int, const QString& text, int)>;
    // The log of an outage: lost is true for the one warning when the connection is lost or
    // cannot be made (not one per try), false for the one line when it is made again.
    using TOutageReport = std::function<void(bool lost, const QString& line)>;

    explicit TIO(TIOOptions options = {});
    // Stops its datagate; with the restart flag set, then starts this program again.
    ~TIO() override;

    // The process-wide connection, when one was made. The first one made sets the program's
    // settings folder ("UserMode.INI") to the client root.
    static TIO* Instance();

    // Finds datagate (the given folder, the program folder, then the extra folders), starts
    // it for this session and waits for its hello. False with LastOpenError() = path +
    // " nicht gefunden!" when it cannot be started, ends before its hello, or is silent
    // for the whole wait. Does nothing once ready. Keeping trying, it is false at once while
    // the started datagate has not said its hello yet (IsStarting).
    bool Open(bool remote, const QString& host, const QString& folder, const QStringList& extraFolders,
              const QString& passPhrase, const QString& port);
    QString LastOpenError() const { return m_lastOpenError; }
    // After a lost datagate: forget it, start a new one and connect again (state 3). One at
    // a time: a call while a reconnect waits for its datagate does nothing (false).
    bool Reconnect();

    void SetIdentity(const TIdentity& identity); // stores it and connects
    void SendConnect();
    bool SendControlRequest(IMessageData& message, IMessageData& reply, qint32 number, int timeoutMs);
    // True when datagate answered.
    bool SendStopConnector();
    void SendDisconnectCommand();
    void HandleControlReply(const TStreamStorage& store);

    void SetState(int state);
    int State() const { return m_state; }
    QString StateText(int state) const;
    bool IsConnected() const { return m_state == csConnected || m_state == csReconnected; }
    bool IsReady() const { return m_ready; }
    // A datagate was started and its hello is awaited without a wait (keeping trying).
    bool IsStarting() const { return m_helloWatch.isActive(); }
    qint64 DatagatePid() const { return m_datagatePid; }

    // The status request answered without error and without refusal.
    bool CheckStatusService();
    // One keep-alive round: posts a status request; a datagate that does not answer counts
    // as lost (state 5 and the connection-lost flow).
    void KeepAlive();

    QString SessionId() const { return m_sessionId; }
    QString DataPipe() const;
    bool Remote() const { return m_remote; }
    TIdentity Identity() const { return m_identity; }
    QString Host() const { return m_host; }
    QString Port() const { return m_port; }
    TInfoData LastInfo() const { return m_lastInfo; }

    // Request numbers (the first is 1) and the direct-file-mode decision, under one lock.
    qint32 NextRequestNumber();
    bool DirectFileMode(quint8 mode) const;
    TTaskPool& Pool() { return *m_pool; }

    // The status display. Without one each state's text goes to the status event directly.
    void SetStatusCallback(TStatusCallback callback) { m_statusCallback = std::move(callback); }
    void SetConnectionLost(TConnectionLost callback) { m_connectionLost = std::move(callback); }
    void SetFailureHandler(TFailureHandler handler) { m_failureHandler = std::move(handler); }
    void SetStatusEvent(TStatusEvent event) { m_statusEvent = std::move(event); }
    // Without one (the default) the outage goes to the connection's log category.
    void SetOutageReport(TOutageReport report);
    // Hands a state's text to the status event, each "<br>" written " | ".
    void SendStatusEvent(const QString& text) const;
    // What QuitProgram does once datagate was told (closing the main form); empty: the quit of
    // the options.
    void SetQuitProgram(std::function<void()> quit) { m_quitProgram = std::move(quit); }

    // Hands value to the connection-lost callback with host and port (0 when not numeric).
    void NotifyProgress(int value);
    // The orderly end: a connected program tells its datagate first (a data request whose
    // one item is "1"), then the main window is closed and the application asked to quit.
    void QuitProgram();
    // Set when the program must start again after it ends (a new server address).
    void SetRestartFlag(bool restart) { m_restart = restart; }
    bool RestartFlag() const { return m_restart; }
    // Starts this program again with the same arguments once its single-instance lock is free;
    // the new pid, 0 when it failed or waits for this program to release its lock.
    qint64 RestartSelf();

    // The answer of an asynchronous request (run on this object's thread).
    void HandleAsyncResult(const IValueList& result);

private:
    // A control request's answer; answered is false when none came in time.
    struct TControlAnswer {
        bool answered = false;
        IMessageData reply;
    };
    // The request's id (a new number when 0) and "DirectFileMode" as the default mode decides.
    void PrepareControlRequest(IMessageData& message, qint32 number);
    // Runs the exchange at once, or keeping trying on the control worker, and hands its answer
    // to done on this thread.
    void RunControl(std::function<TControlAnswer()> exchange, std::function<void(const TControlAnswer&)> done);
    static TControlAnswer ExchangeControl(const QString& pipe, const IMessageData& message, int timeoutMs);
    QString ControlPipe() const;
    void ConnectAnswered(const TControlAnswer& answer);
    // serviceChecked: a remote connect's "Connected" already says whether its status service answers.
    void HandleReply(const TStreamStorage& store, bool serviceChecked);
    void OnStatusMessage(const TPostedMessage& message);
    void ConnectionFailed(const QString& text);
    void ShowConnectError(const QString& first, const QString& second);
    QString FindProgram(const QString& folder, const QStringList& extraFolders) const;
    // The datagate this connection started still runs (a later process with its pid does not count).
    bool DatagateRuns() const;
    // Keeping trying: ends the datagate this connection started and leaves the next start to the
    // keep-alive. Said once until a datagate runs again.
    void DropDatagate(const QString& reason);
    // One warning per outage, not one per try; it says whether and how often the keep-alive
    // tries again.
    void WarnOnce(const QString& text, bool triedAgain);
    // The line when the connection is made after such a warning.
    void ReportBack();
    // A keep-alive round without a ready datagate starts a new one (keeping trying) or
    // reconnects a lost one.
    bool KeepAliveReconnects() const;
    // ... and the keep-alive's timer runs those rounds.
    bool KeepAliveRetries() const;
    // No hello in time: the datagate is ended, and when keeping trying started again later.
    void HelloMissing(bool startable);
    // One look while the hello is awaited without a wait.
    void WatchHello();
    void KeepAliveMissed();
    // The program ends: nothing starts a datagate any more.
    void StopTrying();

    TIOOptions m_options;
    QString m_sessionId;
    std::unique_ptr<TUtilWindow> m_utilWindow;
    TIPCServer m_statusServer;
    std::unique_ptr<TTaskPool> m_pool;
    QThreadPool m_controlWorker; // one request at a time, in their order
    QTimer m_keepAlive;
    QTimer m_helloWatch;
    QDeadlineTimer m_helloDeadline;
    bool m_keepAlivePending = false;
    int m_keepAliveMisses = 0;
    bool m_ending = false;
    bool m_connecting = false;
    quint64 m_connectAttempt = 0; // an answer to an earlier connect is not this one's

    mutable std::mutex m_lock; // request counter and mode decision
    qint32 m_requestCounter = 0;
    bool m_remote = false;

    bool m_ready = false;
    bool m_authShown = false;
    bool m_wasConnected = false;
    int m_state = csNotConnected;
    TInfoData m_lastInfo;
    TIdentity m_identity;
    QString m_host, m_port, m_passPhrase, m_connHost, m_connPort;
    QString m_programPath, m_folder, m_lastOpenError;
    QStringList m_extraFolders;
    qint64 m_datagatePid = 0;
    TStartedProcess m_datagate; // told apart from a later process given the same pid
    bool m_reconnecting = false;
    bool m_outageWarned = false;

    TStatusCallback m_statusCallback;
    TConnectionLost m_connectionLost;
    TFailureHandler m_failureHandler;
    TStatusEvent m_statusEvent;
    TOutageReport m_outageReport;
    std::function<void()> m_quitProgram;
    bool m_restart = false;
};

} // namespace qn

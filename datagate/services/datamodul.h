#pragma once

#include "datagate/services/remoteconnector.h"
#include "datagate/services/uniqueidservice.h"
#include "ipc/infodata.h"
#include "wire/internalmessage.h"
#include "ipc/ipcserver.h"
#include "ipc/taskpool.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <mutex>

namespace qn {

// Events of the remote transport that datagate reports to its client.
enum class ERemoteEvent { Connected, Lost, Reconnect };

// datagate's core for one session: serves "_D" (data) and "_S" (control), says hello on the
// client's "_C", pushes status to it, and ends when its client is gone. Lives on the main
// thread; the pipe handlers run on the servers' workers.
class TDataModul : public QObject {
public:
    struct TOptions {
        QString sessionId;
        // How often the client's process is checked; it must have sent its pid by the first
        // check.
        int livenessIntervalMs = 60000;
        int helloTimeoutMs = 5000;
        std::unique_ptr<IRemoteConnector> remote; // default: none on this machine
    };
    // Runs one data request (the "_D" handler), given the request and the reply to fill.
    using TDataHandler = std::function<void(const IMessageData& request, IMessageData& reply)>;

    TDataModul(TOptions options, TDataHandler dataHandler);
    ~TDataModul() override;

    // Starts both servers and sends the hello; false when a pipe cannot be served.
    bool Start(QString* errorText = nullptr);

    void ExecuteControlRequest(const IMessageData& request, IMessageData& reply);

    // Queues a status message to the client (task pool, 60000 ms).
    void SendStatus(qint32 command, const TInfoData& info);
    void SendAuthError(const QString& errorText);
    void ReportRemoteEvent(ERemoteEvent event, int retriesLeft = 0);
    // A message holding only "Command", synchronously; true when answered.
    bool SendClientCommand(const QString& pipe, qint32 command, int timeoutMs);

    // The caller identity of the last configure command (used by remote operations).
    TIdentity Identity() const;
    qint64 ClientPid() const;
    QString NextID() { return m_ids.NextID(); }
    IRemoteConnector& Remote() { return *m_remote; }

    // Ends the program: quits the main loop from the main thread.
    void ShutdownConnector();

private:
    void Configure(const TStreamStorage& request, bool direct, TInfoData& info);
    void CheckClientAlive();

    QString m_sessionId;
    int m_helloTimeoutMs;
    std::unique_ptr<IRemoteConnector> m_remote;
    TUniqueIDService m_ids;
    TIPCServer m_dataServer;
    TIPCServer m_controlServer;
    std::unique_ptr<TTaskPool> m_statusPool;
    QTimer m_livenessTimer;

    mutable std::mutex m_lock; // configure values
    TIdentity m_identity;
    qint64 m_clientPid = 0;
    int m_maxRetries = 0;
    QString m_host;
};

} // namespace qn

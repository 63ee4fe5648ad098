#include "linehub/callroad.h"

#include "linehub/calls/callerdb.h"
#include "linehub/calls/datacallernamestore.h"
#include "linehub/jobs/queuethread.h"
#include "linehub/server.h"
#include "dataclient/customresolverquery.h"
#include "ipc/hubprotocol.h"
#include "dataclient/messagetable.h"
#include "ipc/pipeclientconnect.h"
#include "dataclient/remotefile.h"

namespace qn {

bool QueueOnlineLookup(QObject* receiver, const TInetLookupSettings& settings, const QString& number, qint32 uid)
{
    if (settings.host.isEmpty())
        return false;
    auto job = std::make_unique<TInetQueuedJob>(receiver, settings);
    job->SetParam(hub::value::Command, hub::command::LookupResult);
    job->SetParam(hub::value::Number, number);
    job->SetParam(QStringLiteral("UID"), QString::number(uid));
    job->CopyParamsToResult();
    Enqueue(std::move(job));
    return true;
}

namespace {

// linehub sends to a pipe host that runs (the notifier's connection starts it) and starts
// none itself: one started for a filed call would outlive a linehub that was killed.
TPipeConnectOptions PipeHostOptions()
{
    TPipeConnectOptions options;
    options.startProgram = false;
    options.openTimeoutMs = 200;
    return options;
}

} // namespace

TCallRoadPorts DataConnectorPorts(TServer& server, int lookupTimeoutMs)
{
    TCallRoadPorts ports;
    ports.queueOnlineLookup = [&server, lookupTimeoutMs](const QString& number, qint32 uid) {
        TInetLookupSettings settings;
        settings.host = server.Setup().LookupHost;
        settings.timeoutMs = lookupTimeoutMs;
        return QueueOnlineLookup(&server, settings, number, uid);
    };
    ports.lookupCaller = [&server](const QString& number) {
        TDataCallerNameStore store(server.DataConnection(), TCallerDB::TableFolder());
        return TCallerDB::Lookup(store, number);
    };
    ports.prepareUpload = [&server](const QString& localFolder, const QString& fileName, const QString& remoteRoot) {
        auto file = std::make_shared<TRemoteFile>(server.DataConnection());
        file->TakeConnectionState();
        // The filed note itself is the source: it is in place before the step runs.
        return [file, localFolder, fileName, remoteRoot] {
            return file->SendFileRequest(TRemoteFile::kUploadRequest, fileName, remoteRoot, localFolder)
                ? QString()
                : file->LastError();
        };
    };
    ports.openMessageTable = [&server]() -> std::unique_ptr<TVirtualDataset> {
        auto table = std::make_unique<TResolverMWQuery>(server.DataConnection());
        const QString location = TIncomingCallHandler::MessageTableLocation();
        table->SetDefinitions(MessageTableDefs(), {}, MessageTableName(), location);
        table->SetQueryInfo(location, MessageTableName(), {},
                            TPermissions(CANCREATE | CANUPDATE | CANRESTRUCT));
        table->Open();
        table->BeginUpdate(); // the row goes out once, filled and flushed
        return table;
    };
    ports.storeRow = [](TVirtualDataset& table) -> QString {
        auto* query = dynamic_cast<TResolverMWQuery*>(&table);
        if (query == nullptr)
            return QStringLiteral("keine Nachrichtentabelle");
        query->Flush = true;
        // Stored only once its insert is confirmed: a row the connector gave up on is kept.
        return query->EndUpdateConfirmed();
    };
    ports.sendToPipeHost = [](const QByteArray& message, const QList<qint32>& destinations) {
        TPipeClientConnect pipe({}, TIdentity {}, PipeHostOptions());
        return pipe.SendToDestinations(message, destinations);
    };
    return ports;
}

std::unique_ptr<TIncomingCallHandler> InstallCallRoad(TServer& server, TCallRoadPorts ports,
                                                      TIncomingCallOptions options)
{
    auto handler = std::make_unique<TIncomingCallHandler>(
        server.Clients(), std::move(ports), std::move(options), [&server] { return server.CurrentAccount(); },
        [&server] { return server.Setup().ExtraSet; });
    TIncomingCallHandler* road = handler.get();
    // Handled from the event loop, not inside the router socket's or the line's own event:
    // the call's waits run nested loops, and a socket whose read signal is still being
    // handled would not report the next router line during them. Taking the ring serves no
    // events: it runs at once, so that the note is on its way to its file meanwhile.
    server.SetIncomingCallHandler([road, &server](const QString& areaCode, const QString& callerNumber,
                                                  const std::optional<TACC>& account, const QString& calledSide) {
        std::shared_ptr<TIncomingCallHandler::TRingingCall> call =
            road->TakeRing(areaCode, callerNumber, account, calledSide);
        QMetaObject::invokeMethod(
            &server, [road, call] { road->HandleIncomingCall(*call); }, Qt::QueuedConnection);
    });
    // The caller-name rebuild (cron, Command 5, first run) on the job queue.
    server.SetRefreshCallerIndex([&server] {
        RefreshCallerIndex(
            server.Setup(),
            [&server](const QString& mandants) {
                auto store = std::make_shared<TDataCallerNameStore>(server.DataConnection(),
                                                                    TCallerDB::TableFolder());
                auto job = std::make_unique<TCallerDB>(&server, std::move(store));
                job->SetParam(QStringLiteral("Mandants"), mandants);
                Enqueue(std::move(job));
            },
            QDateTime::currentDateTime());
    });
    server.SetLookupResultHandler([road](const TStreamStorage& result) { road->TakeLookupResult(result); });
    return handler;
}

} // namespace qn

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

#include <algorithm>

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

TCallRoadPorts DataConnectorPorts(TServer& server, int lookupTimeoutMs, int requestTimeoutMs)
{
    TCallRoadPorts ports;
    ports.queueOnlineLookup = [&server, lookupTimeoutMs](const QString& number, qint32 uid) {
        TInetLookupSettings settings;
        settings.host = server.Setup().LookupHost;
        settings.timeoutMs = lookupTimeoutMs;
        return QueueOnlineLookup(&server, settings, number, uid);
    };
    ports.lookupCaller = [&server, requestTimeoutMs](const QString& number) {
        TDataCallerNameStore store(server.DataConnection(), TCallerDB::TableFolder(), requestTimeoutMs);
        return TCallerDB::Lookup(store, number);
    };
    ports.prepareUpload = [&server, requestTimeoutMs](const QString& localFolder, const QString& fileName,
                                                      const QString& remoteRoot) {
        auto file = std::make_shared<TRemoteFile>(server.DataConnection());
        file->RequestTimeoutMs = requestTimeoutMs;
        file->TakeConnectionState();
        // The filed note itself is the source: it is in place before the step runs.
        return [file, localFolder, fileName, remoteRoot]() -> TConnectorReply {
            if (file->SendFileRequest(TRemoteFile::kUploadRequest, fileName, remoteRoot, localFolder))
                return {};
            return {file->LastError(), file->Answered()};
        };
    };
    ports.openMessageTable = [&server, requestTimeoutMs]() -> std::unique_ptr<TVirtualDataset> {
        auto table = std::make_unique<TResolverMWQuery>(server.DataConnection());
        table->RequestTimeoutMs = table->ResolveTimeoutMs = requestTimeoutMs;
        const QString location = TIncomingCallHandler::MessageTableLocation();
        table->SetDefinitions(MessageTableDefs(), {}, MessageTableName(), location);
        table->SetQueryInfo(location, MessageTableName(), {},
                            TPermissions(CANCREATE | CANUPDATE | CANRESTRUCT));
        table->Open();
        table->BeginUpdate(); // the row goes out once, filled and flushed
        return table;
    };
    ports.storeRow = [](TVirtualDataset& table) -> TConnectorReply {
        auto* query = dynamic_cast<TResolverMWQuery*>(&table);
        if (query == nullptr)
            return TConnectorReply::Unanswered(QStringLiteral("keine Nachrichtentabelle"));
        query->Flush = true;
        // Stored only once its insert is confirmed: a row the connector gave up on is kept.
        const QString error = query->EndUpdateConfirmed();
        // Refused: the connector answered the row with an error (its tries counted, or given up).
        const bool answered = error.isEmpty() || error.startsWith(QStringLiteral("Änderung aufgegeben"))
            || std::any_of(query->PendingItems().begin(), query->PendingItems().end(),
                           [](const TResolveItem& item) { return item.failedTries > 0; });
        return {error, answered};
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
    // The call's road waits for nothing: its steps come back to the event loop.
    server.SetIncomingCallHandler([road](const QString& areaCode, const QString& callerNumber,
                                         const std::optional<TACC>& account, const QString& calledSide) {
        road->HandleIncomingCall(areaCode, callerNumber, account, calledSide);
    });
    server.SetDataConnectionBack([road] { road->ConnectorBack(); });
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

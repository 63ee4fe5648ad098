#include "linehub/callroad.h"

#include "linehub/queuethread.h"
#include "linehub/server.h"
#include "transport/hubprotocol.h"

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

std::unique_ptr<TIncomingCallHandler> InstallCallRoad(TServer& server, TCallRoadPorts ports,
                                                      TIncomingCallOptions options)
{
    auto handler = std::make_unique<TIncomingCallHandler>(
        server.Clients(), std::move(ports), std::move(options), [&server] { return server.CurrentAccount(); },
        [&server] { return server.Setup().ExtraSet; });
    TIncomingCallHandler* road = handler.get();
    server.SetIncomingCallHandler([road](const QString& areaCode, const QString& callerNumber,
                                         const std::optional<TACC>& account, const QString& calledSide) {
        road->HandleIncomingCall(areaCode, callerNumber, account, calledSide);
    });
    server.SetLookupResultHandler([road](const TStreamStorage& result) { road->TakeLookupResult(result); });
    return handler;
}

} // namespace qn

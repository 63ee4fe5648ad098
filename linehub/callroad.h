#pragma once

#include "linehub/calls/incomingcallhandler.h"
#include "linehub/jobs/inetqueuedjob.h"

#include <memory>

namespace qn {

class TServer;

// The online lookup on the job queue: a lookup job addressed to the receiver, its values
// copied into its result before it is queued so that the answer names its call. False
// (nothing queued) while the settings name no host.
bool QueueOnlineLookup(QObject* receiver, const TInetLookupSettings& settings, const QString& number, qint32 uid);

// How long a call's request waits for datagate: a stop waits for the requests under way, and a
// datagate that hangs leaves them all to their time-out.
constexpr int kCallRequestTimeoutMs = 2500;

// The road's ports through the server's datagate connection (taken at each call, so they
// may be made before the server starts): the caller table, the upload, the message table,
// the pipe host, and the online lookup with the host of the local setup.
TCallRoadPorts DataConnectorPorts(TServer& server, int lookupTimeoutMs, int requestTimeoutMs = kCallRequestTimeoutMs);

// Plugs the road of one call into the server: calls from both lines, lookup answers
// (Command 2), the current account and the caller rules of the setup.
std::unique_ptr<TIncomingCallHandler> InstallCallRoad(TServer& server, TCallRoadPorts ports,
                                                      TIncomingCallOptions options);

} // namespace qn

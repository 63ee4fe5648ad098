// linehub: the line server. Runs hidden: the hub of the suite, the telephone lines and the
// router's call monitor.
#include "foundation/files/folders.h"
#include "ipc/hubprotocol.h"
#include "linehub/callroad.h"
#include "linehub/jobs/queuethread.h"
#include "linehub/server.h"
#include "platform/system/messagepump.h"
#include "platform/processes/instancelock.h"
#include "platform/lines/simulatedlinecontrol.h"
#include "platform/lines/simulatedlineprovider.h"
#include "platform/processes/suitemarker.h"
#include "platform/system/systemfolders.h"
#include "platform/system/systemnames.h"
#include "platform/processes/terminationsignal.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <cstdio>

using namespace qn;

namespace {

Q_LOGGING_CATEGORY(lcLinehub, "qn.linehub")

int EnvironmentMs(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value >= 0 ? value : fallback;
}

TServerOptions Options()
{
    TServerOptions options;
    options.clientRoot = GetClientRoot();
    options.programFolder = GetProgramFolder();
    options.mediaFolder = GetTempFolder();
    options.openDataConnection = true;
    options.dataConnection.instanceLock = hub::kServerMutex;
    // Without a window there is nobody to tell: linehub runs on and starts its datagate again.
    options.dataConnection.keepTrying = true;
    // Tests that need no notifier switch it off.
    options.startNotifier = qEnvironmentVariable("QN_START_NOTIFIER") != u"0";
    // Tests of a datagate that goes away let linehub notice it sooner.
    options.dataConnection.keepAliveMs = EnvironmentMs("QN_DATA_KEEPALIVE_MS", options.dataConnection.keepAliveMs);
    // Tests of a datagate that never says its hello end it sooner.
    options.dataConnection.readyTimeoutMs =
        EnvironmentMs("QN_DATA_HELLO_WAIT_MS", options.dataConnection.readyTimeoutMs);
    // Tests that drop their fake router shorten the first wait before reconnecting.
    bool ok = false;
    const int retryMs = qEnvironmentVariableIntValue("QN_ROUTER_RETRY_MS", &ok);
    if (ok && retryMs > 0)
        options.routerRetry.first = std::chrono::milliseconds(retryMs);
    // Tests of a router that vanishes give up on it within seconds.
    const int keepAliveS = qEnvironmentVariableIntValue("QN_ROUTER_KEEPALIVE_S", &ok);
    if (ok && keepAliveS > 0)
        options.routerKeepAlive.idle = options.routerKeepAlive.interval = std::chrono::seconds(keepAliveS);
    options.notice = [](const QString& line) {
        std::fputs(line.toLocal8Bit().append('\n').constData(), stdout);
        std::fflush(stdout);
    };
    return options;
}

// A start that cannot go on: said on standard error for the user and logged.
int Refuse(const QString& reason)
{
    std::fputs(QStringLiteral("linehub startet nicht: %1\n").arg(reason).toLocal8Bit().constData(), stderr);
    qCCritical(lcLinehub).noquote() << "start refused:" << reason;
    return 1;
}

TIncomingCallOptions CallOptions()
{
    TIncomingCallOptions options;
    options.clientRoot = GetClientRoot();
    options.computer = GetComputerNameText();
    options.user = GetUserNameText();
    // Tests of a datagate that goes away try its kept rows again soon.
    options.keptRetryMs = EnvironmentMs("QN_KEPT_ROW_RETRY_MS", options.keptRetryMs);
    options.keptRetryLongestMs = EnvironmentMs("QN_KEPT_ROW_RETRY_LONGEST_MS", options.keptRetryLongestMs);
    // Tests of a row the server refuses give it up sooner.
    options.refusalsToPutAside = EnvironmentMs("QN_KEPT_ROW_REFUSALS", options.refusalsToPutAside);
    // Tests of a loaded machine give the first call more time to be named and stored.
    options.tableWaitMs = EnvironmentMs("QN_CALLER_TABLE_WAIT_MS", options.tableWaitMs);
    options.notifyWaitMs = EnvironmentMs("QN_NOTIFY_WAIT_MS", options.notifyWaitMs);
    // Tests of a slow directory shorten the wait for the name.
    options.nameWaitMs = EnvironmentMs("QN_CALLER_NAME_WAIT_MS", options.nameWaitMs);
    // Tests of a stop with rows waiting shorten the last try.
    options.endWaitMs = EnvironmentMs("QN_END_STORE_WAIT_MS", options.endWaitMs);
    return options;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // A runtime folder that is refused is no second instance: say why and fail.
    if (const QString problem = SystemFolders::runtimeDirProblem(); !problem.isEmpty())
        return Refuse(problem);
    TInstanceLock instance(hub::kServerMutex);
    if (!instance.TryLock()) {
        if (!instance.IsOpen())
            return Refuse(QStringLiteral("Die Sperrdatei %1 kann nicht geöffnet werden.").arg(instance.LockFilePath()));
        return 0; // another linehub runs: end without a word
    }

    std::unique_ptr<TProgramMarker> marker = CarrySuiteMarker();
    TTerminationSignal termination;
    QObject::connect(&termination, &TTerminationSignal::Received, &app, [] { PostQuit(0); });

    // This system has no telephony provider of its own: the lines are simulated.
    TSimulatedLineProvider lineProvider;
    // Tests of line calls give the simulated line an area code.
    if (qEnvironmentVariableIsSet("QN_SIMULATED_AREA_CODE"))
        lineProvider.SetDialingLocation({QString(), qEnvironmentVariable("QN_SIMULATED_AREA_CODE")});
    std::unique_ptr<TSimulatedLineControl> lineControl;
    if (qEnvironmentVariableIsSet("QN_SIMULATED_LINE_CONTROL")) {
        lineControl = std::make_unique<TSimulatedLineControl>(lineProvider);
        lineControl->Listen();
    }

    int exitCode = 0;
    {
        std::unique_ptr<TIncomingCallHandler> callRoad; // outlives the server that calls it
        TServer server(lineProvider, Options());
        // Tests of a slow directory give the lookup more time than the call waits for it.
        callRoad = InstallCallRoad(server, DataConnectorPorts(server, EnvironmentMs("QN_LOOKUP_TIMEOUT_MS", 5000)),
                                   CallOptions());
        if (!server.Start())
            return 1;
        callRoad->TakeUpLeftCalls(); // calls a crash or an end left without their rows
        exitCode = QCoreApplication::exec();
        callRoad->EndStoring(); // while datagate is still there; what is left waits on disk
    }
    FreeJobQueue();
    lineControl.reset();
    marker.reset();
    return exitCode;
}

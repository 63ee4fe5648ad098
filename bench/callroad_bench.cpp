// 1 000 incoming calls in a row from a router on 127.0.0.1 through a real linehub (online
// lookup off): time from each RING line to the client's notification, median and 99th
// percentile. The row is filed before the notification leaves, so the second figure is the
// time until the filed row is announced.
#include "datagate/engine/adsconnection.h"
#include "datagate/services/serverfolders.h"
#include "linehub/calls/localsetup.h"
#include "ipc/hubprotocol.h"
#include "ipc/messageclient.h"
#include "ipc/pipehostprotocol.h"
#include "platform/channel/localchannel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include "tests/support/programprocesses.h"
#include "tests/support/waituntil.h"

#include "bench/benchmain.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <functional>

namespace {

using namespace qn;
using qn::test::EndProcess;
using qn::test::WaitUntil;

double Percentile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    return values.at(std::min(values.size() - 1, static_cast<size_t>(share * double(values.size()))));
}

// Sleeps in the event loop until the client's handler has counted the notification: a
// polling wait would take a core from the programs it measures.
bool WaitForNotification(const std::function<bool()>& arrived)
{
    bool late = false;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, [&] { late = true; });
    deadline.start(10000);
    while (!arrived() && !late)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return arrived();
}

// Makes the counts per message type that the journal's view of all calls keeps, so that every
// filed row also keeps them.
bool KeepCallCounts()
{
    TServerFolders folders;
    folders.LoadInstanceSettings();
    TAdsConnection connection;
    connection.SetConnectPath(folders.MapServerPath(QStringLiteral("ALL:\\email\\inbox\\"), false));
    connection.Connect();
    const QString table = TAdsCatalog::StoredName(connection, QStringLiteral("msgsys_g001"));
    const std::optional<TAdsFieldDef> field = TAdsKeptCounts::CountableField(connection, table, QStringLiteral("MSGTYPE"));
    return field && connection.KeptCounts().Make(connection, table, *field);
}

// The pipe host beside the benchmark (a full build), started by the benchmark so that it ends
// with the run.
bool StartPipeHost(QProcess& pipeHost)
{
    const QString program = QCoreApplication::applicationDirPath() + u'/' + pipehost::kProgramFileName;
    if (!QFileInfo(program).isFile())
        return false;
    pipeHost.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    pipeHost.start(program, QStringList());
    return pipeHost.waitForStarted(5000)
        && WaitUntil([] { return TLocalConnection::connectTo(pipehost::kPipeName, 1000) != nullptr; }, 10000);
}

// Writes the calls' times in call order to the file named by QN_BENCH_LATENCIES (one per line,
// ms, appended), to see whether the slow calls come at intervals.
void DumpLatencies(const std::vector<double>& latencies)
{
    const QByteArray name = qgetenv("QN_BENCH_LATENCIES");
    QFile out(QFile::decodeName(name));
    if (name.isEmpty() || !out.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    for (const double latency : latencies)
        out.write(QByteArray::number(latency, 'f', 3) + '\n');
}

struct TRoadOptions {
    bool countsKept = false; // the message table's triggers keep the counts per message type
    bool pipeHost = false;   // linehub hands each filed row to a pipe host
};

void RingToNotification(benchmark::State& state, TRoadOptions road)
{
    // Each run on folders of its own, so that no run finds the rows or counts of another.
    QTemporaryDir root;
    for (const char* name : {"QN_RUNTIME_DIR", "QN_COMMON_DOCUMENTS", "QN_TEMP", "QN_CONFIG_DIR"})
        qputenv(name, QFile::encodeName(root.path()));
    qputenv("QN_REGISTRY", QFile::encodeName(root.filePath(QStringLiteral("registry.txt"))));
    const int calls = static_cast<int>(state.range(0));
    QTcpServer router;
    router.listen(QHostAddress::LocalHost);
    TLocalSetup setup(QString::fromLocal8Bit(qgetenv("QN_COMMON_DOCUMENTS")) + QStringLiteral("/QN-ClientRoot/default/"));
    setup.UseFritzAsInline = true;
    setup.FritzHost = QStringLiteral("127.0.0.1");
    setup.FritzPort = router.serverPort();
    setup.Save();

    // No notifier: in a full build linehub would start callpopup, which shows every call and
    // starts a pipe host of its own that outlives the run.
    qputenv("QN_START_NOTIFIER", "0");
    QProcess pipeHost;
    if (road.pipeHost && !StartPipeHost(pipeHost)) {
        state.SkipWithError("no pipe host beside the benchmark");
        return;
    }
    QProcess linehub;
    linehub.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    linehub.start(QCoreApplication::applicationDirPath() + QStringLiteral("/linehub"), QStringList());
    THubClientOptions options;
    options.registerTries = 200;
    options.retryDelayMs = 50;
    options.exeName = QStringLiteral("/bench/client");
    std::atomic<int> notified {0};
    QElapsedTimer clock;
    clock.start();
    TMessageClient client(options);
    client.SetOnMessage([&](const TStreamStorage& data, qint32) {
        if (data.ReadInteger(hub::value::Dest) == 8000)
            ++notified;
    });
    if (!client.IsRegistered() || !WaitUntil([&] { return router.hasPendingConnections(); }, 10000)) {
        state.SkipWithError("linehub not ready");
        return;
    }
    QTcpSocket* socket = router.nextPendingConnection();
    if (road.countsKept) {
        // A first call makes the message table.
        socket->write("13.12.26 09:59:00;RING;0;0301099999;98765;SIP0;\r\n");
        socket->flush();
        if (!WaitForNotification([&] { return notified > 0; }) || !KeepCallCounts()) {
            state.SkipWithError("no counts kept");
            return;
        }
    }

    std::vector<double> latencies;
    for (auto _ : state) {
        latencies.clear();
        for (int call = 0; call < calls; ++call) {
            const int before = notified;
            const qint64 start = clock.nsecsElapsed();
            socket->write("13.12.26 10:00:00;RING;0;0301" + QByteArray::number(100000 + call) + ";98765;SIP0;\r\n");
            socket->flush();
            if (!WaitForNotification([&] { return notified > before; })) {
                state.SkipWithError("no notification");
                break;
            }
            latencies.push_back(double(clock.nsecsElapsed() - start) / 1e6);
        }
    }
    DumpLatencies(latencies);
    if (!latencies.empty()) {
        state.counters["median_ms"] = Percentile(latencies, 0.5);
        state.counters["p99_ms"] = Percentile(latencies, 0.99);
    }
    EndProcess(linehub);
    EndProcess(pipeHost);
}
void BM_RingToNotification(benchmark::State& state)
{
    RingToNotification(state, {});
}
BENCHMARK(BM_RingToNotification)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same with the counts per message type kept by the message table's triggers.
void BM_RingToNotification_CountsKept(benchmark::State& state)
{
    RingToNotification(state, {.countsKept = true});
}
BENCHMARK(BM_RingToNotification_CountsKept)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same with a pipe host taking each filed row after the notification, as beside callpopup
// (needs the pipe host beside the benchmark).
void BM_RingToNotification_PipeHost(benchmark::State& state)
{
    RingToNotification(state, {.pipeHost = true});
}
BENCHMARK(BM_RingToNotification_PipeHost)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWith<QCoreApplication>(argc, argv);
}

// Data requests through datagate's "_D" handler over the local channel: a small container and
// one carrying 1 MB, against the channel's own round trip with the same bytes and no work.
#include "datagate/requestdispatcher.h"
#include "ipc/datagateprotocol.h"
#include "ipc/ipcclient.h"
#include "ipc/ipcserver.h"
#include "wire/servicestreamstorage.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace qn;

QByteArray container(qsizetype dataBytes)
{
    TServiceStreamStorage storage;
    TServiceStream& item = storage.AddItem();
    item.SetServiceName(QStringLiteral("KBMMW_STATUSSERVICE"));
    item.Message().ServiceName = QStringLiteral("KBMMW_STATUSSERVICE");
    item.GetPart(TServiceStream::DataPart) = QByteArray(dataBytes, 'd');
    item.PackParts({});
    QByteArray bytes;
    storage.SaveToStream(bytes);
    return bytes;
}

IMessageData request(const QByteArray& bytes)
{
    IMessageData message(QStringLiteral("1"));
    message.Data().WriteStream(datagate::value::Request, bytes);
    message.Data().WriteBoolean(datagate::value::DirectFileMode, true);
    return message;
}

void run(benchmark::State& state, const QString& pipe, const IMessageData& message)
{
    TIPCClient client(pipe);
    for (auto _ : state) {
        client.ExecuteRequest(message, 5000);
        if (!client.AnswerValid())
            state.SkipWithError("no answer");
    }
    state.SetBytesProcessed(state.iterations() * message.Data().ReadStream(datagate::value::Request).size());
}

// args: payload bytes of the item's data part
void BM_DataPipe(benchmark::State& state)
{
    TServerFolders folders;
    TNoServiceHost host;
    TNoRemoteConnector remote;
    TRequestDispatcher dispatcher(folders, host, remote);
    TIPCServer server;
    server.SetServerName(QStringLiteral("bench_D"));
    server.SetOnExecuteRequest([&](const IMessageData& r, IMessageData& reply) { dispatcher.ExecuteDataRequest(r, reply); });
    server.Start();
    run(state, server.ServerName(), request(container(state.range(0))));
}
BENCHMARK(BM_DataPipe)->Arg(0)->Arg(1 << 20)->UseRealTime();

// The same request bytes to a handler that only answers: the channel's share.
void BM_RawChannel(benchmark::State& state)
{
    TIPCServer server;
    server.SetServerName(QStringLiteral("bench_raw"));
    server.SetOnExecuteRequest([](const IMessageData& r, IMessageData& reply) {
        reply.Data().WriteInteger(datagate::value::Command, 0);
        reply.SetID(r.ID());
    });
    server.Start();
    run(state, server.ServerName(), request(container(state.range(0))));
}
BENCHMARK(BM_RawChannel)->Arg(0)->Arg(1 << 20)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir root;
    for (const char* name : {"QN_RUNTIME_DIR", "QN_COMMON_DOCUMENTS", "QN_TEMP"})
        qputenv(name, QFile::encodeName(root.path()));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Data requests through datagate's "_D" handler over the local channel: a small container and
// one carrying 1 MB, against the channel's own round trip with the same bytes and no work. And
// the handler alone for a call note's upload (path checks, copy, syncs), without the channel.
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

// datagate's handler with no services and no remote server: file requests and status only.
struct TDirectDispatcher {
    TServerFolders folders;
    TNoServiceHost host;
    TNoRemoteConnector remote;
    TRequestDispatcher dispatcher {folders, host, remote};
};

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
    TDirectDispatcher direct;
    TIPCServer server;
    server.SetServerName(QStringLiteral("bench_D"));
    server.SetOnExecuteRequest([&](const IMessageData& r, IMessageData& reply) { direct.dispatcher.ExecuteDataRequest(r, reply); });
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

// One upload of a 1 KB note from a client folder into a day folder of the server root, each
// under a new name, handed straight to the handler.
void BM_UploadRequest(benchmark::State& state)
{
    TDirectDispatcher direct;
    QTemporaryDir client;
    const QByteArray note(1024, 'n');
    int number = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString name = QStringLiteral("%1.EML").arg(++number, 8, 10, QLatin1Char('0'));
        QFile file(client.filePath(name));
        const bool written = file.open(QIODevice::WriteOnly) && file.write(note) == note.size();
        file.close();
        TServiceStreamStorage storage;
        TServiceStream& item = storage.AddItem();
        item.SetServiceName(QString::number(TRequestDispatcher::Upload));
        item.Values().SetValue(QStringLiteral("LocalRoot"), client.path() + u'/');
        item.Values().SetValue(QStringLiteral("LocalFileName"), name);
        item.Values().SetValue(QStringLiteral("RemoteRoot"), QStringLiteral("ALL:\\email\\inbox\\files\\2026\\12\\14\\"));
        item.PackParts({});
        QByteArray bytes;
        storage.SaveToStream(bytes);
        const IMessageData message = request(bytes);
        state.ResumeTiming();
        IMessageData reply;
        direct.dispatcher.ExecuteDataRequest(message, reply);
        TInfoData info;
        ReadInfoData(&reply.Data(), info);
        if (!written || !info.Error.isEmpty()) {
            state.SkipWithError("upload failed");
            break;
        }
    }
}
BENCHMARK(BM_UploadRequest)->UseRealTime();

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

// Cost of one request over the local channel, of the hub's relay to 1, 4 and 16 clients,
// and a raw AF_UNIX round trip as the floor.
#include "linehub/customserver.h"
#include "ipc/hubprotocol.h"
#include "ipc/ipcclient.h"
#include "ipc/ipcserver.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The request has ID "4711" and carries a number, a client id and the Dial command. BM_HubRelay
// passes the registered sender's id as client.
qn::IMessageData sampleRequest(qint32 client)
{
    qn::IMessageData request(QStringLiteral("4711"));
    request.Data().WriteString(qn::hub::value::Number, QStringLiteral("0221 1234567"));
    request.Data().WriteInteger(qn::hub::value::Client, client);
    request.Data().WriteInteger(qn::hub::value::Command, qn::hub::command::Dial);
    return request;
}

// Raw floor: one small message there and back over a connected socket pair.
void BM_RawSocketRoundTrip(benchmark::State& state)
{
    int fds[2];
    socketpair(AF_UNIX, SOCK_STREAM, 0, fds);
    // The echo thread writes back whatever it reads, in chunks of up to 256 bytes. It ends when
    // read returns 0 or less.
    std::thread echo([fd = fds[1]] {
        char buffer[256];
        ssize_t n;
        while ((n = read(fd, buffer, sizeof buffer)) > 0)
            (void)!write(fd, buffer, n);
    });
    const QByteArray payload = sampleRequest(1).ToBytes();
    char buffer[256];
    for (auto _ : state) {
        (void)!write(fds[0], payload.constData(), payload.size());
        qsizetype got = 0;
        // A stream socket may return the echo in pieces, so reading goes on until as many bytes as
        // were sent have come back.
        while (got < payload.size())
            got += read(fds[0], buffer, sizeof buffer);
    }
    // Shutting down this end makes the echo thread's read return 0, so join does not block.
    shutdown(fds[0], SHUT_RDWR);
    echo.join();
    close(fds[0]);
    close(fds[1]);
}
BENCHMARK(BM_RawSocketRoundTrip);

// Raw floor with a fresh connection per message, as the channel makes one per call.
void BM_RawConnectRoundTrip(benchmark::State& state)
{
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("raw")));
    // The address is zero-initialized, so the zero bytes after the copied path end the string.
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), path.size());
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener, 64);
    // The server thread answers one message per connection: it reads once, echoes, and closes. It
    // ends when accept fails.
    std::thread server([listener] {
        int fd;
        while ((fd = accept(listener, nullptr, nullptr)) >= 0) {
            char buffer[256];
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n > 0)
                (void)!write(fd, buffer, n);
            close(fd);
        }
    });
    const QByteArray payload = sampleRequest(1).ToBytes();
    char buffer[256];
    for (auto _ : state) {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        (void)!write(fd, payload.constData(), payload.size());
        qsizetype got = 0;
        ssize_t n;
        // The loop also stops when the server closes the connection or read fails.
        while (got < payload.size() && (n = read(fd, buffer, sizeof buffer)) > 0)
            got += n;
        close(fd);
    }
    // Shutting down and closing the listener makes accept fail, so the server thread leaves its
    // loop before join.
    shutdown(listener, SHUT_RDWR);
    close(listener);
    server.join();
}
BENCHMARK(BM_RawConnectRoundTrip);

// One request and its reply through TIPCServer / TIPCClient.
void BM_ChannelRoundTrip(benchmark::State& state)
{
    qn::TIPCServer server;
    server.SetServerName(QStringLiteral("bench-pipe"));
    // The reply copies the request's id and carries a single integer, so that the handler adds
    // almost nothing to the round trip.
    server.SetOnExecuteRequest([](const qn::IMessageData& in, qn::IMessageData& out) {
        out.SetID(in.ID());
        out.Data().WriteInteger(qn::hub::value::Client, 1);
    });
    server.Start();
    const qn::IMessageData request = sampleRequest(1);
    qn::TIPCClient client(QStringLiteral("bench-pipe"));
    for (auto _ : state) {
        benchmark::DoNotOptimize(client.ExecuteRequest(request, 5000));
        if (!client.AnswerValid())
            state.SkipWithError("no answer");
    }
}
BENCHMARK(BM_ChannelRoundTrip);

// Messages taken by the clients of a relay, for the sender to wait until each has its own.
class Arrivals {
public:
    // The count is only ever raised, never reset. The waiter is woken once the count reaches the
    // target set by WaitFor.
    void Arrive()
    {
        std::lock_guard lock(m_lock);
        if (++m_count >= m_wanted)
            m_reached.notify_one();
    }
    // The target is cumulative: with 4 clients, the third iteration waits until 12 arrivals in
    // all.
    void WaitFor(qint64 count)
    {
        std::unique_lock lock(m_lock);
        m_wanted = count;
        m_reached.wait(lock, [&] { return m_count >= m_wanted; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_reached;
    qint64 m_count = 0;
    qint64 m_wanted = 0;
};

// One request of a registered client, relayed by the hub to N other clients: from the send
// until every client has taken it.
void BM_HubRelay(benchmark::State& state)
{
    qn::TCustomServer hub;
    hub.SetStopPumpTime(0);
    hub.Start();
    // A client registers by sending its ExeName to the hub's pipe. The hub's reply carries the
    // client id that is assigned.
    auto registerClient = [] {
        qn::IMessageData request;
        request.Data().WriteString(qn::hub::value::ExeName, QStringLiteral("/bench"));
        qn::TIPCClient client(qn::hub::kServerPipe);
        return client.ExecuteRequest(request, 5000).Data().ReadInteger(qn::hub::value::Client);
    };
    const qint32 sender = registerClient();
    Arrivals arrivals;
    std::vector<std::unique_ptr<qn::TIPCServer>> receivers;
    for (int i = 0; i < state.range(0); ++i) {
        auto receiver = std::make_unique<qn::TIPCServer>();
        // Each receiver serves the pipe named after its own id, so that the hub can pass the
        // relayed request to it.
        receiver->SetServerName(qn::hub::ClientPipeName(registerClient()));
        receiver->SetOnExecuteRequest([&arrivals](const qn::IMessageData& in, qn::IMessageData& out) {
            out.SetID(in.ID());
            arrivals.Arrive();
        });
        receiver->Start();
        receivers.push_back(std::move(receiver));
    }
    const qn::IMessageData request = sampleRequest(sender);
    qn::TIPCClient client(qn::hub::kServerPipe);
    qint64 relayed = 0;
    for (auto _ : state) {
        client.ExecuteRequest(request, 5000);
        if (!client.AnswerValid())
            state.SkipWithError("no answer");
        // Waits until every receiver has taken this request as well: relayed × N arrivals in all.
        arrivals.WaitFor(++relayed * state.range(0));
    }
    state.counters["clients"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_HubRelay)->Arg(1)->Arg(4)->Arg(16);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // A runtime folder of this run, set before any benchmark starts and removed when main returns.
    QTemporaryDir runtime;
    qputenv("QN_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

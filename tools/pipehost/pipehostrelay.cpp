/*
 * Relays frames between programs connected to a local pipe server. The server calls Serve on one
 * of its serving threads for each connection. Serve registers a peer whose writer is a duplicate
 * of that connection, then reads frames until the connection ends and hands each frame to Relay.
 * Relay drops frames whose transport header does not parse, copies the peer list under peersLock,
 * and writes to each other peer under that peer's own writeLock, so the list lock is never held
 * during a write. A peer whose write fails is marked cut, its writer is shut down, and later
 * relays skip it.
 */
#include "tools/pipehost/pipehostrelay.h"

#include "platform/channel/localchannel.h"
#include "wire/transportheader.h"

#include <QLoggingCategory>

#include <atomic>
#include <limits>
#include <list>
#include <mutex>

namespace qn {

Q_LOGGING_CATEGORY(lcPipeHost, "qn.pipehost")

namespace {
// The largest int is the read time-out, so a reader waits on its connection until a frame arrives
// or the connection ends.
constexpr int kReadForever = std::numeric_limits<int>::max();
constexpr int kServingThreads = 16;
} // namespace

namespace {

// One connected program: its own thread reads, the others write to it through a duplicate
// of its socket, one writer at a time.
struct TPeer {
    // Owned duplicate of the connection's socket. Relay calls on other serving threads write
    // through it while this peer's own thread keeps reading the original.
    std::unique_ptr<TLocalConnection> writer;
    std::mutex writeLock;
    // Set under writeLock when a write fails and never cleared, so every later Relay skips this
    // peer even while it is still in the list.
    bool cut = false;
};

} // namespace

struct TPipeHostRelay::Impl {
    // The server gets a callback that captures this. Because the server is declared last, every
    // member Serve uses is initialised before any serving thread can call it.
    explicit Impl(QString name, int timeoutMs)
        : writeTimeoutMs(timeoutMs)
        , server(std::move(name), [this](TLocalConnection& connection) { Serve(connection); }, kServingThreads,
                 TLocalServer::EServing::Sessions)
    {
    }

    void Serve(TLocalConnection& connection);
    void Relay(const std::shared_ptr<TPeer>& from, const QByteArray& message);

    int writeTimeoutMs;
    mutable std::mutex peersLock;
    // Held by shared_ptr so a Relay that copied a peer can finish writing to it after Serve has
    // removed it; the last copy frees the writer.
    std::list<std::shared_ptr<TPeer>> peers;
    std::atomic<qint64> relayed {0};
    std::atomic<qint64> dropped {0};
    TLocalServer server; // last: its threads stop before the peers go
};

// Serves one connection until it ends. If no duplicate can be made, the connection is never listed
// and no relaying happens. Frames from this peer are relayed synchronously on this thread, so its
// next frame is read only after every write of the previous one has finished or timed out. Only a
// BadFrame end is logged, but the peer leaves the list on any end.
void TPipeHostRelay::Impl::Serve(TLocalConnection& connection)
{
    auto peer = std::make_shared<TPeer>();
    peer->writer = connection.duplicate();
    if (!peer->writer)
        return;
    {
        std::lock_guard guard(peersLock);
        peers.push_back(peer);
    }
    while (std::optional<QByteArray> message = connection.readFrame(kReadForever))
        Relay(peer, *message);
    if (connection.error() == EChannelError::BadFrame)
        qCInfo(lcPipeHost) << "cut off a program:" << connection.errorText();
    std::lock_guard guard(peersLock);
    peers.remove(peer);
}

// Example: A, B and C are connected and A sends a frame. B and C get it in list order. If C's
// write fails, C is cut and shut down, which also ends C's reader, and relayed still rises by one.
void TPipeHostRelay::Impl::Relay(const std::shared_ptr<TPeer>& from, const QByteArray& message)
{
    TTransportHeader header;
    if (!ReadTransportHeader(message, header)) {
        ++dropped;
        return;
    }
    std::vector<std::shared_ptr<TPeer>> receivers;
    {
        std::lock_guard guard(peersLock);
        for (const auto& peer : peers) {
            if (peer != from)
                receivers.push_back(peer);
        }
    }
    for (const auto& peer : receivers) {
        std::lock_guard guard(peer->writeLock);
        if (peer->cut)
            continue;
        if (!peer->writer->writeFrame(message, writeTimeoutMs)) {
            // A program that takes nothing must not hold up the others: its reader ends too.
            peer->cut = true;
            peer->writer->shutdown();
        }
    }
    // Counted even when there were no receivers or every write failed.
    ++relayed;
}

TPipeHostRelay::TPipeHostRelay(QString pipeName, int writeTimeoutMs)
    : d(std::make_unique<Impl>(std::move(pipeName), writeTimeoutMs))
{
}

TPipeHostRelay::~TPipeHostRelay()
{
    // Closing here stops the server's threads before Impl and its peers are destroyed.
    Close();
}

bool TPipeHostRelay::Listen(QString* errorText)
{
    return d->server.listen(errorText);
}

void TPipeHostRelay::Close()
{
    d->server.close();
}

// Cut peers still count until their serving thread sees the end and removes them.
int TPipeHostRelay::ConnectionCount() const
{
    std::lock_guard guard(d->peersLock);
    return static_cast<int>(d->peers.size());
}

qint64 TPipeHostRelay::RelayedCount() const
{
    return d->relayed.load();
}

qint64 TPipeHostRelay::DroppedCount() const
{
    return d->dropped.load();
}

int TPipeHostRelay::RefusedConnections() const
{
    return d->server.refusedConnections();
}

void TPipeHostRelay::SetTrustedUid(quint32 uid)
{
    d->server.setTrustedUid(uid);
}

} // namespace qn

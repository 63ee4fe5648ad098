/*
 * Implements TPipeClient with one Link per open connection. A link holds a reader connection and
 * its duplicate writer, a reader thread that posts each frame to the client's thread, and a writer
 * thread that drains a mutex-guarded queue. Connect builds the link, so Write, PendingWrites and
 * WaitWritten only act on a connected client. Each link takes a new m_linkId, and Disconnect bumps
 * the id before closing, so deliveries already posted by an earlier link are dropped on arrival.
 */
#include "ipc/pipeclient.h"

#include "platform/channel/localchannel.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>

namespace qn {

namespace {
// The reader waits with no practical limit; only the connection's shutdown or a failure ends its
// read.
constexpr int kReadForever = std::numeric_limits<int>::max();
} // namespace

struct TPipeClient::Link {
    std::unique_ptr<TLocalConnection> reader;
    std::unique_ptr<TLocalConnection> writer;
    std::thread readThread;
    std::thread writeThread;
    mutable std::mutex lock;
    std::condition_variable wake;    // writer: a message or the stop
    std::condition_variable written; // WaitWritten: the queue went down
    std::deque<QByteArray> queue;
    // This is set while a frame taken off the queue is being written, so pending still counts that
    // frame.
    bool writing = false;
    bool stop = false;

    int pending() const
    {
        std::lock_guard guard(lock);
        return static_cast<int>(queue.size()) + (writing ? 1 : 0);
    }

    void close()
    {
        {
            std::lock_guard guard(lock);
            stop = true;
            queue.clear();
        }
        reader->shutdown(); // wakes a blocked read or write of either thread
        wake.notify_all();
        written.notify_all();
        // Both threads are joined here, so neither touches the link after close returns and the
        // link can be freed right away.
        if (readThread.joinable())
            readThread.join();
        if (writeThread.joinable())
            writeThread.join();
    }
};

TPipeClient::TPipeClient(QString pipeName, int writeTimeoutMs, QObject* parent)
    : QObject(parent)
    , m_pipeName(std::move(pipeName))
    , m_writeTimeoutMs(writeTimeoutMs)
{
}

TPipeClient::~TPipeClient()
{
    m_shuttingDown = true;
    Disconnect();
}

bool TPipeClient::Connect(int timeoutMs)
{
    if (m_link)
        return true;
    auto reader = TLocalConnection::connectTo(m_pipeName, timeoutMs);
    if (!reader)
        return false;
    // If duplicating fails, reader is destroyed on return and no link or thread is created.
    auto writer = reader->duplicate();
    if (!writer)
        return false;
    auto link = std::make_unique<Link>();
    link->reader = std::move(reader);
    link->writer = std::move(writer);
    // Both threads capture this id, and every event they post is compared with m_linkId when it is
    // delivered.
    const quint64 id = ++m_linkId;
    Link* raw = link.get();
    raw->readThread = std::thread([this, raw, id] {
        for (;;) {
            std::optional<QByteArray> message = raw->reader->readFrame(kReadForever);
            if (!message) {
                std::lock_guard guard(raw->lock);
                // A read that ends because close set stop is a normal shutdown and reports no
                // error.
                if (!raw->stop)
                    PostError(id, static_cast<int>(raw->reader->error()));
                return;
            }
            PostMessage(id, std::move(*message));
        }
    });
    raw->writeThread = std::thread([this, raw, id] {
        std::unique_lock guard(raw->lock);
        for (;;) {
            raw->wake.wait(guard, [raw] { return raw->stop || !raw->queue.empty(); });
            if (raw->stop)
                return;
            QByteArray message = std::move(raw->queue.front());
            raw->queue.pop_front();
            raw->writing = true;
            // The lock is released during the write, so Write can keep queuing and pending stays
            // readable while a slow frame blocks.
            guard.unlock();
            const bool ok = raw->writer->writeFrame(message, m_writeTimeoutMs);
            guard.lock();
            raw->writing = false;
            raw->written.notify_all();
            if (!ok) {
                // A failure after stop is the shutdown itself, so only other failures are
                // reported.
                if (!raw->stop)
                    PostError(id, static_cast<int>(raw->writer->error()));
                return;
            }
        }
    });
    m_link = std::move(link);
    return true;
}

void TPipeClient::Disconnect()
{
    if (!m_link)
        return;
    // The id is bumped before closing, so any message or error this link's threads have already
    // posted is ignored.
    ++m_linkId;
    m_link->close();
    m_link.reset();
}

bool TPipeClient::Write(QByteArray message)
{
    if (!m_link)
        return false;
    {
        std::lock_guard guard(m_link->lock);
        if (m_link->stop)
            return false;
        m_link->queue.push_back(std::move(message));
    }
    m_link->wake.notify_one();
    return true;
}

int TPipeClient::PendingWrites() const
{
    return m_link ? m_link->pending() : 0;
}

bool TPipeClient::WaitWritten(int timeoutMs)
{
    // A negative timeout counts as 0, which still allows one pass that delivers this client's
    // events before returning false.
    const QDeadlineTimer deadline(qMax(0, timeoutMs));
    while (m_link && m_link->pending() > 0) {
        // Only this client's own deliveries: any other event of the thread (the next call of
        // a program that makes a connection per message) would run inside this wait and make
        // its connection while this one still lives.
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
        // A delivered error calls Disconnect, which ends the wait and returns true.
        if (!m_link)
            break;
        if (deadline.hasExpired())
            return false;
        std::unique_lock guard(m_link->lock);
        // The wait lasts at most 5 ms per pass, so this client's posted deliveries are handled
        // again every few milliseconds.
        const auto slice = std::chrono::milliseconds(std::clamp<qint64>(deadline.remainingTime(), 0, 5));
        m_link->written.wait_for(guard, slice, [link = m_link.get()] {
            return link->stop || (link->queue.empty() && !link->writing);
        });
    }
    return true;
}

void TPipeClient::PostMessage(quint64 linkId, QByteArray message)
{
    QMetaObject::invokeMethod(
        this,
        [this, linkId, message = std::move(message)] {
            if (linkId == m_linkId && m_onMessage)
                m_onMessage(message);
        },
        Qt::QueuedConnection);
}

void TPipeClient::PostError(quint64 linkId, int code)
{
    QMetaObject::invokeMethod(
        this,
        [this, linkId, code] {
            // An error from an older link is dropped, because that connection has already been
            // replaced or closed.
            if (linkId != m_linkId)
                return;
            Disconnect(); // the connection is dead either way
            if (m_onError)
                m_onError(code);
        },
        Qt::QueuedConnection);
}

} // namespace qn

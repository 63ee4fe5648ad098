/*
 * Implements the local framed message channel over Unix domain stream sockets in the runtime
 * folder. connectTo resolves a pipe name to a socket path, connects non-blocking and rejects a
 * server of another uid. TLocalConnection then sends framed payloads with writeFrame and reads
 * them back through its frame reader with readFrame, each bounded by a deadline and polling
 * whenever the socket would block. TLocalServer::listen takes an exclusive flock on a sibling
 * ".lock" file before binding, then runs an accept thread that checks each peer's uid and hands
 * the socket to a thread pool running the handler. close wakes that thread through a pipe, removes
 * both files, shuts down connections still served and waits for the pool.
 */
#include "platform/localchannel.h"

#include "platform/systemfolders.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QThread>
#include <QThreadPool>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcChannel, "qn.platform.channel")

namespace qn {

namespace {

// Passed to listen(): once this many connections wait unaccepted, clients get EAGAIN and connectTo
// retries until its deadline.
constexpr int kListenBacklog = 64;
// recv takes at most this much per call, so a 1 MiB frame arrives over at least 16 reads that the
// frame reader assembles.
constexpr qsizetype kReadChunk = 64 * 1024;

// Reads errno, so it must be called right after the failing call, before anything else can change
// errno.
QString systemError(const char* what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

// The encoded path must leave room in sun_path for the terminating zero that memset provides: with
// a 108-byte sun_path, 107 bytes is the longest path accepted. An empty path is refused too.
bool fillAddress(const QString& path, sockaddr_un* address)
{
    const QByteArray native = QFile::encodeName(path);
    if (native.isEmpty() || native.size() >= static_cast<qsizetype>(sizeof(address->sun_path)))
        return false;
    std::memset(address, 0, sizeof(*address));
    address->sun_family = AF_UNIX;
    std::memcpy(address->sun_path, native.constData(), native.size());
    return true;
}

// Asks the kernel for the SO_PEERCRED credentials of the connected socket; when that fails, pid is
// -1 and uid and gid are all-ones (4294967295).
TPeerCredentials peerOf(int fd)
{
    ucred cred {};
    socklen_t length = sizeof(cred);
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0)
        return {-1, static_cast<quint32>(-1), static_cast<quint32>(-1)};
    return {cred.pid, cred.uid, cred.gid};
}

// Turns a deadline into a poll time-out: -1 (wait forever) when remainingTime reports no limit,
// else the milliseconds left, clamped to 2^30 so the value fits an int; an expired deadline gives
// 0, so poll returns at once.
int remainingMs(const QDeadlineTimer& deadline)
{
    const qint64 left = deadline.remainingTime();
    return left < 0 ? -1 : static_cast<int>(qMin<qint64>(left, 1 << 30));
}

// Waits for the events on fd; false on time-out or error.
bool waitFor(int fd, short events, const QDeadlineTimer& deadline)
{
    // A signal interrupts poll with EINTR; the loop retries with the time left recomputed, so the
    // overall deadline still holds.
    for (;;) {
        pollfd p {fd, events, 0};
        const int rc = ::poll(&p, 1, remainingMs(deadline));
        // Any returned event counts, errors and hang-ups included; the send or recv that follows
        // then reports the real condition.
        if (rc > 0)
            return true;
        if (rc == 0)
            return false;
        if (errno != EINTR)
            return false;
    }
}

} // namespace

quint32 CurrentUserId()
{
    return ::getuid();
}

// --- TLocalConnection ----------------------------------------------------------------------

std::unique_ptr<TLocalConnection> TLocalConnection::connectTo(const QString& pipeName, int timeoutMs,
                                                              EChannelError* error, QString* errorText)
{
    // Fills the optional out-parameters and returns null, so every failure path reports its code
    // and text the same way.
    auto failWith = [&](EChannelError code, const QString& text) -> std::unique_ptr<TLocalConnection> {
        if (error)
            *error = code;
        if (errorText)
            *errorText = text;
        return nullptr;
    };
    const QString path = SystemFolders::runtimePath(pipeName);
    sockaddr_un address {};
    // A missing runtime path and one too long for sockaddr_un are both reported as NotFound.
    if (path.isEmpty() || !fillAddress(path, &address))
        return failWith(EChannelError::NotFound, QStringLiteral("no socket path for pipe \"%1\"").arg(pipeName));

    // Non-blocking, so that connect, send and recv return instead of waiting and every wait goes
    // through poll with a deadline.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return failWith(EChannelError::Failed, systemError("socket"));
    // Owning the descriptor from here on makes each early return below close it through the
    // destructor.
    auto connection = std::make_unique<TLocalConnection>(fd);

    // A negative time-out counts as 0: one attempt, and a busy pipe fails at once with TimedOut.
    const QDeadlineTimer deadline(qMax(0, timeoutMs));
    for (;;) {
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0)
            break;
        if (errno == EINTR)
            continue;
        // ENOENT means no socket file; ECONNREFUSED means a file with nobody listening, as a
        // server that died leaves behind.
        if (errno == ENOENT || errno == ECONNREFUSED)
            return failWith(EChannelError::NotFound, QStringLiteral("pipe \"%1\" is not served").arg(pipeName));
        // A full backlog is a busy pipe: wait for a free instance until the time-out.
        if (errno == EAGAIN) {
            if (deadline.hasExpired())
                return failWith(EChannelError::TimedOut, QStringLiteral("pipe \"%1\" stays busy").arg(pipeName));
            QThread::msleep(2);
            continue;
        }
        return failWith(EChannelError::Failed, systemError("connect"));
    }
    // The runtime folder is private, yet a socket of another user's server is never trusted.
    if (connection->peer().uid != CurrentUserId())
        return failWith(EChannelError::AccessDenied, QStringLiteral("pipe \"%1\" is served by another user").arg(pipeName));
    // Only the code is reset on success; errorText is left as it was.
    if (error)
        *error = EChannelError::None;
    return connection;
}

// Takes ownership of the descriptor, which the destructor closes; frameCap is the largest frame
// the reader accepts.
TLocalConnection::TLocalConnection(qintptr handle, qsizetype frameCap)
    : m_handle(handle)
    , m_reader(frameCap)
{
}

TLocalConnection::~TLocalConnection()
{
    if (m_handle >= 0)
        ::close(static_cast<int>(m_handle));
}

// Stores the error for later inspection and returns false, so callers can end with return
// fail(...).
bool TLocalConnection::fail(EChannelError error, const QString& text)
{
    m_error = error;
    m_errorText = text;
    return false;
}

// The copy refers to the same socket, so both objects consume one byte stream; it gets its own
// empty frame reader with the same cap, so bytes already buffered here are not carried over.
std::unique_ptr<TLocalConnection> TLocalConnection::duplicate() const
{
    const int fd = ::fcntl(static_cast<int>(m_handle), F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return nullptr;
    return std::make_unique<TLocalConnection>(fd, m_reader.cap());
}

// Shuts both directions without closing the descriptor, so a thread waiting in poll on it wakes
// and its reads see end of stream; the destructor still closes it.
void TLocalConnection::shutdown()
{
    ::shutdown(static_cast<int>(m_handle), SHUT_RDWR);
}

TPeerCredentials TLocalConnection::peer() const
{
    return peerOf(static_cast<int>(m_handle));
}

// Loops because a non-blocking send may take only part of the buffer; the deadline covers the
// whole write, not each chunk, and MSG_NOSIGNAL turns a vanished peer into EPIPE rather than a
// SIGPIPE.
bool TLocalConnection::writeRaw(const QByteArray& bytes, int timeoutMs)
{
    const int fd = static_cast<int>(m_handle);
    const QDeadlineTimer deadline(qMax(0, timeoutMs));
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.constData() + written, bytes.size() - written, MSG_NOSIGNAL);
        if (n > 0) {
            written += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitFor(fd, POLLOUT, deadline))
                return fail(EChannelError::TimedOut, QStringLiteral("write timed out"));
            continue;
        }
        if (n < 0 && (errno == EPIPE || errno == ECONNRESET))
            return fail(EChannelError::BrokenPipe, QStringLiteral("connection closed by peer"));
        return fail(EChannelError::Failed, systemError("send"));
    }
    return true;
}

// The size check comes before encoding and before any socket call, so an oversized payload fails
// with BadFrame even on a connection whose handle is -1.
bool TLocalConnection::writeFrame(const QByteArray& payload, int timeoutMs)
{
    if (payload.size() > kMaxFrameBytes)
        return fail(EChannelError::BadFrame, QStringLiteral("message of %1 bytes exceeds the frame cap").arg(payload.size()));
    return writeRaw(EncodeFrame(payload), timeoutMs);
}

// Frames already buffered in the reader are returned before the socket is read again, so two
// frames that arrive in one recv come back from two calls without a second read.
std::optional<QByteArray> TLocalConnection::readFrame(int timeoutMs)
{
    const int fd = static_cast<int>(m_handle);
    const QDeadlineTimer deadline(qMax(0, timeoutMs));
    // One buffer serves every recv of this call; only the n bytes actually received are fed to the
    // reader.
    QByteArray chunk(kReadChunk, Qt::Uninitialized);
    for (;;) {
        QByteArray frame;
        switch (m_reader.next(&frame)) {
        case TFrameReader::Status::Frame:
            return frame;
        case TFrameReader::Status::TooLarge:
            fail(EChannelError::BadFrame, QStringLiteral("frame over the cap refused"));
            return std::nullopt;
        case TFrameReader::Status::NeedMore:
            break;
        }
        const ssize_t n = ::recv(fd, chunk.data(), chunk.size(), 0);
        if (n > 0) {
            m_reader.feed(chunk.constData(), n);
            continue;
        }
        // An orderly close by the peer: with part of a frame buffered (say 40 bytes of a longer
        // frame) it is BadFrame, otherwise the normal end of stream, BrokenPipe.
        if (n == 0) {
            fail(m_reader.pendingBytes() > 0 ? EChannelError::BadFrame : EChannelError::BrokenPipe,
                 m_reader.pendingBytes() > 0 ? QStringLiteral("connection closed inside a frame")
                                             : QStringLiteral("connection closed by peer"));
            return std::nullopt;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (!waitFor(fd, POLLIN, deadline)) {
                fail(EChannelError::TimedOut, QStringLiteral("read timed out"));
                return std::nullopt;
            }
            continue;
        }
        // A reset connection is reported like a peer that closed; any other recv error is Failed.
        fail(errno == ECONNRESET ? EChannelError::BrokenPipe : EChannelError::Failed, systemError("recv"));
        return std::nullopt;
    }
}

// --- TLocalServer --------------------------------------------------------------------------

struct TLocalServer::Impl {
    QString pipeName;
    Handler handler;
    // The base worker count; the pool starts at this size and may grow to four times it.
    int workers;
    QThreadPool pool;
    std::thread listener;
    std::atomic<bool> listening {false};
    // Atomic because setTrustedUid may run while the accept thread compares against it; defaults
    // to the current user.
    std::atomic<quint32> trustedUid {CurrentUserId()};
    std::atomic<int> refused {0};
    int listenFd = -1;
    int lockFd = -1;
    // Self-pipe: close writes a byte to wake[1], and acceptLoop polls wake[0] next to the
    // listening socket to learn that it must stop.
    int wake[2] = {-1, -1};
    QString socketPath;
    QString lockPath;
    std::mutex openMutex;
    // Shared by acceptLoop, the serve calls on pool threads and close, always under openMutex.
    std::set<int> open; // accepted connections still being served

    bool acquireLock(QString* errorText);
    void releaseLock();
    void acceptLoop();
    void serve(int fd);
};

// workers is clamped to at least 1 before it sizes the pool.
TLocalServer::TLocalServer(QString pipeName, Handler handler, int workers)
    : d(std::make_unique<Impl>())
{
    d->pipeName = std::move(pipeName);
    d->handler = std::move(handler);
    d->workers = qMax(1, workers);
    d->pool.setMaxThreadCount(d->workers);
}

TLocalServer::~TLocalServer()
{
    close();
}

QString TLocalServer::pipeName() const
{
    return d->pipeName;
}

bool TLocalServer::isListening() const
{
    return d->listening.load();
}

void TLocalServer::setTrustedUid(quint32 uid)
{
    d->trustedUid = uid;
}

int TLocalServer::refusedConnections() const
{
    return d->refused.load();
}

// The lock file proves that nobody else serves this name. The inode check covers a rival
// that removed and re-created the lock file between our open and our flock.
bool TLocalServer::Impl::acquireLock(QString* errorText)
{
    const QByteArray native = QFile::encodeName(lockPath);
    // Three tries in all; each failed inode comparison closes the descriptor and reopens the path
    // by name.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // O_CREAT lets the first server create the file; mode 0600 leaves it to the owner.
        const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) {
            *errorText = systemError("open lock file");
            return false;
        }
        // LOCK_NB makes a held lock fail at once rather than wait for its holder.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            *errorText = QStringLiteral("pipe \"%1\" is already served").arg(pipeName);
            return false;
        }
        struct stat held {}, named {};
        if (::fstat(fd, &held) == 0 && ::stat(native.constData(), &named) == 0 && held.st_ino == named.st_ino
            && held.st_dev == named.st_dev) {
            // The descriptor stays open while the server listens, since the flock lasts only as
            // long as it is open.
            lockFd = fd;
            return true;
        }
        ::close(fd);
    }
    *errorText = QStringLiteral("lock file of pipe \"%1\" keeps changing").arg(pipeName);
    return false;
}

// The file is unlinked before its descriptor closes, so a rival opening the name afterwards
// creates a new file; a rival still holding the old one fails the inode check in acquireLock.
void TLocalServer::Impl::releaseLock()
{
    if (lockFd < 0)
        return;
    ::unlink(QFile::encodeName(lockPath).constData());
    ::close(lockFd);
    lockFd = -1;
}

// Steps run in order: lock, remove the stale socket file, socket, bind, chmod, listen, wake pipe,
// accept thread. Calling it again while listening returns true and changes nothing.
bool TLocalServer::listen(QString* errorText)
{
    QString ignored;
    // Lets the code below assign the error text without checking for a null pointer.
    QString& error = errorText ? *errorText : ignored;
    if (d->listening)
        return true;
    d->socketPath = SystemFolders::runtimePath(d->pipeName);
    sockaddr_un address {};
    if (d->socketPath.isEmpty() || !fillAddress(d->socketPath, &address)) {
        error = QStringLiteral("no socket path for pipe \"%1\"").arg(d->pipeName);
        return false;
    }
    d->lockPath = d->socketPath + QStringLiteral(".lock");
    if (!d->acquireLock(&error))
        return false;

    // Closes the listening socket, if made, and gives up the lock, leaving the server not
    // listening; always returns false.
    auto undo = [this, &error](const char* what) {
        error = systemError(what);
        if (d->listenFd >= 0)
            ::close(d->listenFd);
        d->listenFd = -1;
        d->releaseLock();
        return false;
    };
    // Holding the lock, any socket file left here is stale.
    ::unlink(address.sun_path);
    d->listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (d->listenFd < 0)
        return undo("socket");
    if (::bind(d->listenFd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
        return undo("bind");
    ::chmod(address.sun_path, 0600);
    if (::listen(d->listenFd, kListenBacklog) != 0)
        return undo("listen");
    if (::pipe2(d->wake, O_CLOEXEC) != 0)
        return undo("pipe");
    d->listening = true;
    // The thread gets the raw Impl pointer; close joins it, and the destructor calls close before
    // Impl goes away.
    d->listener = std::thread([impl = d.get()] { impl->acceptLoop(); });
    return true;
}

// Runs on the listener thread until the wake pipe becomes readable or poll fails for a reason
// other than EINTR.
void TLocalServer::Impl::acceptLoop()
{
    for (;;) {
        pollfd fds[2] = {{listenFd, POLLIN, 0}, {wake[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            qCWarning(lcChannel) << "poll failed on pipe" << pipeName << systemError("poll");
            return;
        }
        // Any event on the wake pipe ends the loop, even when a connection is waiting at the same
        // time.
        if (fds[1].revents != 0)
            return;
        if ((fds[0].revents & POLLIN) == 0)
            continue;
        const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        // A failed accept, such as a client that gave up, is skipped and the loop goes on.
        if (fd < 0)
            continue;
        const TPeerCredentials peer = peerOf(fd);
        // A connection of any uid other than the trusted one is closed unserved and counted; the
        // client sees only the close.
        if (peer.uid != trustedUid.load()) {
            ++refused;
            qCWarning(lcChannel) << "refused a connection of uid" << peer.uid << "pid" << peer.pid << "on pipe" << pipeName;
            ::close(fd);
            continue;
        }
        {
            // Registered before the pool runs it, so close can shut it down even while it still
            // waits for a free worker.
            std::lock_guard lock(openMutex);
            open.insert(fd);
        }
        // More workers while every one is busy, up to four times the base count.
        if (pool.activeThreadCount() >= pool.maxThreadCount() && pool.maxThreadCount() < 4 * workers)
            pool.setMaxThreadCount(pool.maxThreadCount() + 1);
        pool.start([this, fd] { serve(fd); });
    }
}

// Exceptions from the handler are logged and swallowed so the pool thread survives. The lock guard
// is declared after the connection and so dies first: the descriptor leaves the open set before
// the connection closes it, and close never shuts down a number that accept has already reused.
void TLocalServer::Impl::serve(int fd)
{
    TLocalConnection connection(fd);
    try {
        handler(connection);
    } catch (const std::exception& e) {
        qCWarning(lcChannel) << "handler of pipe" << pipeName << "failed:" << e.what();
    } catch (...) {
        qCWarning(lcChannel) << "handler of pipe" << pipeName << "failed";
    }
    std::lock_guard lock(openMutex);
    open.erase(fd);
}

// exchange lets only the first call go on; the destructor calls this again harmlessly.
void TLocalServer::close()
{
    if (!d->listening.exchange(false))
        return;
    const char byte = 0;
    // Retries the write when a signal interrupts it.
    while (::write(d->wake[1], &byte, 1) < 0 && errno == EINTR) {
    }
    if (d->listener.joinable())
        d->listener.join();
    ::close(d->listenFd);
    d->listenFd = -1;
    ::unlink(QFile::encodeName(d->socketPath).constData());
    d->releaseLock();
    ::close(d->wake[0]);
    ::close(d->wake[1]);
    d->wake[0] = d->wake[1] = -1;
    {
        // Handlers waiting on their peer return at once; those at work finish first.
        std::lock_guard lock(d->openMutex);
        for (int fd : d->open)
            ::shutdown(fd, SHUT_RDWR);
    }
    // After this no handler is running, so no pool thread still uses Impl.
    d->pool.waitForDone();
}

} // namespace qn

/*
 * Implements local channel connections on POSIX over AF_UNIX stream sockets. Sockets made by
 * connectAt are nonblocking, and every wait is a poll bounded by a QDeadlineTimer. So writeRaw and
 * readFrame alternate between a nonblocking send or recv and waitFor until they finish, the
 * deadline passes or the thread's stop handle fires. Incoming bytes collect in the connection's
 * TFrameReader, which takeAvailable and readFrame both feed, so a frame partly taken in by
 * takeAvailable is finished by readFrame.
 */
#include "platform/channel/localchannel.h"

#include "platform/channel/localsocket_posix.h"
#include "platform/system/systemfolders.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace qn {

QString systemError(const char* what)
{
    // Reads errno, so it must run right after the failing call, before anything else can change
    // it; it gives text such as "recv: " followed by the system message.
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
}

bool fillAddress(const QString& path, sockaddr_un* address)
{
    const QByteArray native = QFile::encodeName(path);
    // The path must leave room for the terminating zero that the memset supplies, so an encoded
    // length equal to sun_path's size is refused, as is an empty path.
    if (native.isEmpty() || native.size() >= static_cast<qsizetype>(sizeof(address->sun_path)))
        return false;
    std::memset(address, 0, sizeof(*address));
    address->sun_family = AF_UNIX;
    std::memcpy(address->sun_path, native.constData(), native.size());
    return true;
}

TPeerCredentials peerOf(int fd)
{
    ucred cred {};
    socklen_t length = sizeof(cred);
    // Failure gives all-ones ids rather than zeros, so a failed lookup never reads as uid 0.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0)
        return {-1, static_cast<quint32>(-1), static_cast<quint32>(-1)};
    return {cred.pid, cred.uid, cred.gid};
}

int RemainingMs(const QDeadlineTimer& deadline)
{
    const qint64 left = deadline.remainingTime();
    // Forever (remaining -1) becomes poll's infinite -1, and an expired deadline gives 0, which is
    // one check without waiting; longer spans are clamped to 2^30 ms to fit an int.
    return left < 0 ? -1 : static_cast<int>(qMin<qint64>(left, 1 << 30));
}

namespace {

// Readable descriptor that signals a stop for the current thread; while it is -1, waits watch only
// their own descriptor.
thread_local int t_stopHandle = -1;

// Waits for the events on fd; false on time-out, error or the stop of the server whose
// handler runs on this thread.
bool waitFor(int fd, short events, const QDeadlineTimer& deadline)
{
    for (;;) {
        pollfd p[2] = {{fd, events, 0}, {t_stopHandle, POLLIN, 0}};
        const int rc = ::poll(p, t_stopHandle >= 0 ? 2 : 1, RemainingMs(deadline));
        if (rc > 0)
            return p[0].revents != 0 && p[1].revents == 0;
        if (rc == 0)
            return false;
        // After EINTR the poll is retried, with the time left recomputed from the deadline.
        if (errno != EINTR)
            return false;
    }
}

bool stopped()
{
    pollfd p {t_stopHandle, POLLIN, 0};
    // A zero time-out poll that only tests whether the stop has been signalled.
    return t_stopHandle >= 0 && ::poll(&p, 1, 0) > 0;
}

} // namespace

void SetThreadStopHandle(int handle)
{
    t_stopHandle = handle;
}

int ThreadStopHandle()
{
    return t_stopHandle;
}

quint32 CurrentUserId()
{
    // Cached on the first call; getuid cannot fail.
    static const quint32 uid = ::getuid(); // the suite never changes its user
    return uid;
}

// --- TLocalConnection ----------------------------------------------------------------------

std::unique_ptr<TLocalConnection> TLocalConnection::connectTo(const QString& pipeName, int timeoutMs,
                                                              EChannelError* error, QString* errorText)
{
    return connectAt(SystemFolders::runtimePath(pipeName), pipeName, timeoutMs, error, errorText);
}

std::unique_ptr<TLocalConnection> TLocalConnection::connectAt(const QString& socketPath, const QString& pipeName,
                                                              int timeoutMs, EChannelError* error, QString* errorText)
{
    auto failWith = [&](EChannelError code, const QString& text) -> std::unique_ptr<TLocalConnection> {
        if (error)
            *error = code;
        if (errorText)
            *errorText = text;
        return nullptr;
    };
    const QString& path = socketPath;
    sockaddr_un address {};
    if (path.isEmpty() || !fillAddress(path, &address))
        return failWith(EChannelError::NotFound, QStringLiteral("no socket path for pipe \"%1\"").arg(pipeName));

    // Nonblocking, so connect on a full backlog fails with EAGAIN instead of blocking, and the
    // loop below turns that into a retry bounded by the deadline.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return failWith(EChannelError::Failed, systemError("socket"));
    // Owned from here on: each early return destroys it and so closes the descriptor.
    auto connection = std::make_unique<TLocalConnection>(fd);

    const QDeadlineTimer deadline(qMax(0, timeoutMs));
    for (;;) {
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0)
            break;
        if (errno == EINTR)
            continue;
        // A missing socket file and a file with no listener behind it both count as an unserved
        // pipe.
        if (errno == ENOENT || errno == ECONNREFUSED)
            return failWith(EChannelError::NotFound, QStringLiteral("pipe \"%1\" is not served").arg(pipeName));
        // A full backlog is a busy pipe: wait for a free instance until the time-out.
        if (errno == EAGAIN) {
            // Gives up early too when this thread's stop has been signalled.
            if (deadline.hasExpired() || stopped())
                return failWith(EChannelError::TimedOut, QStringLiteral("pipe \"%1\" stays busy").arg(pipeName));
            QThread::msleep(2);
            continue;
        }
        return failWith(EChannelError::Failed, systemError("connect"));
    }
    // The runtime folder is private, yet a socket of another user's server is never trusted.
    if (connection->peer().uid != CurrentUserId())
        return failWith(EChannelError::AccessDenied, QStringLiteral("pipe \"%1\" is served by another user").arg(pipeName));
    // On success only the code is reset; errorText is left as the caller passed it.
    if (error)
        *error = EChannelError::None;
    return connection;
}

TLocalConnection::TLocalConnection(qintptr handle, qsizetype frameCap)
    : m_handle(handle)
    , m_reader(frameCap)
{
}

TLocalConnection::~TLocalConnection()
{
    // A negative handle, as in TLocalConnection(-1), owns no descriptor.
    if (m_handle >= 0)
        ::close(static_cast<int>(m_handle));
}

bool TLocalConnection::fail(EChannelError error, const QString& text)
{
    m_error = error;
    m_errorText = text;
    return false;
}

std::unique_ptr<TLocalConnection> TLocalConnection::duplicate() const
{
    // The copy gets its own empty frame reader with the same cap, so bytes already buffered here
    // stay with this object.
    const int fd = ::fcntl(static_cast<int>(m_handle), F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return nullptr;
    return std::make_unique<TLocalConnection>(fd, m_reader.cap());
}

// SHUT_RDWR wakes polls and reads blocked in other threads on this socket or its duplicates; the
// descriptor stays open, so its number cannot be reused under them.
void TLocalConnection::shutdown()
{
    ::shutdown(static_cast<int>(m_handle), SHUT_RDWR);
}

TPeerCredentials TLocalConnection::peer() const
{
    return peerOf(static_cast<int>(m_handle));
}

bool TLocalConnection::writeRaw(const QByteArray& bytes, int timeoutMs)
{
    // A negative time-out counts as zero: whatever is writable at once is sent, and then the write
    // fails.
    return writeRaw(bytes, QDeadlineTimer(qMax(0, timeoutMs)));
}

bool TLocalConnection::writeRaw(const QByteArray& bytes, const QDeadlineTimer& deadline)
{
    for (qsizetype written = 0;;) {
        // fromRawData points at the unsent tail without copying it; on -1, writeAvailable has
        // already recorded the error.
        const qsizetype n = writeAvailable(QByteArray::fromRawData(bytes.constData() + written, bytes.size() - written));
        if (n < 0)
            return false;
        written += n;
        // An empty payload returns true here at once, with nothing sent.
        if (written == bytes.size())
            return true;
        // A stop of this thread also ends the wait here and is reported as a time-out.
        if (!waitFor(static_cast<int>(m_handle), POLLOUT, deadline))
            return fail(EChannelError::TimedOut, QStringLiteral("write timed out"));
    }
}

qsizetype TLocalConnection::writeAvailable(const QByteArray& bytes)
{
    const int fd = static_cast<int>(m_handle);
    qsizetype written = 0;
    while (written < bytes.size()) {
        // MSG_NOSIGNAL makes a write to a closed peer fail with EPIPE instead of raising SIGPIPE;
        // MSG_DONTWAIT keeps the call from blocking even on a blocking socket.
        const ssize_t n = ::send(fd, bytes.constData() + written, bytes.size() - written, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            written += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (n < 0 && (errno == EPIPE || errno == ECONNRESET))
            fail(EChannelError::BrokenPipe, QStringLiteral("connection closed by peer"));
        else
            fail(EChannelError::Failed, systemError("send"));
        return -1;
    }
    return written;
}

bool TLocalConnection::writeFrame(const QByteArray& payload, int timeoutMs)
{
    return writeFrame(payload, QDeadlineTimer(qMax(0, timeoutMs)));
}

bool TLocalConnection::writeFrame(const QByteArray& payload, const QDeadlineTimer& deadline)
{
    // The cap is checked before encoding, so an oversized payload is never partly sent.
    if (payload.size() > kMaxFrameBytes)
        return fail(EChannelError::BadFrame, QStringLiteral("message of %1 bytes exceeds the frame cap").arg(payload.size()));
    return writeRaw(EncodeFrame(payload), deadline);
}

TLocalConnection::EIntake TLocalConnection::takeAvailable(bool payloadWanted)
{
    for (;;) {
        // ready() also holds for a refused frame, whose error readFrame then reports.
        if (m_reader.ready())
            return EIntake::Frame; // a refused frame too: readFrame reports it
        // With the header parsed, the caller can budget announcedBytes() before any payload is
        // read.
        if (!payloadWanted && m_reader.announcedBytes() >= 0)
            return EIntake::Waiting;
        const qsizetype want = m_reader.wanted();
        const ssize_t n = ::recv(static_cast<int>(m_handle), m_reader.prepare(want), want, MSG_DONTWAIT);
        m_reader.commit(n);
        if (n > 0)
            continue;
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return EIntake::Waiting;
        // A read of 0 bytes means the peer closed; any other failure is a system error.
        fail(n == 0 ? EChannelError::BrokenPipe : EChannelError::Failed,
             n == 0 ? QStringLiteral("connection closed by peer") : systemError("recv"));
        return EIntake::Ended;
    }
}

qsizetype TLocalConnection::announcedBytes() const
{
    return m_reader.announcedBytes();
}

void TLocalConnection::reserveFrame()
{
    m_reader.reserveFrame();
}

bool TLocalConnection::hasReceived() const
{
    return m_reader.pendingBytes() > 0;
}

std::optional<QByteArray> TLocalConnection::readFrame(int timeoutMs)
{
    const int fd = static_cast<int>(m_handle);
    // One deadline covers the whole frame, so a frame arriving in many pieces still ends within
    // timeoutMs.
    const QDeadlineTimer deadline(qMax(0, timeoutMs));
    for (;;) {
        QByteArray frame;
        // Frames already buffered, such as a second frame that came in the same read, are handed
        // out before any recv.
        switch (m_reader.next(&frame)) {
        case TFrameReader::Status::Frame:
            return frame;
        case TFrameReader::Status::TooLarge:
            fail(EChannelError::BadFrame, QStringLiteral("frame over the cap refused"));
            return std::nullopt;
        case TFrameReader::Status::NeedMore:
            break;
        }
        const qsizetype want = m_reader.wanted();
        // With flags 0 on a nonblocking socket this returns EAGAIN when nothing is there, and
        // waitFor below takes over.
        const ssize_t n = ::recv(fd, m_reader.prepare(want), want, 0);
        m_reader.commit(n);
        if (n > 0)
            continue;
        if (n == 0) {
            // A close with part of a frame buffered means a truncated frame, not a clean end.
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
        // A reset by the peer counts as a closed pipe, like a clean close.
        fail(errno == ECONNRESET ? EChannelError::BrokenPipe : EChannelError::Failed, systemError("recv"));
        return std::nullopt;
    }
}

} // namespace qn

#include "platform/channel/localchannel.h"

#include "platform/channel/handlerpool.h"
#include "platform/channel/localsocket_posix.h"
#include "platform/system/systemfolders.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcChannel, "qn.platform.channel")

namespace qn {

namespace {

constexpr int kListenBacklog = 64;
constexpr int kAcceptsPerRound = 64;  // then the waiting connections get their turn
constexpr int kAcceptPauseMs = 100;   // no descriptor left even to refuse a connection
constexpr int kBudgetRetryMs = 20;    // a frame waiting for room in the budget looks again
constexpr qint64 kWarnEveryMs = 5000; // dropped connections are logged at most this often
constexpr int kAcceptors = 2;         // so that a request while one serves still wakes one thread

int earlier(int a, int b)
{
    if (a < 0)
        return b;
    return b < 0 ? a : qMin(a, b);
}

} // namespace

struct TLocalServer::Impl : std::enable_shared_from_this<Impl> {
    // A connection whose first frame is still coming in (listener thread only).
    struct TWaiting {
        std::unique_ptr<TLocalConnection> connection;
        QDeadlineTimer firstBytes;
        QDeadlineTimer frame;
        qsizetype reserved = 0; // bytes of the frame budget held for it
    };
    enum class EIntake { Keep, Dispatch, Drop };

    Impl(QString name, Handler h, int workers, EServing mode, const TLimits& l)
        : pipeName(std::move(name)), handler(std::move(h)), limits(l), workerCount(workers), serving(mode)
        , pool(4 * workers)
    {
    }
    ~Impl();

    QString pipeName;
    Handler handler;
    TLimits limits;
    int workerCount;
    EServing serving;
    THandlerPool pool; // up to four times the base count while all are busy
    std::thread listener;
    std::atomic<bool> listening {false};
    bool used = false;
    std::atomic<quint32> trustedUid {CurrentUserId()};
    std::atomic<int> refused {0};
    std::atomic<int> dropped {0};
    // Connections admitted and not yet closed. Acceptors and the listener admit side by side,
    // so a place is taken in one step with the check against the cap.
    std::atomic<int> admitted {0};
    std::atomic<int> collecting {0}; // handlers still waiting for their connection's frame
    std::atomic<qsizetype> budgetUsed {0};
    std::atomic<bool> acceptorRuns[kAcceptors] {};
    std::atomic<int> acceptorsInAccept {0}; // touching the listening socket
    int listenFd = -1;
    // The acceptors, handler threads that take connections straight off the listening socket
    // and serve them themselves, each wait on an epoll handle of their own. All of these and
    // listenerEpoll watch the socket exclusively, the acceptors' registered first: a connection
    // wakes one waiting acceptor, and the listener only when none waits. A shared handle would
    // wake a second acceptor as well, since the connection is still queued when the first
    // looks at its events.
    int acceptEpoll[kAcceptors] = {-1, -1};
    int listenerEpoll = -1;
    int acceptorLeft = -1; // eventfd: the acceptor has stopped accepting
    int lockFd = -1;
    int spareFd = -1;         // given up to take one connection off the queue when none is left
    int stop[2] = {-1, -1};   // readable once the server stops; closed with the last job
    QString socketPath;
    QString lockPath;
    std::mutex openMutex;
    std::set<int> open; // connections being served
    std::vector<TWaiting> waiting;
    QDeadlineTimer acceptPause;
    bool descriptorShortage = false;
    std::mutex warningMutex;
    QElapsedTimer lastDropWarning;

    bool acquireLock(QString* errorText);
    void releaseLock();
    void acceptLoop();
    void acceptPending();
    void refuseWithoutDescriptor();
    void admit(int fd);
    bool admissible(const TLocalConnection& connection);
    bool setUpAcceptor();
    void startAcceptors();
    void acceptorLoop(int slot);
    void serveAccepted(int fd);
    EIntake intake(TWaiting& entry);
    bool reserve(qsizetype bytes);
    void release(qsizetype bytes) { budgetUsed -= bytes; }
    void drop(TWaiting& entry)
    {
        release(entry.reserved);
        --admitted;
    }
    void dispatch(TWaiting&& entry);
    bool handOverToIdle(TWaiting& entry);
    bool collect(TWaiting& entry);
    void registerServed(const TLocalConnection& connection);
    void serve(std::shared_ptr<TLocalConnection>& connection, qsizetype reserved, bool complete = true);
    void warnDropped(const char* why);
};

TLocalServer::Impl::~Impl()
{
    for (int* fd : {&stop[0], &stop[1], &acceptEpoll[0], &acceptEpoll[1], &listenerEpoll, &acceptorLeft, &listenFd}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

TLocalServer::TLocalServer(QString pipeName, Handler handler, int workers, EServing serving)
    : d(std::make_shared<Impl>(std::move(pipeName), std::move(handler), qMax(1, workers), serving, TLimits {}))
{
}

TLocalServer::~TLocalServer()
{
    close();
}

void TLocalServer::setLimits(const TLimits& limits)
{
    d->limits = limits;
}

TLocalServer::TLimits TLocalServer::limits() const
{
    return d->limits;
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

int TLocalServer::droppedConnections() const
{
    return d->dropped.load();
}

// The lock file proves that nobody else serves this name. The inode check covers a rival
// that removed and re-created the lock file between our open and our flock.
bool TLocalServer::Impl::acquireLock(QString* errorText)
{
    const QByteArray native = QFile::encodeName(lockPath);
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) {
            *errorText = systemError("open lock file");
            return false;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            *errorText = QStringLiteral("pipe \"%1\" is already served").arg(pipeName);
            return false;
        }
        struct stat held {}, named {};
        if (::fstat(fd, &held) == 0 && ::stat(native.constData(), &named) == 0 && held.st_ino == named.st_ino
            && held.st_dev == named.st_dev) {
            lockFd = fd;
            return true;
        }
        ::close(fd);
    }
    *errorText = QStringLiteral("lock file of pipe \"%1\" keeps changing").arg(pipeName);
    return false;
}

void TLocalServer::Impl::releaseLock()
{
    if (lockFd < 0)
        return;
    ::unlink(QFile::encodeName(lockPath).constData());
    ::close(lockFd);
    lockFd = -1;
}

bool TLocalServer::listen(QString* errorText)
{
    QString ignored;
    QString& error = errorText ? *errorText : ignored;
    if (d->listening)
        return true;
    // A server that has run keeps its stop signal raised for handlers still finishing.
    if (d->used) {
        auto fresh = std::make_shared<Impl>(d->pipeName, d->handler, d->workerCount, d->serving, d->limits);
        fresh->trustedUid = d->trustedUid.load();
        d = std::move(fresh);
    }
    d->socketPath = SystemFolders::runtimePath(d->pipeName);
    sockaddr_un address {};
    if (d->socketPath.isEmpty() || !fillAddress(d->socketPath, &address)) {
        error = QStringLiteral("no socket path for pipe \"%1\"").arg(d->pipeName);
        return false;
    }
    d->lockPath = d->socketPath + QStringLiteral(".lock");
    if (!d->acquireLock(&error))
        return false;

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
    if (::pipe2(d->stop, O_CLOEXEC) != 0)
        return undo("pipe");
    d->spareFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    d->used = true;
    d->listening = true;
    if (d->serving == EServing::Requests && d->setUpAcceptor())
        d->startAcceptors();
    d->listener = std::thread([impl = d.get()] { impl->acceptLoop(); });
    return true;
}

// Without the epoll handles the listener alone accepts, as it does while the acceptors are busy.
bool TLocalServer::Impl::setUpAcceptor()
{
    epoll_event exclusive {EPOLLIN | EPOLLEXCLUSIVE, {}};
    epoll_event stopEvent {EPOLLIN, {}};
    stopEvent.data.fd = stop[0];
    exclusive.data.fd = listenFd;
    bool ready = true;
    for (int& epoll : acceptEpoll) {
        epoll = ::epoll_create1(EPOLL_CLOEXEC);
        ready = ready && epoll >= 0 && ::epoll_ctl(epoll, EPOLL_CTL_ADD, stop[0], &stopEvent) == 0
                && ::epoll_ctl(epoll, EPOLL_CTL_ADD, listenFd, &exclusive) == 0;
    }
    listenerEpoll = ::epoll_create1(EPOLL_CLOEXEC);
    acceptorLeft = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (ready && listenerEpoll >= 0 && acceptorLeft >= 0
        && ::epoll_ctl(listenerEpoll, EPOLL_CTL_ADD, listenFd, &exclusive) == 0)
        return true;
    for (int* fd : {&acceptEpoll[0], &acceptEpoll[1], &listenerEpoll, &acceptorLeft}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
    return false;
}

void TLocalServer::Impl::startAcceptors()
{
    for (int slot = 0; slot < kAcceptors; ++slot) {
        if (!acceptorRuns[slot].exchange(true))
            pool.start([self = shared_from_this(), slot] { self->acceptorLoop(slot); });
    }
}

// Takes one connection at a time and serves it on this thread: one thread wakes for a request
// instead of the listener and then a handler. Ends when the server stops or a connection
// cannot be taken (no descriptor left: the listener then refuses what it cannot take, and
// starts the acceptors again once descriptors are back).
void TLocalServer::Impl::acceptorLoop(int slot)
{
    for (;;) {
        ++acceptorsInAccept;
        if (!listening.load()) {
            --acceptorsInAccept;
            break;
        }
        epoll_event events[2];
        const int n = ::epoll_wait(acceptEpoll[slot], events, 2, -1);
        bool stopping = n < 0 && errno != EINTR;
        for (int i = 0; i < n; ++i)
            stopping = stopping || events[i].data.fd == stop[0];
        const int fd = stopping || n <= 0 ? -1 : ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        const bool failed = fd < 0 && n > 0 && !stopping && errno != EAGAIN && errno != EINTR && errno != ECONNABORTED;
        --acceptorsInAccept;
        if (stopping || failed)
            break;
        if (fd >= 0)
            serveAccepted(fd);
    }
    acceptorRuns[slot] = false;
    const quint64 one = 1;
    (void)!::write(acceptorLeft, &one, sizeof one);
}

// The listener's admission and a handler's intake of the first frame, on the acceptor thread.
void TLocalServer::Impl::serveAccepted(int fd)
{
    auto connection = std::make_unique<TLocalConnection>(fd);
    if (!admissible(*connection))
        return;
    TWaiting entry {std::move(connection), QDeadlineTimer(limits.firstBytesMs), QDeadlineTimer(limits.frameMs), 0};
    registerServed(*entry.connection);
    ++collecting;
    const bool complete = collect(entry);
    --collecting;
    std::shared_ptr<TLocalConnection> served(std::move(entry.connection));
    serve(served, entry.reserved, complete);
}

void TLocalServer::Impl::acceptLoop()
{
    std::vector<pollfd> fds;
    for (;;) {
        // A frame that waited for room in the budget goes on as soon as there is some.
        bool budgetWait = false;
        for (size_t i = waiting.size(); i-- > 0;) {
            TWaiting& entry = waiting[i];
            if (entry.reserved > 0 || entry.connection->announcedBytes() < 0)
                continue;
            const EIntake next = intake(entry);
            if (next == EIntake::Keep && entry.reserved == 0) {
                budgetWait = true;
                continue;
            }
            if (next == EIntake::Dispatch)
                dispatch(std::move(entry));
            else if (next == EIntake::Drop)
                drop(entry);
            else
                continue;
            waiting[i] = std::move(waiting.back());
            waiting.pop_back();
        }

        const bool accepting = acceptPause.hasExpired();
        int timeoutMs = accepting ? -1 : RemainingMs(acceptPause);
        if (budgetWait)
            timeoutMs = earlier(timeoutMs, kBudgetRetryMs);
        if (acceptEpoll[0] >= 0 && !descriptorShortage && accepting)
            startAcceptors();
        fds.clear();
        fds.push_back({stop[0], POLLIN, 0});
        fds.push_back({accepting ? (listenerEpoll >= 0 ? listenerEpoll : listenFd) : -1, POLLIN, 0});
        fds.push_back({acceptorLeft, POLLIN, 0});
        for (const TWaiting& entry : waiting) {
            const bool paused = entry.reserved == 0 && entry.connection->announcedBytes() >= 0;
            fds.push_back({paused ? -1 : static_cast<int>(entry.connection->handle()), POLLIN, 0});
            const QDeadlineTimer& deadline = entry.connection->hasReceived() ? entry.frame : entry.firstBytes;
            timeoutMs = earlier(timeoutMs, RemainingMs(deadline));
        }
        if (::poll(fds.data(), fds.size(), timeoutMs) < 0) {
            if (errno == EINTR)
                continue;
            qCWarning(lcChannel) << "poll failed on pipe" << pipeName << systemError("poll");
            break;
        }
        if (fds[0].revents != 0)
            break;

        for (size_t i = waiting.size(); i-- > 0;) {
            TWaiting& entry = waiting[i];
            EIntake next = EIntake::Keep;
            if (fds[3 + i].revents != 0)
                next = intake(entry);
            if (next == EIntake::Keep && (entry.connection->hasReceived() ? entry.frame : entry.firstBytes).hasExpired())
                next = EIntake::Drop; // no request in time
            if (next == EIntake::Keep)
                continue;
            if (next == EIntake::Dispatch)
                dispatch(std::move(entry));
            else
                drop(entry);
            waiting[i] = std::move(waiting.back());
            waiting.pop_back();
        }
        if (fds[2].revents != 0) {
            quint64 count = 0;
            (void)!::read(acceptorLeft, &count, sizeof count);
        }
        // Also after the acceptor left: what it could not take waits in the queue.
        if (accepting && ((fds[1].revents & POLLIN) != 0 || fds[2].revents != 0))
            acceptPending();
    }
    for (TWaiting& entry : waiting)
        drop(entry);
    waiting.clear();
}

void TLocalServer::Impl::acceptPending()
{
    for (int round = 0; round < kAcceptsPerRound; ++round) {
        const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd >= 0) {
            admit(fd);
            continue;
        }
        if (errno == EINTR || errno == ECONNABORTED)
            continue;
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
            refuseWithoutDescriptor();
        return; // none left (EAGAIN), or a failure to look at next round
    }
}

// No descriptor left: the spare one makes room to take a connection off the queue and close
// it, so that its peer learns at once instead of waiting on a full queue.
void TLocalServer::Impl::refuseWithoutDescriptor()
{
    if (spareFd >= 0) {
        ::close(spareFd);
        const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
            ++dropped;
        }
        spareFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    }
    if (spareFd < 0)
        acceptPause = QDeadlineTimer(kAcceptPauseMs);
    // Told once descriptors are back: even a log line may need one.
    descriptorShortage = true;
}

void TLocalServer::Impl::warnDropped(const char* why)
{
    std::lock_guard lock(warningMutex);
    if (lastDropWarning.isValid() && lastDropWarning.elapsed() < kWarnEveryMs)
        return;
    lastDropWarning.start();
    qCWarning(lcChannel) << "pipe" << pipeName << "closes connections unserved:" << why << "-" << dropped.load()
                         << "so far";
}

void TLocalServer::Impl::admit(int fd)
{
    if (descriptorShortage && spareFd >= 0) {
        descriptorShortage = false;
        warnDropped("no file descriptor left");
    }
    auto connection = std::make_unique<TLocalConnection>(fd);
    if (!admissible(*connection))
        return;
    TWaiting entry {std::move(connection), QDeadlineTimer(limits.firstBytesMs), QDeadlineTimer(limits.frameMs), 0};
    if (serving == EServing::Sessions) {
        dispatch(std::move(entry));
        return;
    }
    switch (intake(entry)) {
    case EIntake::Dispatch:
        dispatch(std::move(entry));
        break;
    case EIntake::Keep:
        if (!handOverToIdle(entry))
            waiting.push_back(std::move(entry));
        break;
    case EIntake::Drop:
        drop(entry);
        break;
    }
}

// The peer's user and the cap on connections held at once.
bool TLocalServer::Impl::admissible(const TLocalConnection& connection)
{
    const TPeerCredentials peer = connection.peer();
    if (peer.uid != trustedUid.load()) {
        ++refused;
        qCWarning(lcChannel) << "refused a connection of uid" << peer.uid << "pid" << peer.pid << "on pipe" << pipeName;
        return false;
    }
    int count = admitted.load();
    do {
        if (count >= limits.maxConnections) {
            ++dropped;
            warnDropped("too many connections");
            return false;
        }
    } while (!admitted.compare_exchange_weak(count, count + 1));
    return true;
}

// Reads what has arrived; the payload of a frame is read only once the budget holds room
// for all of it.
TLocalServer::Impl::EIntake TLocalServer::Impl::intake(TWaiting& entry)
{
    TLocalConnection& connection = *entry.connection;
    for (;;) {
        const TLocalConnection::EIntake status = connection.takeAvailable(entry.reserved > 0);
        if (status == TLocalConnection::EIntake::Ended)
            return EIntake::Drop;
        const qsizetype announced = connection.announcedBytes();
        if (announced > kMaxFrameBytes) {
            qCWarning(lcChannel) << "refused a frame of" << announced << "bytes on pipe" << pipeName;
            return EIntake::Drop;
        }
        if (entry.reserved == 0 && announced >= 0) {
            if (!reserve(kFrameHeaderBytes + announced))
                return EIntake::Keep;
            entry.reserved = kFrameHeaderBytes + announced;
            connection.reserveFrame();
            if (status == TLocalConnection::EIntake::Waiting)
                continue; // read on now that there is room
        }
        return status == TLocalConnection::EIntake::Frame ? EIntake::Dispatch : EIntake::Keep;
    }
}

bool TLocalServer::Impl::reserve(qsizetype bytes)
{
    // The listener and collecting handlers reserve, handlers release. A frame alone always fits.
    qsizetype used = budgetUsed.load();
    do {
        if (used > 0 && used + bytes > limits.frameBudget)
            return false;
    } while (!budgetUsed.compare_exchange_weak(used, used + bytes));
    return true;
}

void TLocalServer::Impl::registerServed(const TLocalConnection& connection)
{
    std::lock_guard lock(openMutex);
    open.insert(static_cast<int>(connection.handle()));
}

void TLocalServer::Impl::dispatch(TWaiting&& entry)
{
    registerServed(*entry.connection);
    std::shared_ptr<TLocalConnection> connection(std::move(entry.connection));
    pool.start([self = shared_from_this(), connection, reserved = entry.reserved]() mutable {
        self->serve(connection, reserved);
    });
}

// A handler thread that is idle anyway collects the frame itself, which spares the listener's
// wake-up and hand-over. At most as many as the base count of threads wait like this, and only
// threads that were idle: silent peers never take the threads that serve complete frames.
bool TLocalServer::Impl::handOverToIdle(TWaiting& entry)
{
    if (collecting.load() >= workerCount)
        return false;
    auto held = std::make_shared<TWaiting>(std::move(entry));
    registerServed(*held->connection);
    ++collecting;
    std::function<void()> job = [self = shared_from_this(), held] {
        const bool complete = self->collect(*held);
        --self->collecting;
        std::shared_ptr<TLocalConnection> connection(std::move(held->connection));
        self->serve(connection, held->reserved, complete);
    };
    if (pool.startOnIdle(std::move(job)))
        return true;
    --collecting;
    {
        std::lock_guard lock(openMutex);
        open.erase(static_cast<int>(held->connection->handle()));
    }
    entry = std::move(*held);
    return false;
}

// The listener's intake on a handler thread, with the same bounds; false when the connection
// goes unserved (closed, refused, late, or the server stops).
bool TLocalServer::Impl::collect(TWaiting& entry)
{
    TLocalConnection& connection = *entry.connection;
    for (;;) {
        const EIntake next = intake(entry);
        if (next != EIntake::Keep)
            return next == EIntake::Dispatch;
        const QDeadlineTimer& deadline = connection.hasReceived() ? entry.frame : entry.firstBytes;
        if (deadline.hasExpired())
            return false;
        const bool budgetWait = entry.reserved == 0 && connection.announcedBytes() >= 0;
        int timeoutMs = RemainingMs(deadline);
        if (budgetWait)
            timeoutMs = earlier(timeoutMs, kBudgetRetryMs);
        pollfd fds[2] = {{stop[0], POLLIN, 0}, {budgetWait ? -1 : static_cast<int>(connection.handle()), POLLIN, 0}};
        if (::poll(fds, 2, timeoutMs) < 0 && errno != EINTR)
            return false;
        if (fds[0].revents != 0)
            return false;
    }
}

void TLocalServer::Impl::serve(std::shared_ptr<TLocalConnection>& connection, qsizetype reserved, bool complete)
{
    // A job still queued when the server stopped serves nothing.
    if (complete && listening.load()) {
        SetThreadStopHandle(stop[0]);
        try {
            handler(*connection);
        } catch (const std::exception& e) {
            qCWarning(lcChannel) << "handler of pipe" << pipeName << "failed:" << e.what();
        } catch (...) {
            qCWarning(lcChannel) << "handler of pipe" << pipeName << "failed";
        }
        SetThreadStopHandle(-1);
    }
    {
        std::lock_guard lock(openMutex);
        open.erase(static_cast<int>(connection->handle()));
    }
    connection.reset();
    release(reserved);
    --admitted;
}

bool TLocalServer::close()
{
    if (!d->listening.exchange(false))
        return true;
    const char byte = 0;
    while (::write(d->stop[1], &byte, 1) < 0 && errno == EINTR) {
    }
    if (d->listener.joinable())
        d->listener.join();
    // The acceptors see the stop at once, but may be about to take a connection; should one not
    // leave the socket in time, the socket is closed with the server's last job.
    for (QDeadlineTimer until(d->limits.stopMs); d->acceptorsInAccept.load() > 0 && !until.hasExpired();)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (d->acceptorsInAccept.load() == 0) {
        ::close(d->listenFd);
        d->listenFd = -1;
    }
    if (d->spareFd >= 0)
        ::close(d->spareFd);
    d->spareFd = -1;
    ::unlink(QFile::encodeName(d->socketPath).constData());
    d->releaseLock();
    {
        // Handlers waiting on their peer return at once; those at work finish first.
        std::lock_guard lock(d->openMutex);
        for (int fd : d->open)
            ::shutdown(fd, SHUT_RDWR);
    }
    if (d->pool.waitForDone(d->limits.stopMs))
        return true;
    qCWarning(lcChannel) << "pipe" << d->pipeName << "stopped with" << d->pool.running()
                         << "handlers still running; they finish on their own";
    return false;
}

} // namespace qn

#pragma once

#include "platform/channel/framereader.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace qn {

// Who is at the other end of a local connection.
struct TPeerCredentials {
    qint64 pid = 0;
    quint32 uid = 0;
    quint32 gid = 0;
};

quint32 CurrentUserId();

// Why a channel operation failed. Values follow the Windows error numbers that callers
// show as the "last error" of a pipe.
enum class EChannelError {
    None = 0,
    NotFound = 2,         // no server under that name
    BrokenPipe = 109,     // the other end closed the connection
    TimedOut = 121,       // nothing happened within the time-out
    BadFrame = 13,        // a frame over the cap or a malformed one
    AccessDenied = 5,     // the peer belongs to another user
    Failed = 31,          // any other system error
};

// One connected stream socket of a local channel, with blocking frame I/O bounded by
// time-outs. A connection is used by one thread at a time.
class TLocalConnection {
public:
    // Connects to the server of a pipe name (its socket in the runtime folder). A server
    // run by another user is refused.
    static std::unique_ptr<TLocalConnection> connectTo(const QString& pipeName, int timeoutMs,
                                                       EChannelError* error = nullptr,
                                                       QString* errorText = nullptr);
    // The same for a socket path already looked up (SystemFolders::runtimePathIn); an empty
    // path is a pipe that cannot be served.
    static std::unique_ptr<TLocalConnection> connectAt(const QString& socketPath, const QString& pipeName,
                                                       int timeoutMs, EChannelError* error = nullptr,
                                                       QString* errorText = nullptr);

    explicit TLocalConnection(qintptr handle, qsizetype frameCap = kMaxFrameBytes);
    ~TLocalConnection();
    TLocalConnection(const TLocalConnection&) = delete;
    TLocalConnection& operator=(const TLocalConnection&) = delete;

    bool writeFrame(const QByteArray& payload, int timeoutMs);
    // Until the deadline, which may be QDeadlineTimer::Forever: a peer that takes its bytes
    // slowly is waited for as long as the connection stays open (the thread's stop still ends it).
    bool writeFrame(const QByteArray& payload, const QDeadlineTimer& deadline);
    // The next whole frame; nullopt on time-out, closed connection or a refused frame.
    std::optional<QByteArray> readFrame(int timeoutMs);
    // Raw bytes, for tests and benchmarks that speak below the framing.
    bool writeRaw(const QByteArray& bytes, int timeoutMs);
    bool writeRaw(const QByteArray& bytes, const QDeadlineTimer& deadline);
    // Writes of the bytes what the socket takes now, without waiting: how many, or -1 on failure.
    qsizetype writeAvailable(const QByteArray& bytes);

    // For a server that gives a connection work only once its request is there: takes what
    // has arrived without waiting. Frame: a whole frame (or a refused one) is buffered and
    // readFrame() gives it at once; Waiting: more must come; Ended: closed or failed.
    // Without payloadWanted it stops once the frame's header is known (a small frame that
    // came whole with it may still be complete).
    enum class EIntake { Frame, Waiting, Ended };
    EIntake takeAvailable(bool payloadWanted = true);
    // Payload length announced by the frame being received; -1 while its header is incomplete.
    qsizetype announcedBytes() const;
    // Sizes the buffer for the announced frame at once (after the server budgeted it).
    void reserveFrame();
    bool hasReceived() const;

    // A second object on the same socket, so that one thread can write while another reads
    // (each object is still used by one thread at a time). Null when the system refuses.
    std::unique_ptr<TLocalConnection> duplicate() const;
    // Ends the connection in both directions: a read or write blocked in another thread on
    // this socket (or a duplicate) returns at once. The handle stays open until destruction.
    void shutdown();

    TPeerCredentials peer() const;
    EChannelError error() const { return m_error; }
    QString errorText() const { return m_errorText; }
    qintptr handle() const { return m_handle; }

private:
    bool fail(EChannelError error, const QString& text);

    qintptr m_handle;
    TFrameReader m_reader;
    EChannelError m_error = EChannelError::None;
    QString m_errorText;
};

// Serves one pipe name: a listener thread accepts connections and checks the peer's user. Two
// threads of the server's own pool, the acceptors, wait on the listening socket themselves and
// serve what they take, so that a request wakes one thread, also one that comes while the other
// serves; while both are busy, the listener takes the connections. A connection the listener takes goes at once to an idle thread of the
// pool, which collects its first frame and runs the handler; while none is idle (or the base count of threads already waits
// for frames), the listener collects first frames itself and hands over only a connection
// whose frame has arrived. Idle and slow peers therefore hold no thread needed for complete
// frames, only one of a capped number of connections: the first
// bytes must come soon, the whole frame within the frame time-out, and connections beyond
// the cap are closed at once. The frames being received or handled together may hold at
// most the frame budget of memory; a frame that does not fit waits unread.
// While listening the server holds a lock file beside its socket, so a second server of the
// same name is refused and a stale socket left by a crash is replaced safely.
class TLocalServer {
public:
    using Handler = std::function<void(TLocalConnection& connection)>;
    // Requests: as above. Sessions: for peers that keep their connection and may stay silent
    // (the pipe host); each handler gets its connection at once and holds its thread for it.
    enum class EServing { Requests, Sessions };

    struct TLimits {
        int maxConnections = 128;             // held at once, waiting or being served
        int firstBytesMs = 2000;              // from the accept to the first byte
        int frameMs = 5000;                   // from the accept to the whole first frame
        qsizetype frameBudget = 4 * kMaxFrameBytes; // bytes of frames in flight together
        int stopMs = 3000;                    // close() waits this long for running handlers
    };

    TLocalServer(QString pipeName, Handler handler, int workers = 20, EServing serving = EServing::Requests);
    ~TLocalServer();
    TLocalServer(const TLocalServer&) = delete;
    TLocalServer& operator=(const TLocalServer&) = delete;

    // Set before listen().
    void setLimits(const TLimits& limits);
    TLimits limits() const;

    bool listen(QString* errorText = nullptr);
    // Stops accepting, cuts open connections and every channel wait of the running handlers,
    // and waits for them up to the stop time. False when some still run then: they are left
    // to finish on their own (with what the server gave them kept alive).
    bool close();
    bool isListening() const;
    QString pipeName() const;

    // Only processes of this user are served (default: our own). Settable so that a test
    // can show how another user's connection is refused.
    void setTrustedUid(quint32 uid);
    // Connections refused by the peer check since the start.
    int refusedConnections() const;
    // Connections closed unserved since the start: over the cap, or no file descriptor left.
    int droppedConnections() const;

private:
    struct Impl;
    std::shared_ptr<Impl> d;
};

} // namespace qn

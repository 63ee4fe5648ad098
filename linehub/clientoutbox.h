#pragma once

#include "ipc/hubprotocol.h"
#include "platform/channel/fanout.h"
#include "platform/channel/waitbreaker.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QString>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace qn {

// Bounds of a client's outbox; tests shorten them.
struct TOutboxLimits {
    // To connect to the client's pipe. Once connected, the message is handed over whole and its
    // answer awaited for as long as the connection stays open: a message in the client's hands
    // is never overtaken by a newer one, nor cut short.
    int sendTimeoutMs = hub::kSendTimeoutMs;
    // How long the hub's end waits for what is still on its way to the clients.
    int answerWaitMs = 1000;
    // What waits for a client that does not take its messages; past either bound the oldest go.
    int maxMessages = 500;
    qsizetype maxBytes = 16 * 1024 * 1024;
    // The client counts as gone once its pipe was missing (no socket, or refused) at this many
    // sends in a row and for this long: a program that serves its pipe a moment after
    // registering, or only slowly, is not gone.
    int goneAfter = 5;
    int goneAfterMs = 10000;
    // How often the hub tries the pipe of a client gone again, with the message then at hand.
    int retryGoneMs = 5000;
};

// The messages for one registered client: a thread of its own sends them one after the other in
// the order they were added, so a client that does not take its message holds up only itself.
class TClientOutbox {
public:
    // Retrying: the client was gone and its pipe is tried once more; a miss leaves it gone.
    TClientOutbox(qint32 clientId, const TOutboxLimits& limits, bool retrying = false);
    // Cuts the send under way; what still waits is dropped.
    ~TClientOutbox();
    TClientOutbox(const TClientOutbox&) = delete;
    TClientOutbox& operator=(const TClientOutbox&) = delete;

    qint32 ClientId() const { return m_clientId; }
    // Queues the message behind those before it and returns at once.
    void Add(const QByteArray& message);
    // The same, unless nothing waits or is being sent: then nothing is queued, the caller is to
    // hand the message over itself with SendClaimed, and later messages wait behind it. True
    // when claimed so.
    bool AddOrClaim(const QByteArray& message);
    // After AddOrClaim claimed it, on the caller's thread without waiting for the client:
    // connects and writes what the client's pipe takes at once. The rest, the answer, or the
    // whole message when the pipe could not be reached at once are left to the outbox's thread.
    void SendClaimed(const QByteArray& message);
    // Its pipe was missing past the bounds: it takes nothing more.
    bool Gone() const;
    // Waits until nothing is waiting or being sent; false when the deadline came first.
    bool WaitDrained(const QDeadlineTimer& deadline);

private:
    // A message on its way: what of its frame went out already, over which connection.
    struct TSending {
        QByteArray message;
        std::unique_ptr<TLocalConnection> connection; // none: not yet connected
        QByteArray frame;
        qsizetype written = 0;
    };

    void Run();
    // Connects unless connected, hands the message over whole and waits for its answer.
    TExchangeOutcome Deliver(TSending& sending);
    // Waits for the answer as long as the connection stays open and the outbox is not ended.
    TExchangeOutcome AwaitAnswer(TLocalConnection& connection);
    // Without waiting: the answer or the end of the connection, if either came.
    std::optional<TExchangeOutcome> AnswerIfThere(TLocalConnection& connection);
    // Its frame went out whole: only the answer is still due.
    static bool Written(const TSending& sending);
    bool Stopping() const;
    // Called with the lock held.
    void DropOldest();
    void DropAll();
    void Count(const TExchangeOutcome& outcome);

    const qint32 m_clientId;
    const QString m_pipeName;
    const QString m_socketPath; // looked up once
    const TOutboxLimits m_limits;
    TWaitBreaker m_breaker;
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_drained;
    std::deque<QByteArray> m_queue; // shared bytes: one message queued for many clients is one copy
    qsizetype m_bytes = 0;
    bool m_sending = false;
    bool m_claimed = false; // a caller is handing a message over itself
    // What a caller that claimed the outbox left: the rest goes out, or its answer is awaited,
    // before the queue.
    std::optional<TSending> m_handedOver;
    bool m_retrying;
    int m_missingInARow = 0;
    QElapsedTimer m_missingSince;
    bool m_dropping = false; // logged once until the client takes a message again
    bool m_gone = false;
    bool m_stop = false;
    std::thread m_thread; // last: starts once the rest is there
};

} // namespace qn

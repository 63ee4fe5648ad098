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
#include <thread>

namespace qn {

// Bounds of a client's outbox; tests shorten them.
struct TOutboxLimits {
    // To connect and hand a message over. Its answer is awaited for as long as the connection
    // stays open: a message in the client's hands is never overtaken by a newer one.
    int sendTimeoutMs = hub::kSendTimeoutMs;
    // How long a sender waits at most for its message to be taken; well inside its own time-out.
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

// One message on its way to the hub's clients. Whoever sent it may wait until the clients it
// waits for have taken it, or failed to.
class TDelivery {
public:
    explicit TDelivery(QByteArray message) : m_message(std::move(message)) {}
    const QByteArray& Message() const { return m_message; }

    // One more client to wait for.
    void Expect();
    // That client took the message, failed to, or it was dropped for it.
    void Settle();
    // False when some are still owing after the time.
    bool WaitSettled(int timeoutMs);

private:
    const QByteArray m_message;
    std::mutex m_lock;
    std::condition_variable m_settled;
    int m_owing = 0;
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
    // The delivery waits for this client only while it keeps up: its last send went through and
    // the one under way, if any, is not older than the answer wait.
    void Add(const std::shared_ptr<TDelivery>& delivery);
    // For a caller that sends on its own thread: true when the client keeps up and has nothing
    // waiting or under way; the caller then sends the message itself and calls Sent, and what is
    // added meanwhile waits behind it. Otherwise the message is added as by Add.
    bool AddOrTake(const std::shared_ptr<TDelivery>& delivery);
    // A connection still owing its answer is taken over: nothing is sent before that answer.
    void Sent(TExchangeOutcome outcome);
    QString PipeName() const { return m_pipeName; }
    // Its pipe was missing past the bounds: it takes nothing more.
    bool Gone() const;
    // Waits until nothing is waiting or being sent; false when the deadline came first.
    bool WaitDrained(const QDeadlineTimer& deadline);

private:
    struct TQueued {
        std::shared_ptr<TDelivery> delivery;
        bool awaited;
    };

    void Run();
    // Connects, hands the message over and waits for its answer.
    TExchangeOutcome Deliver(const QByteArray& message);
    // Waits for the answer as long as the connection stays open and the outbox is not ended.
    TExchangeOutcome AwaitAnswer(TLocalConnection& connection);
    bool Stopping() const;
    // Called with the lock held.
    bool KeepsUp() const;
    void DropOldest();
    void DropAll();
    void Count(const TExchangeOutcome& outcome);

    const qint32 m_clientId;
    const QString m_pipeName;
    const TOutboxLimits m_limits;
    TWaitBreaker m_breaker;
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_drained;
    std::deque<TQueued> m_queue;
    qsizetype m_bytes = 0;
    bool m_sending = false;       // by the outbox's thread or by a caller that took the message
    QDeadlineTimer m_sendOverdue; // of the send under way
    std::shared_ptr<TLocalConnection> m_unanswered; // handed over by a caller, for the thread
    bool m_lastFailed = false;
    bool m_retrying;
    int m_missingInARow = 0;
    QElapsedTimer m_missingSince;
    bool m_dropping = false; // logged once until the client takes a message again
    bool m_gone = false;
    bool m_stop = false;
    std::thread m_thread; // last: starts once the rest is there
};

} // namespace qn

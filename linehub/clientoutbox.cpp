/*
 * Sends one registered client its messages in order on a thread of its own. Add queues a message
 * under m_lock and trims the oldest past the bounds. Run waits on m_wake, sends a message a caller
 * handed over before anything queued, delivers outside the lock, and passes each outcome to Count,
 * which tracks a streak of missing pipes and may mark the client gone. AddOrClaim and SendClaimed
 * let an idle outbox's caller write a message directly and leave the rest in m_handedOver for the
 * thread. WaitDrained waits on m_drained, and the destructor stops, drops, breaks and joins.
 */
#include "linehub/clientoutbox.h"

#include "platform/system/systemfolders.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcOutbox, "qn.linehub.hub.outbox")

namespace qn {

TClientOutbox::TClientOutbox(qint32 clientId, const TOutboxLimits& limits, bool retrying)
    : m_clientId(clientId)
    , m_pipeName(hub::ClientPipeName(clientId))
    , m_socketPath(SystemFolders::runtimePath(m_pipeName))
    , m_limits(limits)
    , m_retrying(retrying)
    , m_thread([this] { Run(); })
{
}

// m_stop is set and everything dropped under the lock first. Raise then cuts any write or read the
// thread is blocked in, so Run sees m_stop at its next check and join returns.
TClientOutbox::~TClientOutbox()
{
    {
        std::lock_guard lock(m_lock);
        m_stop = true;
        DropAll();
    }
    m_breaker.Raise();
    m_wake.notify_one();
    m_thread.join();
}

void TClientOutbox::Add(const QByteArray& message)
{
    std::lock_guard lock(m_lock);
    // Once gone or stopped, messages are dropped without a word.
    if (m_gone || m_stop)
        return;
    m_queue.push_back(message);
    m_bytes += message.size();
    // The newest always stays, however large.
    while (m_queue.size() > 1
           && (m_queue.size() > size_t(qMax(1, m_limits.maxMessages)) || m_bytes > m_limits.maxBytes))
        DropOldest();
    // This only wakes Run when no caller holds a claim, as Run's predicate requires.
    m_wake.notify_one();
}

bool TClientOutbox::AddOrClaim(const QByteArray& message)
{
    {
        std::lock_guard lock(m_lock);
        // A handed-over message whose frame went out whole may already have its answer. It is read
        // without waiting so the outbox can count as idle again. Without an answer it stays, the
        // claim fails and the message is queued.
        if (m_handedOver && Written(*m_handedOver)) {
            if (std::optional<TExchangeOutcome> answered = AnswerIfThere(*m_handedOver->connection)) {
                m_handedOver.reset();
                Count(*answered);
            }
        }
        // A claim is given only when fully idle, so the direct send cannot overtake anything
        // queued or on its way.
        if (!m_gone && !m_stop && m_queue.empty() && !m_sending && !m_claimed && !m_handedOver) {
            m_claimed = true;
            return true;
        }
    }
    // Add is called after the lock is released because it takes the same non-recursive mutex.
    Add(message);
    return false;
}

void TClientOutbox::SendClaimed(const QByteArray& message)
{
    TSending sending {message, nullptr, {}, 0};
    // A larger message is not tried here. The thread gets it with no connection and sends it
    // through Deliver.
    if (message.size() <= kMaxFrameBytes) {
        // No wait: a pipe whose queue of connections is full is left to this outbox's thread.
        sending.connection = TLocalConnection::connectAt(m_socketPath, m_pipeName, 0);
        if (sending.connection) {
            sending.frame = EncodeFrame(message);
            sending.written = sending.connection->writeAvailable(sending.frame);
            if (sending.written < 0) { // no byte of it in the client's hands: the thread tries anew
                sending.connection.reset();
                sending.frame.clear();
                sending.written = 0;
            }
        }
    }
    bool wake = false;
    {
        std::lock_guard lock(m_lock);
        // Clearing the claim and storing m_handedOver in one locked step keeps Run from ever
        // seeing the outbox idle in between. m_handedOver is stored even when nothing connected,
        // and Run then delivers it from scratch.
        m_claimed = false;
        // Sent whole, its answer is awaited by nobody until the next message is due: a client
        // that answered at once spares this thread its wake-ups.
        wake = !Written(sending) || !m_queue.empty();
        m_handedOver = std::move(sending);
    }
    if (wake)
        m_wake.notify_one();
    else
        m_drained.notify_all();
}

bool TClientOutbox::Written(const TSending& sending)
{
    // An empty frame means nothing was encoded (not connected, or too large). Such a message is
    // not written even though written equals the frame's size of 0.
    return sending.connection && !sending.frame.isEmpty() && sending.written == sending.frame.size();
}

bool TClientOutbox::Gone() const
{
    std::lock_guard lock(m_lock);
    return m_gone;
}

bool TClientOutbox::WaitDrained(const QDeadlineTimer& deadline)
{
    std::unique_lock lock(m_lock);
    // The remaining time is clamped at zero, so an expired deadline tests the predicate once. A
    // gone client counts as drained, and so does a handed-over message written whole whose answer
    // is still due.
    return m_drained.wait_for(lock, std::chrono::milliseconds(qMax<qint64>(0, deadline.remainingTime())),
                              [this] {
                                  return m_gone
                                      || (m_queue.empty() && !m_sending && !m_claimed
                                          && (!m_handedOver || Written(*m_handedOver)));
                              });
}

void TClientOutbox::DropOldest()
{
    // The warning is given on the first drop only. A later delivery clears m_dropping in Count, so
    // a new run of drops warns again.
    if (!m_dropping)
        qCWarning(lcOutbox) << "client" << m_clientId << "takes no messages: its oldest waiting ones are dropped";
    m_dropping = true;
    m_bytes -= m_queue.front().size();
    m_queue.pop_front();
}

void TClientOutbox::DropAll()
{
    m_handedOver.reset();
    m_queue.clear();
    m_bytes = 0;
}

void TClientOutbox::Count(const TExchangeOutcome& outcome)
{
    using EStage = TExchangeOutcome::EStage;
    const bool delivered = outcome.stage == EStage::Done;
    // Only a connect that found no pipe counts as missing. A send or answer error ends the streak
    // like a delivery.
    const bool pipeMissing = outcome.stage == EStage::Connect && outcome.error == EChannelError::NotFound;
    if (!delivered)
        qCDebug(lcOutbox) << "client" << m_clientId << "not reached:" << outcome.errorText;
    if (delivered) {
        if (m_retrying)
            qCInfo(lcOutbox) << "client" << m_clientId << "served again";
        m_dropping = false;
        m_retrying = false;
    }
    m_missingInARow = pipeMissing ? m_missingInARow + 1 : 0;
    if (m_missingInARow == 1)
        m_missingSince.start();
    if (m_retrying && pipeMissing) {
        qCDebug(lcOutbox) << "client" << m_clientId << "tried again, still without its pipe";
    } else if (m_missingInARow >= m_limits.goneAfter && m_missingSince.elapsed() >= m_limits.goneAfterMs) {
        qCWarning(lcOutbox) << "client" << m_clientId << "set aside: its pipe was missing for" << m_missingInARow
                            << "messages in a row over" << m_missingSince.elapsed()
                            << "ms; it is tried again now and then";
    } else {
        return;
    }
    // Add refuses everything from now on, and Run returns after this count.
    m_gone = true;
    DropAll();
}

void TClientOutbox::Run()
{
    // Watching this thread lets the destructor's Raise interrupt the blocking calls in Deliver.
    m_breaker.WatchOnThisThread();
    std::unique_lock lock(m_lock);
    for (;;) {
        m_wake.wait(lock, [this] {
            // Run never works while a caller holds a claim. A handed-over message written whole
            // only wakes it when something is queued.
            return m_stop || (!m_claimed && ((m_handedOver && !Written(*m_handedOver)) || !m_queue.empty()));
        });
        if (m_stop)
            return;
        TSending next;
        // The handed-over message goes first so the order of the messages is kept.
        if (m_handedOver) {
            next = std::move(*m_handedOver);
            m_handedOver.reset();
        } else {
            next.message = std::move(m_queue.front());
            m_queue.pop_front();
            m_bytes -= next.message.size();
        }
        m_sending = true;
        // The lock is released during delivery so Add and the other callers do not wait on a slow
        // client.
        lock.unlock();
        const TExchangeOutcome outcome = Deliver(next);
        next.connection.reset();
        lock.lock();
        m_sending = false;
        Count(outcome);
        if (m_queue.empty() || m_gone)
            m_drained.notify_all();
        if (m_gone)
            return;
    }
}

TExchangeOutcome TClientOutbox::Deliver(TSending& sending)
{
    using EStage = TExchangeOutcome::EStage;
    TExchangeOutcome outcome;
    if (!sending.connection) {
        sending.connection = TLocalConnection::connectAt(m_socketPath, m_pipeName, m_limits.sendTimeoutMs,
                                                         &outcome.error, &outcome.errorText);
        if (!sending.connection)
            return outcome; // failed at Connect
    }
    TLocalConnection& connection = *sending.connection;
    // A client that takes the message slowly (busy, stopped) holds up only this outbox; a frame
    // cut short would be lost to it.
    const QDeadlineTimer forever(QDeadlineTimer::Forever);
    // With a frame already started, only its rest is written, from the offset reached. For
    // example, 40 of 100 bytes written leaves 60. fromRawData avoids copying those bytes.
    const bool written = sending.frame.isEmpty()
        ? connection.writeFrame(sending.message, forever)
        : connection.writeRaw(QByteArray::fromRawData(sending.frame.constData() + sending.written,
                                                      sending.frame.size() - sending.written),
                              forever);
    if (!written) {
        if (connection.error() == EChannelError::BadFrame)
            qCWarning(lcOutbox) << "client" << m_clientId << "cannot take a message of" << sending.message.size()
                                << "bytes: it is dropped";
        // The message is not queued again: whatever the error, it is lost to this client.
        outcome.stage = EStage::Send;
        outcome.error = connection.error();
        outcome.errorText = connection.errorText();
        return outcome;
    }
    return AwaitAnswer(connection);
}

std::optional<TExchangeOutcome> TClientOutbox::AnswerIfThere(TLocalConnection& connection)
{
    // Waiting means the answer is still due. Otherwise a frame is read without waiting, and a
    // failed read records the connection's end at the answer stage.
    if (connection.takeAvailable() == TLocalConnection::EIntake::Waiting)
        return std::nullopt;
    TExchangeOutcome outcome;
    outcome.stage = TExchangeOutcome::EStage::Reply;
    if (std::optional<QByteArray> reply = connection.readFrame(0)) {
        outcome.stage = TExchangeOutcome::EStage::Done;
        outcome.reply = std::move(reply);
    } else {
        outcome.error = connection.error();
        outcome.errorText = connection.errorText();
    }
    return outcome;
}

TExchangeOutcome TClientOutbox::AwaitAnswer(TLocalConnection& connection)
{
    // Long slices: the breaker ends the wait at once when the outbox ends.
    constexpr int kSliceMs = 60 * 1000;
    TExchangeOutcome outcome;
    outcome.stage = TExchangeOutcome::EStage::Reply;
    for (;;) {
        if (std::optional<QByteArray> reply = connection.readFrame(kSliceMs)) {
            outcome.stage = TExchangeOutcome::EStage::Done;
            outcome.reply = std::move(reply);
            return outcome;
        }
        // Only a timed-out slice while the outbox is not stopping starts another wait.
        if (connection.error() != EChannelError::TimedOut || Stopping()) {
            outcome.error = connection.error();
            outcome.errorText = connection.errorText();
            return outcome;
        }
    }
}

bool TClientOutbox::Stopping() const
{
    // The lock is needed because AwaitAnswer calls this while Run holds no lock.
    std::lock_guard lock(m_lock);
    return m_stop;
}

} // namespace qn

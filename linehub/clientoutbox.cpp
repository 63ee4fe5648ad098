#include "linehub/clientoutbox.h"

#include <QLoggingCategory>

#include <optional>

Q_LOGGING_CATEGORY(lcOutbox, "qn.linehub.hub.outbox")

namespace qn {

void TDelivery::Expect()
{
    std::lock_guard lock(m_lock);
    ++m_owing;
}

void TDelivery::Settle()
{
    std::lock_guard lock(m_lock);
    if (--m_owing == 0)
        m_settled.notify_all();
}

bool TDelivery::WaitSettled(int timeoutMs)
{
    std::unique_lock lock(m_lock);
    return m_settled.wait_for(lock, std::chrono::milliseconds(qMax(0, timeoutMs)), [this] { return m_owing <= 0; });
}

TClientOutbox::TClientOutbox(qint32 clientId, const TOutboxLimits& limits, bool retrying)
    : m_clientId(clientId)
    , m_pipeName(hub::ClientPipeName(clientId))
    , m_limits(limits)
    , m_retrying(retrying)
    , m_thread([this] { Run(); })
{
}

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

bool TClientOutbox::KeepsUp() const
{
    return !m_lastFailed && !(m_sending && m_sendOverdue.hasExpired());
}

bool TClientOutbox::AddOrTake(const std::shared_ptr<TDelivery>& delivery)
{
    {
        std::lock_guard lock(m_lock);
        if (m_gone || m_stop)
            return false;
        if (m_queue.empty() && !m_sending && !m_lastFailed) {
            m_sending = true;
            m_sendOverdue = QDeadlineTimer(m_limits.answerWaitMs);
            return true;
        }
    }
    Add(delivery);
    return false;
}

void TClientOutbox::Sent(TExchangeOutcome outcome)
{
    std::lock_guard lock(m_lock);
    if (outcome.unanswered && !m_stop) {
        m_unanswered = std::move(outcome.unanswered);
        m_wake.notify_one();
        return;
    }
    m_sending = false;
    Count(outcome);
    if (m_queue.empty() || m_gone)
        m_drained.notify_all();
    else
        m_wake.notify_one();
}

void TClientOutbox::Add(const std::shared_ptr<TDelivery>& delivery)
{
    std::lock_guard lock(m_lock);
    if (m_gone || m_stop)
        return;
    const bool keepsUp = KeepsUp();
    if (keepsUp)
        delivery->Expect();
    m_queue.push_back({delivery, keepsUp});
    m_bytes += delivery->Message().size();
    // The newest always stays, however large.
    while (m_queue.size() > 1
           && (m_queue.size() > size_t(qMax(1, m_limits.maxMessages)) || m_bytes > m_limits.maxBytes))
        DropOldest();
    m_wake.notify_one();
}

bool TClientOutbox::Gone() const
{
    std::lock_guard lock(m_lock);
    return m_gone;
}

bool TClientOutbox::WaitDrained(const QDeadlineTimer& deadline)
{
    std::unique_lock lock(m_lock);
    return m_drained.wait_for(lock, std::chrono::milliseconds(qMax<qint64>(0, deadline.remainingTime())),
                              [this] { return m_gone || (m_queue.empty() && !m_sending); });
}

void TClientOutbox::DropOldest()
{
    if (!m_dropping)
        qCWarning(lcOutbox) << "client" << m_clientId << "takes no messages: its oldest waiting ones are dropped";
    m_dropping = true;
    const TQueued oldest = std::move(m_queue.front());
    m_queue.pop_front();
    m_bytes -= oldest.delivery->Message().size();
    if (oldest.awaited)
        oldest.delivery->Settle();
}

void TClientOutbox::DropAll()
{
    for (const TQueued& queued : m_queue) {
        if (queued.awaited)
            queued.delivery->Settle();
    }
    m_queue.clear();
    m_bytes = 0;
}

void TClientOutbox::Count(const TExchangeOutcome& outcome)
{
    using EStage = TExchangeOutcome::EStage;
    const bool delivered = outcome.stage == EStage::Done;
    const bool pipeMissing = outcome.stage == EStage::Connect && outcome.error == EChannelError::NotFound;
    if (!delivered)
        qCDebug(lcOutbox) << "client" << m_clientId << "not reached:" << outcome.errorText;
    m_lastFailed = !delivered;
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
    m_gone = true;
    DropAll();
}

void TClientOutbox::Run()
{
    m_breaker.WatchOnThisThread();
    std::unique_lock lock(m_lock);
    for (;;) {
        // A caller that took a message sends it before anything queued behind it, and an answer
        // it left owing is awaited before anything else goes.
        m_wake.wait(lock, [this] { return m_stop || m_unanswered || (!m_queue.empty() && !m_sending); });
        if (m_stop)
            return;
        std::shared_ptr<TLocalConnection> unanswered = std::move(m_unanswered);
        std::optional<TQueued> next;
        if (!unanswered) {
            next = std::move(m_queue.front());
            m_queue.pop_front();
            m_bytes -= next->delivery->Message().size();
            m_sending = true;
            m_sendOverdue = QDeadlineTimer(m_limits.answerWaitMs);
        }
        lock.unlock();
        const TExchangeOutcome outcome = next ? Deliver(next->delivery->Message()) : AwaitAnswer(*unanswered);
        lock.lock();
        m_sending = false;
        // Counted before the sender hears of it, so that its next message finds the client as
        // this send left it.
        Count(outcome);
        if (next && next->awaited)
            next->delivery->Settle();
        if (m_queue.empty() || m_gone)
            m_drained.notify_all();
        if (m_gone)
            return;
    }
}

TExchangeOutcome TClientOutbox::Deliver(const QByteArray& message)
{
    TExchangeOutcome outcome =
        std::move(ExchangeWithEach({m_pipeName}, message, m_limits.sendTimeoutMs, EUnanswered::Keep).front());
    if (!outcome.unanswered)
        return outcome;
    const std::shared_ptr<TLocalConnection> connection = std::move(outcome.unanswered);
    return AwaitAnswer(*connection);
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
        if (connection.error() != EChannelError::TimedOut || Stopping()) {
            outcome.error = connection.error();
            outcome.errorText = connection.errorText();
            return outcome;
        }
    }
}

bool TClientOutbox::Stopping() const
{
    std::lock_guard lock(m_lock);
    return m_stop;
}

} // namespace qn

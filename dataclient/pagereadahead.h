#pragma once

#include "ipc/messagedata.h"

#include <memory>
#include <optional>

namespace qn {

class TIO;

// One page request sent before its page is needed: it goes out on a worker of the
// connection's pool while the rows of the page before are read, and its answer waits
// there. Take hands the answer over only for the very request it was sent for; anything
// else drops it unseen.
class TPageReadAhead {
public:
    TPageReadAhead() = default;
    ~TPageReadAhead() { Drop(); }
    TPageReadAhead(const TPageReadAhead&) = delete;
    TPageReadAhead& operator=(const TPageReadAhead&) = delete;

    // Sends request (page number page) through io's pool; one sent before is dropped.
    // sentTick: the caller's clock when sent.
    void Post(TIO& io, IMessageData request, int page, qint64 sentTick, int timeoutMs);
    bool Pending() const { return m_state != nullptr; }
    int Page() const { return m_page; }
    qint64 SentTick() const { return m_sentTick; }
    qint64 DatagatePid() const { return m_datagatePid; }
    // True when request asks for what the one sent ahead asked for (its id aside).
    bool Matches(const IMessageData& request) const;

    enum class EOutcome { Answered, Failed, NoAnswerInTime };
    // Waits up to waitMs for the request sent ahead and forgets it. Answered puts its answer
    // into reply; Failed: it got no answer (no datagate, a broken connection).
    EOutcome Take(int waitMs, IMessageData& reply);
    // Forgets the request sent ahead; its answer is dropped when it comes. then: a message
    // to send once that request is through, so that it reaches datagate after it. False when
    // no request was on its way (then is not sent).
    bool Drop(std::optional<IMessageData> then = std::nullopt);

private:
    struct TState;
    std::shared_ptr<TState> m_state;
    IMessageData m_request;
    int m_page = 0;
    qint64 m_sentTick = 0;
    qint64 m_datagatePid = 0;
};

} // namespace qn

#pragma once

#include "ipc/messagedata.h"

#include <deque>
#include <memory>
#include <optional>

namespace qn {

class TIO;

// Page requests sent before their pages are needed: each goes out on a worker of the
// connection's pool while the rows of the pages before are read, and its answer waits
// there. Take hands the oldest answer over only for the very request it was sent for;
// anything else drops them all unseen.
class TPageReadAhead {
public:
    // Pages asked for ahead of the cursor at most.
    static constexpr int kDepth = 2;

    TPageReadAhead();
    ~TPageReadAhead() { Drop(); }
    TPageReadAhead(const TPageReadAhead&) = delete;
    TPageReadAhead& operator=(const TPageReadAhead&) = delete;

    // Sends request (page number page) through io's pool, after the ones on their way.
    // sentTick: the caller's clock when sent.
    void Post(TIO& io, IMessageData request, int page, qint64 sentTick, int timeoutMs);
    // True while a request sent ahead has not been taken.
    bool Pending() const { return !m_sent.empty(); }
    // True when one of the requests not taken asks for page.
    bool Asks(int page) const;
    // Of the oldest request not taken:
    int Page() const { return m_sent.front().page; }
    qint64 SentTick() const { return m_sent.front().sentTick; }
    qint64 DatagatePid() const { return m_sent.front().datagatePid; }
    // True when request asks for what the oldest one sent ahead asked for (its id aside).
    bool Matches(const IMessageData& request) const;

    enum class EOutcome { Answered, Failed, NoAnswerInTime };
    // Waits up to waitMs for the oldest request sent ahead and forgets it; the later ones
    // stay. Answered puts its answer into reply; Failed: it got no answer (no datagate, a
    // broken connection).
    EOutcome Take(int waitMs, IMessageData& reply);
    // Waits up to waitMs until every request not taken has its answer (or failed); false when
    // one is still on its way.
    bool WaitForAnswers(int waitMs) const;
    // Forgets every request sent ahead; their answers are dropped when they come. then: a
    // message to send once all requests sent ahead are through (also those taken without
    // an answer in time), so that it reaches datagate after them. False when none was on
    // its way (then is not sent).
    bool Drop(std::optional<IMessageData> then = std::nullopt);

private:
    struct TState;
    struct TGroup;
    struct TSent {
        std::shared_ptr<TState> state;
        IMessageData request;
        int page = 0;
        qint64 sentTick = 0;
        qint64 datagatePid = 0;
    };
    std::deque<TSent> m_sent;
    // Shared with the workers of the requests sent since the last Drop.
    std::shared_ptr<TGroup> m_group;
};

} // namespace qn

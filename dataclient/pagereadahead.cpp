/*
 * Sends page requests ahead on pool workers and hands their answers back in the order they were
 * sent. Post records each request in m_sent with a TState that its worker fills and signals, and
 * counts it in the current TGroup. Take and WaitForAnswers block on that state's condition
 * variable. Drop forgets the list and swaps in a fresh group; the worker that brings the old
 * group's count to zero sends the stored follow-up after its own exchange has ended.
 */
#include "dataclient/pagereadahead.h"

#include "dataclient/io.h"
#include "ipc/ipcclient.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace qn {

namespace {
// Timeout for the follow-up message stored by Drop; a worker thread sends it after the group's
// last exchange.
constexpr int kFollowUpTimeoutMs = 5000;
} // namespace

// One request's answer, shared with its worker, which outlives a dropped read-ahead until
// its exchange ends.
struct TPageReadAhead::TState {
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    bool answered = false;
    IMessageData reply;
};

// The requests sent between two drops: the message to send once the last of them is through.
struct TPageReadAhead::TGroup {
    std::mutex lock;
    int running = 0;
    std::optional<IMessageData> then;
};

TPageReadAhead::TPageReadAhead() : m_group(std::make_shared<TGroup>())
{
}

void TPageReadAhead::Post(TIO& io, IMessageData request, int page, qint64 sentTick, int timeoutMs)
{
    auto state = std::make_shared<TState>();
    {
        const std::lock_guard guard(m_group->lock);
        // The count is raised before the task runs, so a later Drop cannot find zero while this
        // request is still to be sent.
        ++m_group->running;
    }
    auto task = io.Pool().AcquireTask(
        [state, group = m_group, request, pipe = io.DataPipe(), timeoutMs](ITask&) {
            TIPCClient client(pipe);
            IMessageData reply = client.ExecuteRequest(request, timeoutMs);
            {
                const std::lock_guard guard(state->lock);
                // done is set even when the exchange failed, so waiters wake and then read
                // answered to tell Answered from Failed.
                state->done = true;
                state->answered = client.AnswerValid();
                state->reply = std::move(reply);
            }
            state->finished.notify_all();
            std::optional<IMessageData> then;
            {
                const std::lock_guard guard(group->lock);
                if (--group->running == 0)
                    then = std::move(group->then);
            }
            if (then)
                TIPCClient(pipe).ExecuteRequest(*then, kFollowUpTimeoutMs);
        },
        QStringLiteral("PageReadAhead"));
    m_sent.push_back(TSent {std::move(state), std::move(request), page, sentTick, io.DatagatePid()});
    task->Run();
}

bool TPageReadAhead::Asks(int page) const
{
    return std::any_of(m_sent.begin(), m_sent.end(), [page](const TSent& sent) { return sent.page == page; });
}

bool TPageReadAhead::Matches(const IMessageData& request) const
{
    return !m_sent.empty() && request.Data() == m_sent.front().request.Data();
}

TPageReadAhead::EOutcome TPageReadAhead::Take(int waitMs, IMessageData& reply)
{
    if (m_sent.empty())
        return EOutcome::Failed;
    const std::shared_ptr<TState> state = std::move(m_sent.front().state);
    m_sent.pop_front();
    std::unique_lock guard(state->lock);
    // A negative waitMs counts as 0. On a timeout the state has already left m_sent, and the
    // worker alone keeps it alive, so its late answer is discarded.
    if (!state->finished.wait_for(guard, std::chrono::milliseconds(std::max(waitMs, 0)), [&] { return state->done; }))
        return EOutcome::NoAnswerInTime;
    if (!state->answered)
        return EOutcome::Failed;
    reply = std::move(state->reply);
    return EOutcome::Answered;
}

bool TPageReadAhead::WaitForAnswers(int waitMs) const
{
    // The whole list shares one deadline, so waiting on several requests takes at most waitMs in
    // total rather than waitMs for each.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(waitMs, 0));
    for (const TSent& sent : m_sent) {
        std::unique_lock guard(sent.state->lock);
        if (!sent.state->finished.wait_until(guard, deadline, [&] { return sent.state->done; }))
            return false;
    }
    return true;
}

bool TPageReadAhead::Drop(std::optional<IMessageData> then)
{
    m_sent.clear();
    const std::shared_ptr<TGroup> group = std::exchange(m_group, std::make_shared<TGroup>());
    const std::lock_guard guard(group->lock);
    // Workers decrement under this same lock. Either the last one has already finished, so then is
    // discarded and false is returned, or that worker will find then stored here.
    if (group->running == 0)
        return false;
    group->then = std::move(then);
    return true;
}

} // namespace qn

#include "dataclient/pagereadahead.h"

#include "dataclient/io.h"
#include "ipc/ipcclient.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace qn {

namespace {
constexpr int kFollowUpTimeoutMs = 5000;
} // namespace

// Shared with the worker, which outlives a dropped read-ahead until its exchange ends.
struct TPageReadAhead::TState {
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    bool answered = false;
    IMessageData reply;
    std::optional<IMessageData> then;
};

void TPageReadAhead::Post(TIO& io, IMessageData request, int page, qint64 sentTick, int timeoutMs)
{
    Drop();
    auto state = std::make_shared<TState>();
    auto task = io.Pool().AcquireTask(
        [state, request, pipe = io.DataPipe(), timeoutMs](ITask&) {
            TIPCClient client(pipe);
            IMessageData reply = client.ExecuteRequest(request, timeoutMs);
            std::optional<IMessageData> then;
            {
                const std::lock_guard guard(state->lock);
                state->done = true;
                state->answered = client.AnswerValid();
                state->reply = std::move(reply);
                then = std::move(state->then);
            }
            state->finished.notify_all();
            if (then)
                TIPCClient(pipe).ExecuteRequest(*then, kFollowUpTimeoutMs);
        },
        QStringLiteral("PageReadAhead"));
    m_state = std::move(state);
    m_request = std::move(request);
    m_page = page;
    m_sentTick = sentTick;
    m_datagatePid = io.DatagatePid();
    task->Run();
}

bool TPageReadAhead::Matches(const IMessageData& request) const
{
    return m_state != nullptr && request.Data() == m_request.Data();
}

TPageReadAhead::EOutcome TPageReadAhead::Take(int waitMs, IMessageData& reply)
{
    const std::shared_ptr<TState> state = std::move(m_state);
    m_state.reset();
    m_request = {};
    if (state == nullptr)
        return EOutcome::Failed;
    std::unique_lock guard(state->lock);
    if (!state->finished.wait_for(guard, std::chrono::milliseconds(std::max(waitMs, 0)), [&] { return state->done; }))
        return EOutcome::NoAnswerInTime;
    if (!state->answered)
        return EOutcome::Failed;
    reply = std::move(state->reply);
    return EOutcome::Answered;
}

bool TPageReadAhead::Drop(std::optional<IMessageData> then)
{
    const std::shared_ptr<TState> state = std::move(m_state);
    m_state.reset();
    m_request = {};
    if (state == nullptr)
        return false;
    const std::lock_guard guard(state->lock);
    if (state->done)
        return false;
    state->then = std::move(then);
    return true;
}

} // namespace qn

#pragma once

#include <functional>
#include <memory>

namespace qn {

// The threads that run a server's handlers: up to `threads` at once, started while every one
// is busy, ended after a while without work. They are plain threads without an event loop of
// their own, so starting one needs no file descriptor: a process that has none left still
// serves. A job runs to its end even when the pool goes first.
class THandlerPool {
public:
    explicit THandlerPool(int threads);
    ~THandlerPool();
    THandlerPool(const THandlerPool&) = delete;
    THandlerPool& operator=(const THandlerPool&) = delete;

    void start(std::function<void()> job);
    // Runs the job only on a thread that is idle now; false (the job left untouched) when
    // none is.
    bool startOnIdle(std::function<void()>&& job);
    // Waits until no job is queued or running; false when the time ran out first.
    bool waitForDone(int timeoutMs);
    int running() const;

private:
    struct State;
    std::shared_ptr<State> d;
};

} // namespace qn

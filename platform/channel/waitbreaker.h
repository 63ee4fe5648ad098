#pragma once

namespace qn {

// Ends the channel waits (connect, send, reply) of the threads that watch it, for a thread of
// our own that a channel server does not stop: once raised it stays raised.
class TWaitBreaker {
public:
    TWaitBreaker();
    ~TWaitBreaker();
    TWaitBreaker(const TWaitBreaker&) = delete;
    TWaitBreaker& operator=(const TWaitBreaker&) = delete;

    // From now on every channel wait of the calling thread ends once Raise() was called. The
    // breaker must outlive the thread's channel waits.
    void WatchOnThisThread() const;
    void Raise();

private:
    int m_handle = -1; // readable once raised
};

} // namespace qn

#pragma once

#include <QList>
#include <QtGlobal>

#include <atomic>
#include <thread>

namespace qn {

struct TSuiteCloserOptions {
    int intervalMs = 100;         // pause after each close request
    int limitMs = 20000;          // then this program is closed whatever is left
    int requestTimeoutMs = 5000;  // for one close request
    // A program that does not take its close request (stopped, hung) is asked by signal to
    // end and killed when it is still there this long after.
    int killAfterMs = 2000;
    qint64 ownPid = 0;            // 0: the running program
};

// Closes every program of the suite that carries the suite marker, one at a time on a
// thread of its own, this program last so that none is left open when it ends. A program
// that does not answer is ended by its registered pid and not asked again, so it holds up
// none of the others.
class TSuiteCloser {
public:
    explicit TSuiteCloser(TSuiteCloserOptions options = {});
    ~TSuiteCloser();
    TSuiteCloser(const TSuiteCloser&) = delete;
    TSuiteCloser& operator=(const TSuiteCloser&) = delete;

    // Starts closing; nothing while a run is still going. Programs known not to answer (a hub
    // that took no registration) are ended by signal at once, without a close request.
    void Start(QList<qint64> notAnswering = {});
    // Ends a run early and waits for its thread.
    void Stop();
    bool Running() const { return m_thread.joinable() && !m_done; }

private:
    void Run();

    TSuiteCloserOptions m_options;
    QList<qint64> m_notAnswering; // of the run under way
    std::thread m_thread;
    std::atomic<bool> m_stop {false};
    std::atomic<bool> m_done {false};
};

} // namespace qn

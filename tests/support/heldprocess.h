#pragma once

#include <QtGlobal>

#include <sys/types.h>

namespace qn::test {

// Sends the signal to that one process. False without a process: kill() with a pid of 0
// would reach the whole process group, the test runner included.
bool SignalProcess(qint64 pid, int signal);

// Holds another process with SIGSTOP for the lifetime of the object and lets it go on with
// SIGCONT. kill() only queues the stop: one thread takes the signal and stops the others, and
// until it has run they go on and may still answer a request sent meanwhile. The hold counts
// once every thread of the process is seen stopped.
class THeldProcess {
public:
    THeldProcess(pid_t pid, int timeoutMs);
    ~THeldProcess();
    THeldProcess(const THeldProcess&) = delete;
    THeldProcess& operator=(const THeldProcess&) = delete;

    // Every thread stopped within the time-out.
    bool Held() const { return m_held; }

private:
    pid_t m_pid;
    bool m_held = false;
};

} // namespace qn::test

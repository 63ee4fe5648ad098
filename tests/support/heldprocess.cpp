/*
 * Stops another process with SIGSTOP and polls /proc until every one of its threads shows state T,
 * so the test knows the process can no longer answer; the destructor resumes it with SIGCONT.
 */
#include "tests/support/heldprocess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <csignal>

namespace qn::test {

namespace {

// The state letter of /proc/<pid>/task/<tid>/stat: it follows the name in parentheses,
// which may hold blanks and parentheses itself.
char ThreadState(const QString& statPath)
{
    QFile file(statPath);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = file.readAll();
    // The last ')' ends the name, so "7 (x) y) T ..." gives close 7 and the letter at 9, 'T'; an
    // unreadable or too short file gives 0.
    const qsizetype close = stat.lastIndexOf(')');
    return close >= 0 && close + 2 < stat.size() ? stat.at(close + 2) : 0;
}

bool EveryThreadStopped(pid_t pid)
{
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    const QStringList threads = QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (threads.isEmpty())
        return false;
    for (const QString& thread : threads) {
        if (ThreadState(tasks + u'/' + thread + QStringLiteral("/stat")) != 'T')
            return false;
    }
    return true;
}

} // namespace

bool SignalProcess(qint64 pid, int signal)
{
    return pid > 0 && ::kill(static_cast<pid_t>(pid), signal) == 0;
}

THeldProcess::THeldProcess(pid_t pid, int timeoutMs)
    : m_pid(pid)
{
    if (!SignalProcess(pid, SIGSTOP))
        return;
    const QDeadlineTimer deadline(timeoutMs);
    // m_held keeps the result of the last poll, so a time-out leaves it false.
    while (!(m_held = EveryThreadStopped(pid)) && !deadline.hasExpired())
        QThread::msleep(1);
}

THeldProcess::~THeldProcess()
{
    SignalProcess(m_pid, SIGCONT);
}

} // namespace qn::test

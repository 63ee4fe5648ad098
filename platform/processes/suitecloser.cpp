/*
 * Closes the other running instances of the suite on a worker thread, one close request at a time,
 * and finally asks its own instance to close. Run first ends by SIGTERM the pids the caller named
 * as not answering. On every interval it then rereads the registry: it asks the oldest unasked
 * instance to close, ends by signal any that refuse, and kills those still listed killAfterMs
 * after their signal. It stops when no other instance is listed, after limitMs, or once Stop sets
 * m_stop.
 */
#include "platform/processes/suitecloser.h"

#include "platform/processes/processlauncher.h"
#include "platform/processes/programregistry.h"
#include "platform/processes/suitemarker.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>

#include <chrono>
#include <map>
#include <optional>

namespace qn {

Q_LOGGING_CATEGORY(lcSuiteCloser, "qn.platform.suitecloser")

TSuiteCloser::TSuiteCloser(TSuiteCloserOptions options)
    : m_options(options)
{
    // An ownPid of 0 means this process.
    if (m_options.ownPid == 0)
        m_options.ownPid = QCoreApplication::applicationPid();
}

TSuiteCloser::~TSuiteCloser()
{
    Stop();
}

void TSuiteCloser::Start(QList<qint64> notAnswering)
{
    if (Running())
        return;
    // A finished earlier run leaves a joinable thread, which must be joined before the std::thread
    // is reassigned, or the assignment would terminate the program.
    if (m_thread.joinable())
        m_thread.join();
    m_notAnswering = std::move(notAnswering);
    m_stop = false;
    m_done = false;
    m_thread = std::thread([this] {
        Run();
        m_done = true;
    });
}

void TSuiteCloser::Stop()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

void TSuiteCloser::Run()
{
    const QString markerClass = SuiteMarkerWindowClass();
    QElapsedTimer elapsed;
    elapsed.start();
    // Programs that did not take their request: when they were asked by signal to end, and
    // whether they were killed since.
    struct TUnanswered {
        qint64 endedAtMs = 0;
        bool killed = false;
    };
    std::map<qint64, TUnanswered> unanswered;
    const auto endBySignal = [&](const TProgramEntry& entry) {
        // The result of end is ignored; the pid is tracked either way, so it gets no close request
        // later.
        ProcessLauncher::end(entry.pid);
        unanswered.emplace(entry.pid, TUnanswered {elapsed.elapsed(), false});
    };
    for (const TProgramEntry& entry : ProgramRegistry::entries()) {
        if (entry.windowClass == markerClass && entry.pid != m_options.ownPid && m_notAnswering.contains(entry.pid)) {
            qCWarning(lcSuiteCloser) << entry.exePath << entry.pid << "does not answer; ending it";
            endBySignal(entry);
        }
    }
    while (!m_stop) {
        std::optional<TProgramEntry> own;
        std::optional<TProgramEntry> next;
        bool othersLeft = false;
        for (const TProgramEntry& entry : ProgramRegistry::entries()) {
            if (entry.windowClass != markerClass)
                continue;
            if (entry.pid == m_options.ownPid) {
                // Keeps only the oldest entry of this process.
                own = own ? own : entry;
                continue;
            }
            othersLeft = true;
            const auto found = unanswered.find(entry.pid);
            if (found == unanswered.end()) {
                next = next ? next : entry;
            } else if (!found->second.killed && elapsed.elapsed() - found->second.endedAtMs > m_options.killAfterMs) {
                qCWarning(lcSuiteCloser) << "killing" << entry.exePath << entry.pid << "which did not end";
                found->second.killed = true;
                ProcessLauncher::terminate({entry.pid, entry.startTime});
            }
        }
        // The own instance is asked last, so it closes only after the others are gone or time runs
        // out.
        if (!othersLeft || elapsed.elapsed() > m_options.limitMs) {
            if (own)
                ProgramRegistry::requestClose(*own, m_options.requestTimeoutMs);
            return;
        }
        if (next && !ProgramRegistry::requestClose(*next, m_options.requestTimeoutMs)) {
            qCWarning(lcSuiteCloser) << next->exePath << next->pid << "did not take the close; ending it";
            endBySignal(*next);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(m_options.intervalMs));
    }
}

} // namespace qn

#include "platform/processes/suitecloser.h"

#include "platform/processes/programregistry.h"
#include "platform/processes/suitemarker.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <chrono>
#include <optional>

namespace qn {

TSuiteCloser::TSuiteCloser(TSuiteCloserOptions options)
    : m_options(options)
{
    if (m_options.ownPid == 0)
        m_options.ownPid = QCoreApplication::applicationPid();
}

TSuiteCloser::~TSuiteCloser()
{
    Stop();
}

void TSuiteCloser::Start()
{
    if (Running())
        return;
    if (m_thread.joinable())
        m_thread.join();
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
    while (!m_stop) {
        std::optional<TProgramEntry> own;
        std::optional<TProgramEntry> other;
        for (const TProgramEntry& entry : ProgramRegistry::entries()) {
            if (entry.windowClass != markerClass)
                continue;
            if (entry.pid == m_options.ownPid)
                own = own ? own : entry;
            else if (!other)
                other = entry;
        }
        if (!other || elapsed.elapsed() > m_options.limitMs) {
            if (own)
                ProgramRegistry::requestClose(*own, m_options.requestTimeoutMs);
            return;
        }
        ProgramRegistry::requestClose(*other, m_options.requestTimeoutMs);
        std::this_thread::sleep_for(std::chrono::milliseconds(m_options.intervalMs));
    }
}

} // namespace qn

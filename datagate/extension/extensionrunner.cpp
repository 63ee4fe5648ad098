/*
 * Ties a TExtensionPool, a TRunStop and a TExtensionOutQueue together. Start queues RunExtension
 * jobs that share one context whose post callback fills the out-queue, and Fetch drains that queue
 * by key. Stop signals the run stop before stopping the pool, because the pool waits for running
 * jobs, and those end only once the stop wakes them.
 */
#include "datagate/extension/extensionrunner.h"

#include "foundation/timers/clock.h"

namespace qn {

TExtensionRunner::TExtensionRunner(TOptions options)
    : m_options(std::move(options))
    , m_outQueue(m_options.clock ? *m_options.clock : SystemClock())
    , m_pool(m_options.maxRuns, [this](const QString& error) {
        if (m_options.log)
            m_options.log(QStringLiteral("Fehler in einer Erweiterung: ") + error);
    })
{
    m_context.programFolder = m_options.programFolder;
    m_context.timings = m_options.timings;
    m_context.clock = m_options.clock;
    m_context.stop = &m_stop;
    m_context.post = [this](const QString& uid, const QString& line) { m_outQueue.Post(uid, line); };
    m_context.log = m_options.log;
}

TExtensionRunner::~TExtensionRunner()
{
    Stop();
}

void TExtensionRunner::Start(const TExtensionStart& request)
{
    // The request is captured by value, since the run may start after the caller's request is
    // gone.
    m_pool.Add([this, request] { RunExtension(request, m_context); });
}

QStringList TExtensionRunner::Fetch(const QString& uid)
{
    return m_outQueue.Fetch(uid);
}

void TExtensionRunner::Stop()
{
    m_stop.Stop();
    m_pool.Stop();
}

} // namespace qn

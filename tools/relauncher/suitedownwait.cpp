#include "tools/relauncher/suitedownwait.h"

#include "ipc/hubprotocol.h"
#include "platform/processes/instancelock.h"
#include "platform/processes/programregistry.h"
#include "platform/processes/suitemarker.h"

namespace qn {

TSuiteProbes SystemSuiteProbes()
{
    return {
        [] { return ProgramRegistry::findFirst(SuiteMarkerWindowClass()).has_value(); },
        // Held for an instant only: a linehub starting in just that instant would end, but
        // nothing starts one while the suite is being closed.
        [] { return NamedMutexHeld(hub::kServerMutex); },
    };
}

TSuiteDownWait::TSuiteDownWait(TSuiteProbes probes, TSuiteDownWaitOptions options, QObject* parent)
    : QObject(parent)
    , m_probes(std::move(probes))
    , m_options(options)
{
    m_timer.setInterval(m_options.pollMs);
    connect(&m_timer, &QTimer::timeout, this, &TSuiteDownWait::Poll);
}

void TSuiteDownWait::Start()
{
    m_elapsed.start();
    m_timer.start();
    Poll();
}

bool TSuiteDownWait::SuiteDown() const
{
    return !m_probes.markerRemains() && !m_probes.linehubRuns();
}

void TSuiteDownWait::Poll()
{
    if (!m_timer.isActive())
        return;
    const bool down = SuiteDown();
    if (!down && m_elapsed.elapsed() < m_options.limitMs)
        return;
    m_timer.stop();
    Q_EMIT Finished(down);
}

} // namespace qn

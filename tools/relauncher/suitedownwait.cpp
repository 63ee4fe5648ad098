#include "tools/relauncher/suitedownwait.h"

#include "ipc/hubprotocol.h"
#include "platform/processes/helpermarker.h"
#include "platform/processes/instancelock.h"
#include "platform/processes/processlauncher.h"
#include "platform/processes/programregistry.h"
#include "platform/processes/suitemarker.h"

#include <algorithm>

namespace qn {

TSuiteProbes SystemSuiteProbes()
{
    return {
        [] { return ProgramRegistry::findFirst(SuiteMarkerWindowClass()).has_value(); },
        // Held for an instant only: a linehub starting in just that instant would end, but
        // nothing starts one while the suite is being closed.
        [] { return NamedMutexHeld(hub::kServerMutex); },
        [] {
            const QList<TProgramEntry> all = ProgramRegistry::entries();
            return std::any_of(all.begin(), all.end(),
                               [](const TProgramEntry& e) { return HelperWindowClasses().contains(e.windowClass); });
        },
        [] {
            for (const TProgramEntry& entry : ProgramRegistry::entries()) {
                if (HelperWindowClasses().contains(entry.windowClass) && !ProgramRegistry::requestClose(entry, 1000))
                    ProcessLauncher::end(entry.pid);
            }
        },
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
    m_helpersAsked.invalidate();
    m_timer.start();
    Poll();
}

bool TSuiteDownWait::SuiteDown()
{
    if (m_probes.markerRemains() || m_probes.linehubRuns())
        return false;
    if (!m_probes.helpersRemain())
        return true;
    if (!m_helpersAsked.isValid() || m_helpersAsked.hasExpired(m_options.helperRetryMs)) {
        m_helpersAsked.start();
        m_probes.endHelpers();
    }
    return false;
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

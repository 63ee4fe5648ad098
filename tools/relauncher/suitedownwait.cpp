#include "tools/relauncher/suitedownwait.h"

#include "ipc/hubprotocol.h"
#include "platform/processes/helpermarker.h"
#include "platform/processes/instancelock.h"
#include "platform/processes/processlauncher.h"
#include "platform/processes/programregistry.h"
#include "platform/processes/suitemarker.h"

#include <QCoreApplication>

#include <algorithm>
#include <memory>

namespace qn {

namespace {

// The programs of some window classes seen in the registry, until their processes are gone:
// a program takes its marker away when it begins to end, not when it has ended.
class TProgramsSeen {
public:
    explicit TProgramsSeen(QStringList windowClasses)
        : m_classes(std::move(windowClasses))
    {
    }

    bool Remain()
    {
        QList<TProgramEntry> registered = ProgramRegistry::entries();
        registered.removeIf([this](const TProgramEntry& entry) { return !m_classes.contains(entry.windowClass); });
        const auto sameProcess = [](const TProgramEntry& a, const TProgramEntry& b) {
            return a.pid == b.pid && a.startTime == b.startTime;
        };
        for (const TProgramEntry& entry : registered) {
            if (std::none_of(m_seen.begin(), m_seen.end(), [&](const TProgramEntry& s) { return sameProcess(s, entry); }))
                m_seen.append(entry);
        }
        // This process's own marker counts as long as it stands.
        const qint64 own = QCoreApplication::applicationPid();
        m_seen.removeIf([&](const TProgramEntry& seen) {
            const bool standing = std::any_of(registered.begin(), registered.end(),
                                              [&](const TProgramEntry& entry) { return sameProcess(seen, entry); });
            return !ProgramRegistry::isAlive(seen) || (seen.pid == own && !standing);
        });
        return !m_seen.isEmpty();
    }

private:
    QStringList m_classes;
    QList<TProgramEntry> m_seen;
};

} // namespace

TSuiteProbes SystemSuiteProbes()
{
    auto programs = std::make_shared<TProgramsSeen>(QStringList {SuiteMarkerWindowClass()});
    auto helpers = std::make_shared<TProgramsSeen>(HelperWindowClasses());
    return {
        [programs] { return programs->Remain(); },
        // Held for an instant only: a linehub starting in just that instant would end, but
        // nothing starts one while the suite is being closed.
        [] { return NamedMutexHeld(hub::kServerMutex); },
        [helpers] { return helpers->Remain(); },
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

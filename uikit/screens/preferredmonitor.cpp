/*
 * Keeps one process-wide preferred monitor index, -1 at start. The scope saves the previous value
 * and restores it on destruction, so scopes nest.
 */
#include "uikit/screens/preferredmonitor.h"

namespace qn {

namespace {
int g_preferredMonitor = -1;
} // namespace

void SetPreferredMonitor(int index)
{
    g_preferredMonitor = index;
}

int GetPreferredMonitor()
{
    return g_preferredMonitor;
}

TPreferredMonitorScope::TPreferredMonitorScope(int index)
    : m_previous(g_preferredMonitor)
{
    g_preferredMonitor = index;
}

TPreferredMonitorScope::~TPreferredMonitorScope()
{
    g_preferredMonitor = m_previous;
}

} // namespace qn

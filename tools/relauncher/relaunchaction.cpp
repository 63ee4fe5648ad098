/*
 * Picks the start action from the first argument by an exact, case-sensitive comparison.
 */
#include "tools/relauncher/relaunchaction.h"

namespace qn {

TRelaunchAction ActionFromArguments(const QStringList& arguments)
{
    // An empty list gives an empty string here, which means Wait.
    const QString first = arguments.value(0);
    if (first == u"STOP")
        return TRelaunchAction::Stop;
    if (first == u"START")
        return TRelaunchAction::Start;
    return TRelaunchAction::Wait;
}

} // namespace qn

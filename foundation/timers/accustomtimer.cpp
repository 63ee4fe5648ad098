/*
 * PostAlert only queues a message to this object and may be called from any thread. event() picks
 * that message up on the object's own thread and runs the virtual DoAlert, whose base version
 * counts alerts until Reset sets the count back to zero.
 */
#include "foundation/timers/accustomtimer.h"

#include "foundation/timers/actimermanager.h"
#include "platform/system/postedmessage.h"

namespace qn {

TacCustomTimer::TacCustomTimer(TacTimerManager* manager, QObject* parent)
    : QObject(parent)
    , m_manager(manager ? manager : &TacTimerManager::Process())
{
}

void TacCustomTimer::Reset()
{
    m_alertCount = 0;
}

void TacCustomTimer::PostAlert()
{
    PostMessageTo(this, msg::kTimerFired);
}

bool TacCustomTimer::event(QEvent* event)
{
    if (IsPostedMessage(event, msg::kTimerFired)) {
        DoAlert();
        return true;
    }
    return QObject::event(event);
}

void TacCustomTimer::DoAlert()
{
    ++m_alertCount;
}

} // namespace qn

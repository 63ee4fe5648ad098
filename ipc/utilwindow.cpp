/*
 * Passes each posted user event to a handler on the receiver's thread.
 */
#include "ipc/utilwindow.h"

namespace qn {

TUtilWindow::TUtilWindow(THandler handler, QObject* parent)
    : QObject(parent)
    , m_handler(std::move(handler))
{
    setObjectName(QLatin1String(kClassName));
}

bool TUtilWindow::event(QEvent* event)
{
    // Every user-range event is cast to TPostedMessage, so only such messages may be posted here;
    // it is consumed even without a handler.
    if (event->type() >= QEvent::User && event->type() <= QEvent::MaxUser) {
        if (m_handler)
            m_handler(*static_cast<TPostedMessage*>(event));
        return true;
    }
    return QObject::event(event);
}

} // namespace qn

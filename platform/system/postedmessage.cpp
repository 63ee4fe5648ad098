/*
 * Wraps a message number, a block and two parameters in a custom event delivered on the receiver's
 * thread.
 */
#include "platform/system/postedmessage.h"

#include <QCoreApplication>

namespace qn {

TPostedMessage::TPostedMessage(int message, QByteArray block, qint64 wParam, qint64 lParam)
    : QEvent(static_cast<QEvent::Type>(message))
    , m_block(std::move(block))
    , m_wParam(wParam)
    , m_lParam(lParam)
{
}

bool PostMessageTo(QObject* receiver, int message, QByteArray block, qint64 wParam, qint64 lParam)
{
    // Types below QEvent::User belong to Qt; MaxUser ends the range left for custom events.
    if (!receiver || message < QEvent::User || message > QEvent::MaxUser)
        return false;
    QCoreApplication::postEvent(receiver, new TPostedMessage(message, std::move(block), wParam, lParam));
    return true;
}

} // namespace qn

/*
 * Turns linehub events into hub messages and passes them to the TCustomServer's Broadcast.
 * ToMessageData keeps the event's id and copies each value under its name, choosing the writer by
 * the value's type. THubBroadcaster only converts the event and hands the result on.
 */
#include "linehub/hubbroadcaster.h"

#include "linehub/customserver.h"
#include "linehub/lines/eventmessage.h"

namespace qn {

IMessageData ToMessageData(const TEventMessage& event)
{
    IMessageData message(event.Id());
    TStreamStorage& data = message.Data();
    // Values are written in the event's order, so the message's names keep that order.
    for (const auto& [name, value] : event.Values()) {
        switch (value.typeId()) {
        case QMetaType::Int: data.WriteInteger(name, value.toInt()); break;
        case QMetaType::Bool: data.WriteBoolean(name, value.toBool()); break;
        case QMetaType::QString: data.WriteString(name, value.toString()); break;
        case QMetaType::QByteArray: data.WriteStream(name, value.toByteArray()); break;
        default: break; // TEventMessage holds no other types
        }
    }
    return message;
}

void THubBroadcaster::Broadcast(const TEventMessage& message)
{
    m_hub.Broadcast(ToMessageData(message));
}

} // namespace qn

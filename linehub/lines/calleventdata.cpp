/*
 * Turns one call-monitor text line into a TCallEventData, and a TCallEventData into the event
 * message sent to clients. ParseCallMonitorLine splits on ';', reads date, type and connection id
 * from the first three fields, then picks the remaining fields by event type.
 */
#include "linehub/lines/calleventdata.h"

#include "linehub/lines/eventmessage.h"
#include "ipc/hubprotocol.h"

#include <QStringList>

namespace qn {

namespace {

// Trims before converting; an empty, non-decimal or out-of-range text gives 0, so "x7" reads as 0.
int DecimalOrZero(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? value : 0;
}

// Exact, case-sensitive match: "ring" gives kNone.
int EventTypeOf(const QString& name)
{
    if (name == u"CALL")
        return callevent::kCall;
    if (name == u"RING")
        return callevent::kRing;
    if (name == u"CONNECT")
        return callevent::kConnect;
    if (name == u"DISCONNECT")
        return callevent::kDisconnect;
    return callevent::kNone;
}

} // namespace

TCallEventData ParseCallMonitorLine(const QString& line)
{
    TCallEventData data;
    QStringList fields = line.trimmed().split(QLatin1Char(';'));
    // "d;RING;" splits into d, RING and an empty field; dropping that field leaves 2, so the
    // record stays empty. An empty line gives one empty field and is not shortened.
    if (fields.size() > 1 && fields.last().isEmpty())
        fields.removeLast(); // the closing ";"
    if (fields.size() <= 2)
        return data;
    data.DateTime = fields[0];
    data.EventType = EventTypeOf(fields[1]);
    data.ConnectionID = DecimalOrZero(fields[2]);
    const auto count = fields.size();
    switch (data.EventType) {
    case callevent::kCall:
        // CALL needs six fields: "d;CALL;3;11;987654;" leaves five once the closing ';' is
        // dropped, so extension and both numbers stay empty.
        if (count > 5) {
            data.Extension = fields[3];
            data.LocalNumber = fields[4];
            data.RemoteNumber = fields[5];
        }
        break;
    // RING lists the remote number before the local one; CALL lists them the other way round.
    case callevent::kRing:
        if (count > 4) {
            data.RemoteNumber = fields[3];
            data.LocalNumber = fields[4];
        }
        break;
    case callevent::kConnect:
        if (count > 4) {
            data.Extension = fields[3];
            data.RemoteNumber = fields[4];
        }
        break;
    case callevent::kDisconnect:
        if (count > 3)
            data.Duration = DecimalOrZero(fields[3]);
        break;
    default:
        break;
    }
    return data;
}

TEventMessage RouterEventMessage(const TCallEventData& data)
{
    TEventMessage message;
    message.Add(hub::value::FritzDateTime, data.DateTime)
        .Add(hub::value::FritzEventType, data.EventType)
        .Add(hub::value::FritzConnectionID, data.ConnectionID)
        .Add(hub::value::FritzRemoteNumber, data.RemoteNumber)
        .Add(hub::value::FritzLocalNumber, data.LocalNumber)
        .Add(hub::value::FritzExtension, data.Extension)
        .Add(hub::value::FritzDuration, data.Duration)
        .Add(hub::value::FritzData, true);
    return message;
}

} // namespace qn

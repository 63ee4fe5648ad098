/*
 * Checks ParseCallMonitorLine against well-formed, short, malformed and untyped lines, and checks
 * that RouterEventMessage gives the router values in a fixed order with no id or command.
 */
#include "linehub/lines/calleventdata.h"

#include "linehub/lines/eventmessage.h"

#include <gtest/gtest.h>

namespace {

using namespace qn;

// Arguments follow TCallEventData's field order (remote, local, extension), not the order of a
// CALL line, where the extension comes first.
TCallEventData Event(const char* dateTime, int type, int id, const char* remote = "", const char* local = "",
                     const char* extension = "", int duration = 0)
{
    return {QLatin1String(dateTime), type,
            id,
            QLatin1String(remote),
            QLatin1String(local),
            QLatin1String(extension),
            duration};
}

TEST(CallEventData, ParsesRouterLinesTolerantly)
{
    // Each case pairs a raw line with the whole expected record; operator== compares every field,
    // so a stray value in an unused field fails too.
    const std::pair<const char*, TCallEventData> cases[] = {
        {"13.12.26 14:20:01;RING;0;0301234567;987654;SIP0;",
         Event("13.12.26 14:20:01", callevent::kRing, 0, "0301234567", "987654")},
        {"13.12.26 14:20:01;CALL;2;11;987654;0301234567;SIP0;",
         Event("13.12.26 14:20:01", callevent::kCall, 2, "0301234567", "987654", "11")},
        {"d;CONNECT;1;12;0301234567;", Event("d", callevent::kConnect, 1, "0301234567", "", "12")},
        {"d;DISCONNECT;1;75;", Event("d", callevent::kDisconnect, 1, "", "", "", 75)},
        // Too few fields for the numbers: the type and id still count.
        {"d;CALL;3;11;987654;", Event("d", callevent::kCall, 3)},
        {"d;RING;4;0301234567;", Event("d", callevent::kRing, 4)},
        {"d;DISCONNECT;5;", Event("d", callevent::kDisconnect, 5)},
        {"d;RING;", Event("", callevent::kNone, 0)},
        {"", Event("", callevent::kNone, 0)},
        // Numbers that are not decimal read as 0 and leave the other fields alone.
        {"d;RING;x7;0301234567;987654;", Event("d", callevent::kRing, 0, "0301234567", "987654")},
        {"d;DISCONNECT;1;lang;", Event("d", callevent::kDisconnect, 1)},
        // Other types, unterminated last fields and blanks around the line.
        {"d;HELLO;9;a;b;c;", Event("d", callevent::kNone, 9)},
        {"d;ring;1;a;b;", Event("d", callevent::kNone, 1)},
        {"  d;RING;6;0301234567;987654  ", Event("d", callevent::kRing, 6, "0301234567", "987654")},
        {"d;DISCONNECT;7;12", Event("d", callevent::kDisconnect, 7, "", "", "", 12)},
    };
    for (const auto& [line, expected] : cases) {
        const TCallEventData data = ParseCallMonitorLine(QLatin1String(line));
        // The line is streamed with a failure so the failing case can be told apart.
        EXPECT_EQ(data, expected) << line;
    }
}

TEST(CallEventData, RouterEventCarriesTheFritzBoxValues)
{
    const TEventMessage message =
        RouterEventMessage(Event("d", callevent::kCall, 2, "0301234567", "987654", "11", 0));
    EXPECT_TRUE(message.Id().isEmpty());
    EXPECT_FALSE(message.Contains(QStringLiteral("Command")));
    QStringList names;
    for (const auto& value : message.Values())
        names << value.first;
    // Values keep the order in which RouterEventMessage adds them, so this also pins the order
    // that clients receive.
    EXPECT_EQ(names.join(u','),
              QStringLiteral("Fritz!Box.DateTime,Fritz!Box.EventType,Fritz!Box.ConnectionID,"
                             "Fritz!Box.RemoteNumber,Fritz!Box.LocalNumber,Fritz!Box.Extension,"
                             "Fritz!Box.Duration,Fritz!Box.Data"));
    // EventType and ConnectionID stay integers and Data stays a boolean, not text.
    EXPECT_EQ(message.Value(QStringLiteral("Fritz!Box.EventType")), QVariant(1));
    EXPECT_EQ(message.Value(QStringLiteral("Fritz!Box.ConnectionID")), QVariant(2));
    EXPECT_EQ(message.Value(QStringLiteral("Fritz!Box.RemoteNumber")), QVariant(QStringLiteral("0301234567")));
    EXPECT_EQ(message.Value(QStringLiteral("Fritz!Box.Extension")), QVariant(QStringLiteral("11")));
    EXPECT_EQ(message.Value(QStringLiteral("Fritz!Box.Data")), QVariant(true));
}

} // namespace

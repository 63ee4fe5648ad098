/*
 * Exercises TTelephoneLines on a simulated provider offering "Modem" and "ISDN TAPI", and records
 * every broadcast. The fixture opens both lines on "ISDN TAPI" with outside prefix "0" and calling
 * code "49", numbers message ids from 1, and collects inbound calls. The tests cover device
 * choice, opening, inbound filtering, dialling, dial failures, line replacement, hang-up and
 * timeouts.
 */
#include "linehub/lines/telephonelines.h"

#include "linehub/testing/recordingbroadcaster.h"
#include "platform/lines/simulatedlineprovider.h"

#include <gtest/gtest.h>

namespace {

using namespace qn;
using Op = TSimulatedLineProvider::TOperation;

struct InboundCall {
    QString areaCode;
    QString callerId;
    QString lineName;
};

// lastId is declared before lines, so the id source starts from 0 and hands out "1", "2", and so
// on.
struct TelephoneLines : ::testing::Test {
    TSimulatedLineProvider provider{{QStringLiteral("Modem"), QStringLiteral("ISDN TAPI")}};
    test::TRecordingBroadcaster clients;
    int lastId = 0;
    TTelephoneLines lines{provider, clients, [this] { return QString::number(++lastId); }};
    std::vector<InboundCall> inbound;

    void SetUp() override
    {
        // The area code "30" is what inbound calls report.
        provider.SetDialingLocation({QStringLiteral("49"), QStringLiteral("30")});
        // Fixes the calling code, so the dialled numbers do not depend on the machine's locale.
        lines.SetLocaleCallingCode(QStringLiteral("49"));
        lines.SetInboundHandler([this](const QString& area, const QString& caller, const QString& name) {
            inbound.push_back({area, caller, name});
        });
        lines.SetDeviceName(QStringLiteral("ISDN TAPI"));
        lines.SetOutsideLinePrefix(QStringLiteral("0"));
        lines.OpenLines();
    }

    // "TAPIEvent", "TAPIStateText", "TAPIOriginStr" of every Command 12 sent.
    std::vector<std::tuple<int, QString, QString>> Events() const
    {
        std::vector<std::tuple<int, QString, QString>> events;
        for (const TEventMessage& m : clients.messages) {
            // Every broadcast is checked to be Command 12 while it is collected.
            EXPECT_EQ(m.Value(QStringLiteral("Command")).toInt(), 12);
            events.emplace_back(m.Value(QStringLiteral("TAPIEvent")).toInt(),
                                m.Value(QStringLiteral("TAPIStateText")).toString(),
                                m.Value(QStringLiteral("TAPIOriginStr")).toString());
        }
        return events;
    }
};

using Event = std::tuple<int, QString, QString>;
const QString kOutbound = QStringLiteral("OUTBOUND");

TEST(TelephoneLinesDevice, DefaultDeviceIsTheFirstTapiOneElseTheLast)
{
    // The match ignores case: "ISDN Tapi 1" wins over the later "TAPI 2". "Fax" is chosen as the
    // last device, and an empty list gives an empty name.
    const std::pair<QStringList, QString> cases[] = {
        {{QStringLiteral("Modem"), QStringLiteral("ISDN Tapi 1"), QStringLiteral("TAPI 2")},
         QStringLiteral("ISDN Tapi 1")},
        {{QStringLiteral("Modem"), QStringLiteral("Fax")}, QStringLiteral("Fax")},
        {{}, QString()},
    };
    for (const auto& [devices, chosen] : cases) {
        TSimulatedLineProvider provider(devices);
        test::TRecordingBroadcaster clients;
        TTelephoneLines lines(provider, clients, [] { return QString(); });
        EXPECT_EQ(lines.ChooseDefaultDevice(), chosen) << devices.join(u',').toStdString();
        // DeviceNames lists the devices in the provider's order.
        EXPECT_EQ(lines.DeviceNames(), devices);
    }
}

TEST_F(TelephoneLines, BothLinesOpenTheChosenDevice)
{
    // Both lines open the same device, the outgoing one first.
    EXPECT_EQ(provider.OpenDevices(), (QStringList{QStringLiteral("ISDN TAPI"), QStringLiteral("ISDN TAPI")}));
    EXPECT_TRUE(lines.IncomingLine()->IsActive());
    EXPECT_TRUE(lines.OutgoingLine()->IsActive());

    // Reopening on another name closes and renames both lines.
    lines.SetDeviceName(QStringLiteral("Modem"));
    lines.OpenLines();
    EXPECT_EQ(provider.OpenDevices(), (QStringList{QStringLiteral("Modem"), QStringLiteral("Modem")}));

    // A device that is gone leaves the lines closed, without a message.
    lines.SetDeviceName(QStringLiteral("Weg"));
    lines.OpenLines();
    EXPECT_TRUE(provider.OpenDevices().isEmpty());
    EXPECT_TRUE(clients.messages.empty());
}

TEST_F(TelephoneLines, InboundCallsAreTakenByOriginOrByTheProvidersDirection)
{
    struct Case {
        quint32 origin;
        bool providerInbound;
        bool taken;
    };
    // Rows with an inbound bit are taken whatever the provider says. Zero, unknown and unavailable
    // follow the provider's flag. Outbound and conference are refused even when the provider calls
    // them inbound.
    const Case cases[] = {
        {lineorigin::kExternal, false, true},
        {lineorigin::kInternal, false, true},
        {lineorigin::kInbound, false, true},
        {0, true, true},
        {0, false, false},
        {lineorigin::kUnknown, true, true},
        {lineorigin::kUnavail, false, false},
        {lineorigin::kOutbound, true, false},
        {lineorigin::kConference, true, false},
    };
    for (const Case& c : cases) {
        inbound.clear();
        provider.RingInbound(QStringLiteral("ISDN TAPI"), QStringLiteral("0301234"), c.origin, c.providerInbound);
        EXPECT_EQ(inbound.size(), c.taken ? 1u : 0u) << c.origin << ' ' << c.providerInbound;
    }
    inbound.clear();
    // The default ring arguments give a call that is taken.
    provider.RingInbound(QStringLiteral("ISDN TAPI"), QStringLiteral("0301234"));
    ASSERT_EQ(inbound.size(), 1u);
    EXPECT_EQ(inbound[0].areaCode, QStringLiteral("30"));
    EXPECT_EQ(inbound[0].callerId, QStringLiteral("0301234"));
    EXPECT_EQ(inbound[0].lineName, QStringLiteral("ISDN TAPI"));

    // While the router supplies the calls, the line's are not taken.
    lines.SetInboundEnabled(false);
    provider.RingInbound(QStringLiteral("ISDN TAPI"), QStringLiteral("0301234"));
    EXPECT_EQ(inbound.size(), 1u);
    EXPECT_TRUE(clients.messages.empty());
}

TEST_F(TelephoneLines, DialReportsTheCallsStatesAndEnd)
{
    // "+4930123456" loses the own prefix to "030123456", and the outside prefix "0" gives
    // "0030123456".
    lines.Dial(QStringLiteral("+49 (30) 123-456"));
    ASSERT_EQ(provider.Dialled().size(), 1u);
    EXPECT_EQ(provider.Dialled()[0].number, QStringLiteral("0030123456"));
    EXPECT_EQ(provider.Dialled()[0].device, QStringLiteral("ISDN TAPI"));
    const int call = provider.Dialled()[0].callId;
    // Busy, then the end, give the four state events and the call-ended event expected below.
    provider.SetCallState(call, TLineCallState::Busy);
    provider.EndCall(call);

    const std::vector<Event> expected = {
        {1, QStringLiteral("DIALING"), kOutbound},
        {1, QStringLiteral("BUSY"), kOutbound},
        {1, QStringLiteral("DISCONNECTED"), kOutbound},
        {1, QStringLiteral("IDLE"), kOutbound},
        {2, QString(), kOutbound},
    };
    EXPECT_EQ(Events(), expected);
    // State events carry the call's origin flags; the end event sends 0.
    EXPECT_EQ(clients.messages[0].Value(QStringLiteral("TAPIOrigin")).toInt(), 1);
    EXPECT_EQ(clients.messages[4].Value(QStringLiteral("TAPIOrigin")).toInt(), 0);
    // Every event has a fresh message id.
    EXPECT_EQ(clients.messages[0].Id(), QStringLiteral("1"));
    EXPECT_EQ(clients.messages[4].Id(), QStringLiteral("5"));
}

TEST_F(TelephoneLines, DialFailuresBecomeMessageEvents)
{
    struct Case {
        const char* number;
        std::optional<QString> failure; // injected make-call failure; empty reason: refused
        const char* text;
    };
    // An empty injected reason yields the refused text. A given reason passes through unchanged.
    // "Zentrale" has no digits and never reaches MakeCall.
    const Case cases[] = {
        {"030123", QString(), "Kein Kanal verfügbar"},
        {"030123", QStringLiteral("Leitung gestört"), "Leitung gestört"},
        {"Zentrale", std::nullopt, "Keine gültige Rufnummer"},
    };
    for (const Case& c : cases) {
        clients.messages.clear();
        if (c.failure)
            provider.FailNext(Op::MakeCall, *c.failure);
        lines.Dial(QString::fromUtf8(c.number));
        EXPECT_EQ(Events(), (std::vector<Event>{{4, QString::fromUtf8(c.text), kOutbound}})) << c.text;
    }
    // None of the rows produced a dialled call.
    EXPECT_TRUE(provider.Dialled().empty());
}

TEST_F(TelephoneLines, DialWhileACallIsUpReplacesTheLine)
{
    lines.Dial(QStringLiteral("030111"));
    const int first = provider.Dialled()[0].callId;
    const int linesBefore = provider.LinesCreated();
    lines.Dial(QStringLiteral("030222"));
    // Exactly one new line: the outgoing one is replaced rather than reused.
    EXPECT_EQ(provider.LinesCreated(), linesBefore + 1); // a new line, not the old one dialling again
    // Two lines remain: the incoming line and the new outgoing one. The first call went with the
    // old line.
    EXPECT_EQ(provider.LineCount(), 2);
    EXPECT_EQ(provider.FindCall(first), nullptr);
    ASSERT_EQ(provider.Dialled().size(), 2u);
    EXPECT_EQ(provider.Dialled()[1].number, QStringLiteral("0030222"));
}

TEST_F(TelephoneLines, DropCallHangsUpTheFirstCallAndSwallowsFailures)
{
    // With no call, DropCall does nothing and sends nothing.
    lines.DropCall();
    EXPECT_TRUE(provider.Dropped().empty());
    EXPECT_TRUE(clients.messages.empty());

    // Ownership is refused, yet CallBegin asks once and the dial still goes ahead.
    provider.SetGrantOwner(false);
    lines.Dial(QStringLiteral("030111"));
    EXPECT_EQ(provider.OwnerRequests(), 1);
    const int call = provider.Dialled()[0].callId;

    // The injected drop failure is swallowed: nothing is recorded as dropped and no message is
    // sent. The second try succeeds, and the call-ended event comes last.
    provider.FailNext(Op::Drop, QStringLiteral("klemmt"));
    lines.DropCall();
    EXPECT_TRUE(provider.Dropped().empty());
    lines.DropCall();
    EXPECT_EQ(provider.Dropped(), std::vector<int>{call});
    EXPECT_EQ(std::get<0>(Events().back()), tapievent::kCallEnded);
}

TEST_F(TelephoneLines, TimeoutOnTheOutgoingLineIsReported)
{
    // Both lines use this device, but only the outgoing line reports timeouts, so exactly one
    // event arrives.
    provider.TimeOutRequests(QStringLiteral("ISDN TAPI"));
    EXPECT_EQ(Events(), (std::vector<Event>{{3, QString(), kOutbound}}));
}

} // namespace

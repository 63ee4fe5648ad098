/*
 * Tests the state and origin texts, then drives simulated lines through opening, inbound and
 * outbound calls, injected one-shot failures and destruction order. Signals are counted with
 * QSignalSpy, and the simulated provider's records (dialled numbers, dropped ids, owner requests,
 * open devices) are checked against what each line reports.
 */
#include "platform/lines/linedevice.h"
#include "platform/lines/simulatedlineprovider.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using namespace qn;

TEST(LineDevice, StateTextsFollowTheTelephonyNames)
{
    const std::pair<TLineCallState, const char*> cases[] = {
        {TLineCallState::Idle, "IDLE"},
        {TLineCallState::DialTone, "DIALTONE"},
        {TLineCallState::SpecialInfo, "SPECIALINFO"},
        {TLineCallState::OnHoldPendTransfer, "ONHOLDPENDTRANSFER"},
        {TLineCallState::Disconnected, "DISCONNECTED"},
        {TLineCallState::Unknown, "UNKNOWN"},
        {static_cast<TLineCallState>(99), "UNKNOWN"},
    };
    for (const auto& [state, text] : cases)
        EXPECT_EQ(LineCallStateText(state), QLatin1String(text)) << text;
}

TEST(LineDevice, OriginTextJoinsKnownBitsInFixedOrder)
{
    const std::pair<quint32, const char*> cases[] = {
        {0, ""},
        {0x01, "OUTBOUND"},
        {0x80 | 0x04 | 0x02, "INTERNAL EXTERNAL INBOUND"},
        {0xF7, "OUTBOUND INTERNAL EXTERNAL UNKNOWN UNAVAIL CONFERENCE INBOUND"},
        {0x08, "LINECALLORIGIN_$8"},
        {0x300, "LINECALLORIGIN_$300"},
        {0x108, "LINECALLORIGIN_$108"},
        {0x101, "OUTBOUND"},
    };
    for (const auto& [origin, text] : cases)
        EXPECT_EQ(LineCallOriginText(origin), QLatin1String(text)) << origin;
}

struct SimulatedLines : ::testing::Test {
    // The provider has two devices, so a line opened on one must not see calls rung on the other.
    TSimulatedLineProvider provider{{QStringLiteral("Modem"), QStringLiteral("ISDN TAPI")}};

    // Creates a line, names its device and opens it. monitor decides whether the line is offered
    // inbound calls.
    std::unique_ptr<ILineDevice> Open(const QString& device, bool monitor)
    {
        TLineSettings settings;
        settings.monitor = monitor;
        auto line = provider.CreateLine(settings);
        line->SetDeviceName(device);
        QString error;
        EXPECT_TRUE(line->SetActive(true, &error)) << error.toStdString();
        return line;
    }
};

TEST_F(SimulatedLines, OpeningFailsForUnknownDevicesAndInjectedFaults)
{
    auto line = provider.CreateLine({});
    EXPECT_EQ(line->DeviceNames(), provider.Devices());
    QString error;
    line->SetDeviceName(QStringLiteral("Nirgendwo"));
    // A device name the provider does not list is refused, and a reason is given.
    EXPECT_FALSE(line->SetActive(true, &error));
    EXPECT_FALSE(error.isEmpty());

    line->SetDeviceName(QStringLiteral("Modem"));
    // The injected Open failure hands back its reason verbatim and leaves the line closed with no
    // line name.
    provider.FailNext(TSimulatedLineProvider::TOperation::Open, QStringLiteral("belegt"));
    EXPECT_FALSE(line->SetActive(true, &error));
    EXPECT_EQ(error, QStringLiteral("belegt"));
    EXPECT_FALSE(line->IsActive());
    EXPECT_TRUE(line->LineName().isEmpty());

    // The failure was used up by the previous attempt, so this open succeeds.
    EXPECT_TRUE(line->SetActive(true));
    EXPECT_EQ(line->LineName(), QStringLiteral("Modem"));
    EXPECT_EQ(provider.OpenDevices(), QStringList{QStringLiteral("Modem")});
}

TEST_F(SimulatedLines, InboundCallsReachOnlyOpenMonitoringLinesOfTheirDevice)
{
    auto watcher = Open(QStringLiteral("Modem"), true);
    // The dialler is on the same device but does not monitor, and other monitors a different
    // device. Only watcher qualifies for the ring.
    auto dialler = Open(QStringLiteral("Modem"), false);
    auto other = Open(QStringLiteral("ISDN TAPI"), true);
    QSignalSpy watched(watcher.get(), &ILineDevice::NewCall);
    QSignalSpy dialled(dialler.get(), &ILineDevice::NewCall);
    QSignalSpy elsewhere(other.get(), &ILineDevice::NewCall);

    const int id = provider.RingInbound(QStringLiteral("Modem"), QStringLiteral("0301234"));
    ASSERT_NE(id, 0);
    EXPECT_EQ(watched.count(), 1);
    EXPECT_EQ(dialled.count(), 0);
    EXPECT_EQ(elsewhere.count(), 0);
    ILineCall* call = watcher->Calls().value(0);
    ASSERT_TRUE(call);
    EXPECT_EQ(call->CallerId(), QStringLiteral("0301234"));
    // A call rung without an explicit origin arrives as external and in the Offering state.
    EXPECT_EQ(call->Origin(), lineorigin::kExternal);
    EXPECT_EQ(call->State(), TLineCallState::Offering);

    QSignalSpy ended(watcher.get(), &ILineDevice::CallEnd);
    // Ending the call emits CallEnd and takes it off the line's call list.
    EXPECT_TRUE(provider.EndCall(id));
    EXPECT_EQ(ended.count(), 1);
    EXPECT_TRUE(watcher->Calls().isEmpty());

    // Once the only monitoring line is closed, nobody listens, so the ring returns 0 instead of a
    // call id.
    watcher->SetActive(false);
    EXPECT_EQ(provider.RingInbound(QStringLiteral("Modem"), QStringLiteral("1")), 0);
}

TEST_F(SimulatedLines, PlacedCallsBeginChangeStateAndEndOnDrop)
{
    auto line = Open(QStringLiteral("ISDN TAPI"), false);
    QSignalSpy begun(line.get(), &ILineDevice::CallBegin);
    QSignalSpy changed(line.get(), &ILineDevice::CallStateChanged);
    QSignalSpy ended(line.get(), &ILineDevice::CallEnd);

    ASSERT_EQ(line->MakeCall(QStringLiteral("0030123")).kind, TMakeCallResult::Kind::Placed);
    // MakeCall records the device, number and new call id with the provider. That id is used below
    // to drive the call's state from the provider's side.
    ASSERT_EQ(provider.Dialled().size(), 1u);
    EXPECT_EQ(provider.Dialled()[0].device, QStringLiteral("ISDN TAPI"));
    EXPECT_EQ(provider.Dialled()[0].number, QStringLiteral("0030123"));
    EXPECT_EQ(begun.count(), 1);
    ILineCall* call = line->Calls().value(0);
    ASSERT_TRUE(call);
    EXPECT_EQ(call->Origin(), lineorigin::kOutbound);
    EXPECT_FALSE(call->IsInbound());

    EXPECT_TRUE(provider.SetCallState(provider.Dialled()[0].callId, TLineCallState::Connected));
    EXPECT_EQ(call->State(), TLineCallState::Connected);
    const int changesBeforeDrop = changed.count();

    // Drop passes through Disconnected and then Idle, each emitting CallStateChanged, so the count
    // has to rise.
    EXPECT_TRUE(call->Drop());
    EXPECT_EQ(provider.Dropped(), std::vector<int>{provider.Dialled()[0].callId});
    EXPECT_EQ(ended.count(), 1);
    EXPECT_GT(changed.count(), changesBeforeDrop);
    EXPECT_TRUE(line->Calls().isEmpty());
}

TEST_F(SimulatedLines, InjectedFailuresHitOnceEach)
{
    using Op = TSimulatedLineProvider::TOperation;
    auto line = Open(QStringLiteral("Modem"), false);

    // A failure without a reason reads as Refused; a failure with a reason reads as Failed.
    // Neither one dials.
    provider.FailNext(Op::MakeCall);
    EXPECT_EQ(line->MakeCall(QStringLiteral("1")).kind, TMakeCallResult::Kind::Refused);
    provider.FailNext(Op::MakeCall, QStringLiteral("Hardwarefehler"));
    const TMakeCallResult failed = line->MakeCall(QStringLiteral("1"));
    EXPECT_EQ(failed.kind, TMakeCallResult::Kind::Failed);
    EXPECT_EQ(failed.error, QStringLiteral("Hardwarefehler"));
    EXPECT_TRUE(provider.Dialled().empty());

    // With owner grants off, new calls start without ownership and have to ask for it.
    provider.SetGrantOwner(false);
    ASSERT_EQ(line->MakeCall(QStringLiteral("1")).kind, TMakeCallResult::Kind::Placed);
    ILineCall* call = line->Calls().value(0);
    EXPECT_FALSE(call->IsOwner());
    provider.FailNext(Op::RequestOwner, QStringLiteral("nein"));
    // Both requests are counted, the failed one included, because the count is taken before the
    // failure check.
    EXPECT_FALSE(call->RequestOwner());
    EXPECT_TRUE(call->RequestOwner());
    EXPECT_TRUE(call->IsOwner());
    EXPECT_EQ(provider.OwnerRequests(), 2);

    // A failed drop leaves the call on the line.
    provider.FailNext(Op::Drop, QStringLiteral("klemmt"));
    QString error;
    EXPECT_FALSE(call->Drop(&error));
    EXPECT_EQ(error, QStringLiteral("klemmt"));
    EXPECT_EQ(line->Calls().size(), 1);
}

TEST_F(SimulatedLines, FreeingLinesWithCallsAndTheProviderIsSafe)
{
    // Destroying a line removes it from the provider. Destroying the provider leaves its lines
    // working without it: they list no devices and cannot dial, but an existing call can still be
    // dropped.
    auto survivor = std::make_unique<TSimulatedLineProvider>();
    auto line = survivor->CreateLine({});
    line->SetDeviceName(survivor->Devices().first());
    ASSERT_TRUE(line->SetActive(true));
    ASSERT_EQ(line->MakeCall(QStringLiteral("1")).kind, TMakeCallResult::Kind::Placed);
    auto second = survivor->CreateLine({});
    EXPECT_EQ(survivor->LineCount(), 2);
    second.reset();
    EXPECT_EQ(survivor->LineCount(), 1);

    survivor.reset();
    EXPECT_TRUE(line->DeviceNames().isEmpty());
    EXPECT_EQ(line->MakeCall(QStringLiteral("1")).kind, TMakeCallResult::Kind::Failed);
    EXPECT_TRUE(line->Calls().value(0)->Drop());
    EXPECT_TRUE(line->Calls().isEmpty());
}

} // namespace

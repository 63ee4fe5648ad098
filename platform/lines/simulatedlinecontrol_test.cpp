/*
 * Drives a provider with one open, placed call through the control pipe from a client thread. Each
 * request's answer is compared with the provider's and the line's own state afterwards.
 */
#include "platform/lines/simulatedlinecontrol.h"

#include "platform/lines/simulatedlineprovider.h"
#include "tests/support/tempenv.h"

#include <QTest>

#include <atomic>
#include <thread>
#include <gtest/gtest.h>

namespace {

using namespace qn;

TEST(SimulatedLineControl, AnotherProcessDrivesTheProvider)
{
    test::TempEnv env;
    TSimulatedLineProvider provider({QStringLiteral("TAPI 1")});
    auto line = provider.CreateLine({});
    line->SetDeviceName(QStringLiteral("TAPI 1"));
    ASSERT_TRUE(line->SetActive(true));
    ASSERT_EQ(line->MakeCall(QStringLiteral("0301")).kind, TMakeCallResult::Kind::Placed);

    TSimulatedLineControl control(provider);
    ASSERT_TRUE(control.Listen());
    // Answers are made on the provider's thread, which keeps serving events meanwhile.
    auto ask = [](const QString& request) {
        std::optional<QString> answer;
        std::atomic<bool> done = false;
        std::thread client([&] {
            answer = TSimulatedLineControl::Request(request);
            done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 10000));
        client.join();
        return answer.value_or(QStringLiteral("<none>"));
    };
    // The first id from a fresh provider is 1, which is the number the STATE and END requests
    // below refer to.
    EXPECT_EQ(ask(QStringLiteral("DIALLED")), QStringLiteral("TAPI 1\t0301\t1"));
    EXPECT_EQ(ask(QStringLiteral("OPEN")), QStringLiteral("TAPI 1"));
    EXPECT_EQ(ask(QStringLiteral("STATE\t1\tBUSY")), QStringLiteral("1"));
    EXPECT_EQ(line->Calls().value(0)->State(), TLineCallState::Busy);
    EXPECT_EQ(ask(QStringLiteral("STATE\t1\tSLEEPY")), QStringLiteral("0"));
    // No call has id 9, so nothing changes and the answer is "0".
    EXPECT_EQ(ask(QStringLiteral("STATE\t9\tBUSY")), QStringLiteral("0"));
    EXPECT_EQ(ask(QStringLiteral("END\t1")), QStringLiteral("1"));
    EXPECT_TRUE(line->Calls().isEmpty());
    // No monitoring line: nobody hears the ring.
    EXPECT_EQ(ask(QStringLiteral("RING\tTAPI 1\t0302")), QStringLiteral("0"));
    EXPECT_EQ(ask(QStringLiteral("HELLO")), QStringLiteral("?"));
}

} // namespace

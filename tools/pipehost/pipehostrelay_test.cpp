#include "tools/pipehost/pipehostrelay.h"

#include "platform/channel/localchannel.h"
#include "tests/support/tempenv.h"
#include "wire/transportheader.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace qn;

namespace {
constexpr int kWaitMs = 5000;
const QString kPipe = QStringLiteral("test-relay");
} // namespace

// Programs of another user get no connection, so they can neither send nor read messages.
TEST(PipeHostRelay, ServesOnlyProgramsOfTheSameUser)
{
    test::TempEnv env;
    TPipeHostRelay relay(kPipe);
    ASSERT_TRUE(relay.Listen());
    auto own = TLocalConnection::connectTo(kPipe, kWaitMs);
    ASSERT_TRUE(own);
    ASSERT_TRUE(QTest::qWaitFor([&] { return relay.ConnectionCount() == 1; }, kWaitMs));

    relay.SetTrustedUid(CurrentUserId() + 1); // as if every later peer were another user
    auto foreign = TLocalConnection::connectTo(kPipe, kWaitMs);
    ASSERT_TRUE(foreign); // the socket accepts before the peer check
    ASSERT_TRUE(QTest::qWaitFor([&] { return relay.RefusedConnections() == 1; }, kWaitMs));
    QByteArray message;
    WriteTransportMessage(-1, 7000, 0, 9000, TTransportHeader::kKindRecordStream, message, "row");
    foreign->writeFrame(message, kWaitMs);
    EXPECT_FALSE(foreign->readFrame(100).has_value());
    EXPECT_FALSE(own->readFrame(100).has_value());
    EXPECT_EQ(relay.ConnectionCount(), 1);
    EXPECT_EQ(relay.RelayedCount(), 0);

    // A second pipe host for the same pipe is refused.
    TPipeHostRelay second(kPipe);
    QString error;
    EXPECT_FALSE(second.Listen(&error));
    EXPECT_FALSE(error.isEmpty());
}

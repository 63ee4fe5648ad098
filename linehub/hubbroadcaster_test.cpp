#include "linehub/hubbroadcaster.h"

#include "linehub/customserver.h"
#include "linehub/lines/eventmessage.h"
#include "ipc/hubprotocol.h"
#include "ipc/ipcclient.h"
#include "tests/support/tempenv.h"

#include <gtest/gtest.h>

#include <mutex>

namespace {

namespace hub = qn::hub;

TEST(HubBroadcaster, EventsReachEveryClientWithTheirIdAndTypedValues)
{
    qn::test::TempEnv env;
    qn::TCustomServer server;
    server.SetStopPumpTime(0);
    ASSERT_TRUE(server.Start());

    std::mutex lock;
    QList<qn::IMessageData> seen;
    std::vector<std::unique_ptr<qn::TIPCServer>> pipes;
    for (int i = 0; i < 2; ++i) {
        qn::IMessageData registration;
        registration.Data().WriteString(hub::value::ExeName, QStringLiteral("/opt/qn/callpopup"));
        qn::TIPCClient client(hub::kServerPipe);
        const qint32 id = client.ExecuteRequest(registration, 2000).Data().ReadInteger(hub::value::Client);
        auto pipe = std::make_unique<qn::TIPCServer>();
        pipe->SetServerName(hub::ClientPipeName(id));
        pipe->SetOnExecuteRequest([&](const qn::IMessageData& in, qn::IMessageData&) {
            std::lock_guard guard(lock);
            seen.append(in);
        });
        ASSERT_TRUE(pipe->Start());
        pipes.push_back(std::move(pipe));
    }

    qn::TEventMessage event(QStringLiteral("123"));
    event.Add(hub::value::Dest, hub::kDestCallNotification)
        .Add(hub::value::Signal, true)
        .Add(hub::value::CallFrom, QStringLiteral("0221 555"))
        .Add(hub::value::NoName, QString())
        .Add(hub::value::DataSet, QByteArray("\x00\x01", 2));
    qn::THubBroadcaster(server).Broadcast(event);

    std::lock_guard guard(lock);
    ASSERT_EQ(seen.size(), 2);
    for (const qn::IMessageData& message : seen) {
        EXPECT_EQ(message.ID(), QStringLiteral("123"));
        EXPECT_EQ(message.Data().Names(),
                  QStringList({hub::value::Dest, hub::value::Signal, hub::value::CallFrom, hub::value::DataSet}));
        EXPECT_EQ(message.Data().ReadInteger(hub::value::Dest), 8000);
        EXPECT_TRUE(message.Data().ReadBoolean(hub::value::Signal));
        EXPECT_EQ(message.Data().ReadString(hub::value::CallFrom), QStringLiteral("0221 555"));
        EXPECT_EQ(message.Data().ReadStream(hub::value::DataSet), QByteArray("\x00\x01", 2));
    }
}

} // namespace

#include "phonedesk/hublink.h"

#include "ipc/hubprotocol.h"
#include "ipc/ipcclient.h"
#include "ipc/ipcserver.h"
#include "ipc/messageclient.h"
#include "tests/support/tempenv.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

using namespace qn;

constexpr qint32 kClientId = 4711;

// A message the hub delivers to the client's pipe; true once the client has taken it.
bool Deliver(const QString& number)
{
    IMessageData message;
    message.Data().WriteString(hub::value::Number, number);
    TIPCClient pipe(hub::ClientPipeName(kClientId));
    pipe.ExecuteRequest(message, 2000);
    return pipe.AnswerValid();
}

// A window that goes away takes its handler back with an empty one, while the client may
// still hand over messages that came before (its shutdown serves the event loop): those
// reach nobody instead of calling an empty handler.
TEST(HubClientLink, MessagesAfterTheHandlerWasTakenBackReachNobody)
{
    test::TempEnv env;
    TIPCServer hub;
    hub.SetServerName(hub::kServerPipe);
    hub.SetOnExecuteRequest([](const IMessageData& in, IMessageData& out) {
        out.SetID(in.ID());
        if (in.Data().ReadInteger(hub::value::Client) == 0)
            out.Data().WriteInteger(hub::value::Client, kClientId);
    });
    ASSERT_TRUE(hub.Start());
    THubClientOptions options;
    options.registerTries = 1;
    options.stopPumpMs = 0;
    std::unique_ptr<IHubLink> link = MakeHubClientLink(std::make_unique<TMessageClient>(options));
    ASSERT_TRUE(link->IsRegistered());

    QStringList received;
    link->SetOnMessage([&](const TStreamStorage& data) { received << data.ReadString(hub::value::Number); });
    ASSERT_TRUE(Deliver(u"030 1"_qs));
    QCoreApplication::processEvents();
    EXPECT_EQ(received, QStringList {u"030 1"_qs});

    link->SetOnMessage({});
    ASSERT_TRUE(Deliver(u"030 2"_qs));
    EXPECT_NO_THROW(QCoreApplication::processEvents());
    EXPECT_EQ(received, QStringList {u"030 1"_qs});
}

} // namespace

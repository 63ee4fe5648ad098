#include "datagate/services/datamodul.h"

#include "tests/support/tempenv.h"
#include "ipc/datagateprotocol.h"
#include "ipc/ipcclient.h"
#include "ipc/sessionid.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

#include <mutex>

using namespace qn;
using namespace qn::datagate;

namespace {

// Stands in for the client's "_C" pipe and keeps what datagate pushes.
class ClientPipe {
public:
    // Every request is stored under the lock and answered with its own ID, so datagate's
    // synchronous sends count as answered.
    explicit ClientPipe(const QString& sessionId)
    {
        m_server.SetServerName(PipeName(sessionId, EPipeKind::Client));
        m_server.SetOnExecuteRequest([this](const IMessageData& request, IMessageData& reply) {
            std::lock_guard guard(m_lock);
            m_received.append(request);
            reply.SetID(request.ID());
        });
        EXPECT_TRUE(m_server.Start());
    }
    // The first message received with that Command, waiting a bounded time.
    std::optional<IMessageData> waitFor(qint32 cmd)
    {
        const QDeadlineTimer deadline(5000);
        do {
            {
                std::lock_guard guard(m_lock);
                for (const IMessageData& m : m_received)
                    if (m.Data().ReadInteger(value::Command) == cmd)
                        return m;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        } while (!deadline.hasExpired());
        return std::nullopt;
    }

private:
    std::mutex m_lock;
    QList<IMessageData> m_received;
    TIPCServer m_server;
};

// Sends one control request with ID "42" and the given direct mode, and expects a valid answer
// even when the reply is empty.
IMessageData control(const QString& sessionId, qint32 cmd, bool direct, std::function<void(TStreamStorage&)> fill = {})
{
    IMessageData request(QStringLiteral("42"));
    request.Data().WriteInteger(value::Command, cmd);
    request.Data().WriteBoolean(value::DirectFileMode, direct);
    if (fill)
        fill(request.Data());
    TIPCClient client(PipeName(sessionId, EPipeKind::Control));
    IMessageData reply = client.ExecuteRequest(request, 5000);
    EXPECT_TRUE(client.AnswerValid());
    return reply;
}

// Members start in declaration order, so the client pipe is listening before the modul sends its
// hello. A null remote means TNoRemoteConnector is used.
struct Fixture {
    test::TempEnv env;
    QString sessionId = SessionId::NewId();
    ClientPipe client {sessionId};
    TDataModul modul {TDataModul::TOptions {sessionId, 60000, 5000, nullptr},
                      [](const IMessageData&, IMessageData&) {}};
    Fixture() { EXPECT_TRUE(modul.Start()); }
};

} // namespace

TEST(DataModul, SaysHelloAndAnswersControlCommands)
{
    Fixture f;
    const auto hello = f.client.waitFor(command::Hello);
    ASSERT_TRUE(hello);
    // The hello carries only the Command value.
    EXPECT_EQ(hello->Data().Names(), QStringList {value::Command});

    const struct {
        const char* name;
        qint32 command;
        bool direct;
        bool answered;
        bool connected;
        const char* status;
    } cases[] = {
        {"hello echo", command::Hello, true, true, true, ""},
        {"configure in direct file mode", command::Configure, true, true, true, ""},
        {"configure for a remote server", command::Configure, false, true, false, "Keine Verbindung"},
        {"disconnect", command::Disconnect, false, true, false, ""},
        {"unknown command", 7, true, false, false, ""},
        {"no command", 0, true, false, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each request also sends this test's own pid, so the stored client pid belongs to a
        // running process.
        const IMessageData reply = control(f.sessionId, c.command, c.direct, [](TStreamStorage& s) {
            s.WriteString(value::Host, QStringLiteral("127.0.0.1"));
            s.WriteInteger(value::ClientDebugHandle, static_cast<qint32>(QCoreApplication::applicationPid()));
        });
        if (!c.answered) {
            EXPECT_EQ(reply.Data().Count(), 0);
            continue;
        }
        TInfoData info;
        EXPECT_EQ(ReadInfoData(&reply.Data(), info), c.command);
        EXPECT_EQ(reply.ID(), u"42");
        EXPECT_EQ(info.Status, QString::fromUtf8(c.status));
        EXPECT_EQ(info.Connected, c.connected);
        EXPECT_EQ(reply.Data().Names().count(value::Command), 1);
    }
    EXPECT_EQ(f.modul.ClientPid(), QCoreApplication::applicationPid());
}

TEST(DataModul, PushesRemoteEventsAsStatusRecords)
{
    Fixture f;
    control(f.sessionId, command::Configure, true, [](TStreamStorage& s) {
        s.WriteString(value::Host, QStringLiteral("127.0.0.1"));
        s.WriteInteger(value::MaxRetries, 0); // means 5
    });
    // With the default limit of 5 and 2 retries left, the attempt is 3.
    f.modul.ReportRemoteEvent(ERemoteEvent::Reconnect, 2);
    const auto reconnect = f.client.waitFor(command::ConnectionLost);
    ASSERT_TRUE(reconnect);
    TInfoData info;
    ReadInfoData(&reconnect->Data(), info);
    EXPECT_EQ(info.TCPIPStatus, u"Verbindung wiederfinden, Versuch 3 von 5");
    EXPECT_EQ(info.ConnData, info.TCPIPStatus);
    EXPECT_EQ(info.TCPIPError, 1);
    EXPECT_EQ(info.TCPIPRECONNCOUNT, 5);
    EXPECT_EQ(info.TCPIPRECONNNUMBER, 3);
    EXPECT_FALSE(info.Connected);

    f.modul.SendAuthError(QStringLiteral("Keine Rechte"));
    const auto refused = f.client.waitFor(command::AuthError);
    ASSERT_TRUE(refused);
    ReadInfoData(&refused->Data(), info);
    EXPECT_TRUE(info.AuthException);
    EXPECT_EQ(info.Error, u"Keine Rechte");
    EXPECT_EQ(info.TCPIPError, -1);
    // Message ids come from one counter: hello 1, then the pushes.
    EXPECT_GT(refused->IDNumber(), reconnect->IDNumber());
}

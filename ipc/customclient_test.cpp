/*
 * Tests the hub client against FakeHub, an in-process server on the hub pipe whose answers each
 * test scripts and which records every request under a lock. Each test sets up a TempEnv first.
 * The helper registering hands out numbers in turn, and fast shrinks the tries and delays. The
 * helper deliver shows whether a client's own pipe answers, and waitUntil and runPostedQuit run
 * the Qt loop so that posted messages and posted quits take effect. The tests cover registration,
 * the failure report, a quit during retry waits, thread delivery, re-registration after a hub
 * restart, and unregistering.
 */
#include "ipc/customclient.h"
#include "ipc/ipcclient.h"
#include "ipc/messageclient.h"

#include "tests/support/tempenv.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace {

using qn::IMessageData;
using qn::TStreamStorage;
namespace hub = qn::hub;

// A hub whose answers the test decides; it records every request.
class FakeHub {
public:
    using Answer = std::function<void(const IMessageData& request, IMessageData& reply)>;

    explicit FakeHub(Answer answer) : m_answer(std::move(answer))
    {
        m_pipe.SetServerName(hub::kServerPipe);
        m_pipe.SetOnExecuteRequest([this](const IMessageData& in, IMessageData& out) {
            // The lock is held while the answer runs, so requests from several pipe threads are
            // recorded and answered one at a time.
            std::lock_guard lock(m_lock);
            m_requests.append(in);
            out.SetID(in.ID());
            m_answer(in, out);
        });
        EXPECT_TRUE(m_pipe.Start());
    }
    QList<IMessageData> requests() const
    {
        std::lock_guard lock(m_lock);
        return m_requests;
    }

private:
    Answer m_answer;
    mutable std::mutex m_lock;
    QList<IMessageData> m_requests;
    qn::TIPCServer m_pipe;
};

// Answers registrations with the numbers given, in turn.
FakeHub::Answer registering(QList<qint32> numbers)
{
    // The counter is a mutable capture, and numbers.value returns 0 past the end, so
    // registering({}) answers each registration without a number. A request counts as a
    // registration only with Client 0 and no Remove; anything else gets an empty reply, which the
    // client reads as "still known".
    return [numbers, next = 0](const IMessageData& in, IMessageData& out) mutable {
        if (in.Data().ReadInteger(hub::value::Client) == 0 && !in.Data().ReadBoolean(hub::value::Remove))
            out.Data().WriteInteger(hub::value::Client, numbers.value(next++, 0));
    };
}

// stopPumpMs 0 keeps the clients' destruction from pumping, and a fixed exeName gives the tests a
// known text to compare.
qn::THubClientOptions fast(int tries = 3)
{
    qn::THubClientOptions options;
    options.registerTries = tries;
    options.retryDelayMs = 10;
    options.sendTimeoutMs = 1000;
    options.stopPumpMs = 0;
    options.exeName = QStringLiteral("/opt/qn/phonedesk");
    return options;
}

bool deliver(qint32 clientId, const IMessageData& message)
{
    // True only when some pipe served under that client number answered.
    qn::TIPCClient client(hub::ClientPipeName(clientId));
    client.ExecuteRequest(message, 1000);
    return client.AnswerValid();
}

// Runs the main loop until the condition holds or two seconds passed.
bool waitUntil(const std::function<bool()>& condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

// Runs the application loop (bounded) and returns its exit code: shows a posted quit.
int runPostedQuit()
{
    // -100 after two seconds means no quit was posted; a posted quit ends the loop earlier with
    // its own code.
    QTimer::singleShot(2000, [] { QCoreApplication::exit(-100); });
    return QCoreApplication::exec();
}

TEST(HubClient, RegistersAndServesItsOwnPipe)
{
    qn::test::TempEnv env;
    FakeHub hub(registering({0x077905A6}));
    qn::TMessageClient client(fast());
    ASSERT_TRUE(client.IsRegistered());
    EXPECT_EQ(client.ClientId(), 0x077905A6);
    // One request means the first registration got its number and no retry happened.
    ASSERT_EQ(hub.requests().size(), 1);
    EXPECT_EQ(hub.requests()[0].Data().ReadString(hub::value::ExeName), QStringLiteral("/opt/qn/phonedesk"));
    EXPECT_TRUE(deliver(0x077905A6, IMessageData(QStringLiteral("1"))));
}

TEST(HubClient, FailedRegistrationReportsTheGermanTextsAndQuits)
{
    qn::test::TempEnv env;
    QStringList shown;
    qn::SetRegistrationFailureHandler([&shown](const QString& caption, const QString& text, const QString& error) {
        shown = {caption, text, error};
    });
    FakeHub hub(registering({})); // answers, but never with a number
    qn::TMessageClient client(fast(4));
    qn::SetRegistrationFailureHandler({});

    EXPECT_FALSE(client.IsRegistered());
    EXPECT_TRUE(client.Closing());
    // Four requests, one per try allowed by fast(4).
    EXPECT_EQ(hub.requests().size(), 4);
    EXPECT_EQ(shown, QStringList({QStringLiteral("/opt/qn/phonedesk"),
                                  QStringLiteral("Die Verbindung zum Server LU-MO-GLOBALPIPESERVER konnte nicht "
                                                 "hergestellt werden.\r\nProgramm wird beendet."),
                                  QStringLiteral("Keine Verbindung zum Server")}));
    // Fail posted PostQuit(0), so the loop returns 0 rather than the fallback -100.
    EXPECT_EQ(runPostedQuit(), 0);

    // Closing: nothing is sent any more.
    IMessageData request, reply;
    // A closing client leaves SendCommand before registering, so the hub sees nothing new.
    client.SendCommand(request, reply, 1, hub::command::Dial);
    EXPECT_EQ(hub.requests().size(), 4);
}

TEST(HubClient, QuitWhileWaitingToRetryEndsRegistrationAndIsPassedOn)
{
    qn::test::TempEnv env;
    qn::THubClientOptions options = fast(51);
    options.retryDelayMs = 1000;
    // The quit is queued before construction. After the first failed try, the retry wait sees it
    // and Register stops long before 51 tries of one second each; the loop then still returns 3.
    QTimer::singleShot(20, [] { QCoreApplication::exit(3); });
    QElapsedTimer timer;
    timer.start();
    qn::TMessageClient client(options); // no hub at all
    EXPECT_LT(timer.elapsed(), 1500);
    EXPECT_TRUE(client.Closing());
    EXPECT_EQ(runPostedQuit(), 3);
}

TEST(HubClient, MessagesReachTheCreatingThreadAndDirectOnesStayOnThePipe)
{
    qn::test::TempEnv env;
    // 101 goes to the first client created here, 102 to the second.
    FakeHub hub(registering({101, 102}));
    struct Seen {
        QString number;
        qint32 requestNumber;
        bool onCreatorThread;
    };
    std::mutex lock;
    std::vector<Seen> custom, customDirect, message;
    auto recorder = [&lock](std::vector<Seen>& into) {
        return [&lock, &into](const TStreamStorage& data, qint32 requestNumber) {
            std::lock_guard guard(lock);
            into.push_back({data.ReadString(hub::value::Number), requestNumber,
                            QThread::currentThread() == QCoreApplication::instance()->thread()});
        };
    };
    qn::TCustomClient customClient(fast());
    customClient.SetOnMessage(recorder(custom));
    customClient.SetOnDirectMessage(recorder(customDirect));
    qn::TMessageClient messageClient(fast());
    messageClient.SetOnMessage(recorder(message));
    // The message vector expects exactly one entry with number 0221, so the Direct message to
    // messageClient must reach neither of its handlers.
    messageClient.SetOnDirectMessage(recorder(message));

    IMessageData plain(QStringLiteral("4711"));
    plain.Data().WriteString(hub::value::Number, QStringLiteral("0221"));
    // Its ID is not numeric, and the handler is expected to see request number 0.
    IMessageData direct(QStringLiteral("not a number"));
    direct.Data().WriteString(hub::value::Number, QStringLiteral("direct"));
    direct.Data().WriteBoolean(hub::value::Direct, true);
    for (qint32 id : {101, 102}) {
        ASSERT_TRUE(deliver(id, plain));
        ASSERT_TRUE(deliver(id, direct));
    }
    ASSERT_TRUE(waitUntil([&] { std::lock_guard g(lock); return custom.size() == 1 && message.size() == 1; }));
    // One more pass lets any late posted message arrive before the counts are checked.
    QCoreApplication::processEvents();

    std::lock_guard guard(lock);
    for (const auto* seen : {&custom, &message}) {
        ASSERT_EQ(seen->size(), 1u);
        EXPECT_EQ(seen->at(0).number, QStringLiteral("0221"));
        EXPECT_EQ(seen->at(0).requestNumber, 4711);
        EXPECT_TRUE(seen->at(0).onCreatorThread);
    }
    ASSERT_EQ(customDirect.size(), 1u);
    EXPECT_EQ(customDirect[0].requestNumber, 0);
    EXPECT_FALSE(customDirect[0].onCreatorThread);
}

TEST(HubClient, CommandToARestartedHubIsSentAgainUnderTheNewNumber)
{
    qn::test::TempEnv env;
    std::atomic<bool> restarted {false};
    // Registration gets 11. Once restarted is set, a request from 11 is answered with the new
    // number 22; everything else gets the answer ok.
    FakeHub hub([&restarted](const IMessageData& in, IMessageData& out) {
        const qint32 id = in.Data().ReadInteger(hub::value::Client);
        if (id == 0)
            out.Data().WriteInteger(hub::value::Client, 11);
        else if (restarted && id == 11)
            out.Data().WriteInteger(hub::value::Client, 22); // forgotten: registered anew
        else
            out.Data().WriteString(QStringLiteral("Answer"), QStringLiteral("ok"));
    });
    qn::TMessageClient client(fast());
    ASSERT_EQ(client.ClientId(), 11);
    restarted = true;

    IMessageData request = client.NewMessage();
    request.Data().WriteString(hub::value::Number, QStringLiteral("0221 99"));
    IMessageData reply;
    EXPECT_TRUE(client.SendCommand(request, reply, 0, hub::command::Dial));

    const QList<IMessageData> seen = hub.requests();
    // Three requests: the registration, the command under 11 and the resend under 22.
    ASSERT_EQ(seen.size(), 3);
    for (int i : {1, 2}) {
        EXPECT_EQ(seen[i].ID(), QStringLiteral("0"));
        EXPECT_EQ(seen[i].Data().ReadInteger(hub::value::Command), hub::command::Dial);
        EXPECT_EQ(seen[i].Data().ReadString(hub::value::Number), QStringLiteral("0221 99"));
    }
    EXPECT_EQ(seen[1].Data().ReadInteger(hub::value::Client), 11);
    EXPECT_EQ(seen[2].Data().ReadInteger(hub::value::Client), 22);
    EXPECT_EQ(reply.Data().ReadString(QStringLiteral("Answer")), QStringLiteral("ok"));
    EXPECT_EQ(client.ClientId(), 22);
    // The own pipe moved with the number: 22 answers, 11 does not.
    EXPECT_TRUE(deliver(22, IMessageData(QStringLiteral("1"))));
    EXPECT_FALSE(deliver(11, IMessageData(QStringLiteral("1"))));
}

TEST(HubClient, LostHubMeansTheNextCommandRegistersFirstAndUnregisterRemoves)
{
    qn::test::TempEnv env;
    // Held by pointer so the hub can vanish and be replaced in the middle of the test.
    auto hub = std::make_unique<FakeHub>(registering({5}));
    qn::TMessageClient client(fast());
    ASSERT_EQ(client.ClientId(), 5);
    hub.reset();
    IMessageData request, reply;
    // With no hub the send fails and clears the client number.
    EXPECT_FALSE(client.SendCommand(request, reply, 0, hub::command::HangUp));
    EXPECT_FALSE(client.IsRegistered());

    hub = std::make_unique<FakeHub>(registering({6}));
    IMessageData again;
    EXPECT_TRUE(client.SendCommand(again, reply, 0, hub::command::HangUp));
    client.Unregister();
    EXPECT_FALSE(client.IsRegistered());

    // These requests come only from the second hub: the registration, the command under 6 and the
    // Remove under 6.
    const QList<IMessageData> seen = hub->requests();
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen[0].Data().ReadString(hub::value::ExeName), QStringLiteral("/opt/qn/phonedesk"));
    EXPECT_EQ(seen[1].Data().ReadInteger(hub::value::Client), 6);
    EXPECT_EQ(seen[1].Data().ReadInteger(hub::value::Command), hub::command::HangUp);
    EXPECT_EQ(seen[2].Data().ReadInteger(hub::value::Client), 6);
    EXPECT_TRUE(seen[2].Data().ReadBoolean(hub::value::Remove));
}

TEST(HubClient, OneShortTryFindsARestartedHubWithoutAnyBox)
{
    qn::test::TempEnv env;
    auto hub = std::make_unique<FakeHub>(registering({5}));
    qn::TMessageClient client(fast());
    hub.reset();
    IMessageData request, reply;
    client.SendCommand(request, reply, 0, hub::command::HangUp);
    ASSERT_FALSE(client.IsRegistered());

    QElapsedTimer timer;
    timer.start();
    // No failure handler runs and closing stays unset, so a timer may try again.
    EXPECT_FALSE(client.TryRegisterOnce(200)); // no hub: one try, no failure, not closing
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_FALSE(client.Closing());

    hub = std::make_unique<FakeHub>(registering({7}));
    EXPECT_TRUE(client.TryRegisterOnce(200));
    EXPECT_EQ(client.ClientId(), 7);
    // One request, from the single try.
    EXPECT_EQ(hub->requests().size(), 1);
}

} // namespace

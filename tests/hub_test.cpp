// A real hub and real client processes (tests/testapp) talking over the runtime folder.
#include "platform/channel/localchannel.h"
#include "tests/support/tempenv.h"
#include "ipc/hubprotocol.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include <sys/resource.h>

namespace {

constexpr int kWaitMs = 10000;   // bound of every wait for something that must happen
constexpr int kQuietMs = 400;    // how long we watch for something that must not happen

// One helper process and the lines it printed.
class App {
public:
    explicit App(const QStringList& args, std::function<void()> childSetup = {})
    {
        m_process.setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/qn_testapp"));
        m_process.setArguments(args);
        if (childSetup)
            m_process.setChildProcessModifier(childSetup);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        EXPECT_TRUE(m_process.waitForStarted(kWaitMs)) << args.join(u' ').toStdString();
    }
    ~App()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(2000))
            m_process.kill();
        m_process.waitForFinished(2000);
    }

    // The first line from `from` on that starts with prefix; empty after the time.
    QString waitFor(const QString& prefix, int timeoutMs = kWaitMs, qsizetype* at = nullptr)
    {
        const QDeadlineTimer deadline(timeoutMs);
        for (qsizetype i = at ? *at : 0;;) {
            while (m_process.canReadLine())
                m_lines.append(QString::fromUtf8(m_process.readLine()).trimmed());
            for (; i < m_lines.size(); ++i) {
                if (m_lines[i].startsWith(prefix)) {
                    if (at)
                        *at = i + 1;
                    return m_lines[i];
                }
            }
            if (deadline.hasExpired())
                return {};
            if (!m_process.waitForReadyRead(static_cast<int>(qMax<qint64>(1, deadline.remainingTime())))
                && m_process.state() != QProcess::Running)
                return {};
        }
    }
    // Lines with that prefix printed so far, after reading what is waiting for up to ms.
    QStringList linesWith(const QString& prefix, int ms = 0)
    {
        waitFor(QStringLiteral("\x01never"), ms);
        return m_lines.filter(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(prefix)));
    }
    void tell(const QString& line)
    {
        // QProcess writes only from its event processing: push the line out now.
        m_process.write((line + u'\n').toUtf8());
        m_process.waitForBytesWritten(kWaitMs);
    }
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished(kWaitMs);
    }

private:
    QProcess m_process;
    QStringList m_lines;
};

std::unique_ptr<App> startHub()
{
    auto hub = std::make_unique<App>(QStringList {QStringLiteral("hub")});
    EXPECT_FALSE(hub->waitFor(QStringLiteral("READY")).isEmpty());
    return hub;
}

qint32 registeredId(App& client)
{
    return client.waitFor(QStringLiteral("REGISTERED ")).section(u' ', 1).toInt();
}

TEST(HubProcesses, RelayRemoveAndDeadClient)
{
    qn::test::TempEnv env;
    auto hub = startHub();
    App a({QStringLiteral("client")}), b({QStringLiteral("client")}), c({QStringLiteral("client")});
    const qint32 idA = registeredId(a), idB = registeredId(b), idC = registeredId(c);
    for (qint32 id : {idA, idB, idC})
        ASSERT_NE(id, 0);
    ASSERT_NE(idA, idB);
    ASSERT_NE(idB, idC);
    ASSERT_NE(idA, idC);

    // A request of A reaches B and C unchanged, never A.
    a.tell(QStringLiteral("send 1 77 0221-4711"));
    const QString expected = QStringLiteral("MSG id=77 names=Number,Client,Command Client=%1 Command=1 Number=0221-4711").arg(idA);
    EXPECT_EQ(b.waitFor(QStringLiteral("MSG")), expected);
    EXPECT_EQ(c.waitFor(QStringLiteral("MSG")), expected);
    EXPECT_FALSE(a.waitFor(QStringLiteral("SENT")).isEmpty());
    EXPECT_TRUE(a.linesWith(QStringLiteral("MSG"), kQuietMs).isEmpty());
    EXPECT_EQ(hub->waitFor(QStringLiteral("HANDLED")), QStringLiteral("HANDLED 1 %1").arg(idA));

    // "Remove" takes exactly B out.
    b.tell(QStringLiteral("unregister"));
    ASSERT_FALSE(b.waitFor(QStringLiteral("UNREGISTERED")).isEmpty());
    a.tell(QStringLiteral("send 4 78 x"));
    EXPECT_FALSE(c.waitFor(QStringLiteral("MSG id=78")).isEmpty());
    EXPECT_EQ(b.linesWith(QStringLiteral("MSG"), kQuietMs).size(), 1);

    // A client that died does not stop the others.
    c.kill();
    a.tell(QStringLiteral("send 5 79 y"));
    ASSERT_FALSE(a.waitFor(QStringLiteral("SENT"), kWaitMs).isEmpty());
    b.tell(QStringLiteral("send 5 80 z")); // B registers again on its next command
    EXPECT_FALSE(a.waitFor(QStringLiteral("MSG id=80")).isEmpty());
    EXPECT_EQ(hub->linesWith(QStringLiteral("HANDLED"), kQuietMs).size(), 4); // 1, 4, 5 of A and 5 of B
}

TEST(HubProcesses, ClientReRegistersAtARestartedHubAndSendsAgain)
{
    qn::test::TempEnv env;
    auto hub = startHub();
    App a({QStringLiteral("client")}), b({QStringLiteral("client")});
    const qint32 oldA = registeredId(a);
    ASSERT_NE(registeredId(b), 0);

    hub->kill();
    hub = startHub();
    a.tell(QStringLiteral("send 12 90 after-restart"));
    const QString sent = a.waitFor(QStringLiteral("SENT"));
    const qint32 newA = sent.section(u' ', 1, 1).toInt();
    ASSERT_NE(newA, 0);
    EXPECT_NE(newA, oldA);
    // Arrived once, under the new number.
    EXPECT_EQ(hub->waitFor(QStringLiteral("HANDLED")), QStringLiteral("HANDLED 12 %1").arg(newA));
    EXPECT_EQ(hub->linesWith(QStringLiteral("HANDLED"), kQuietMs).size(), 1);

    // Later relays reach A's pipe under its new name.
    b.tell(QStringLiteral("send 13 91 to-a"));
    EXPECT_FALSE(a.waitFor(QStringLiteral("MSG id=91")).isEmpty());
}

// A crowd of idle connections from a process of the same user, more than the hub has file
// descriptors for: the hub holds only so many, closes the rest, stays up and goes on
// relaying and registering once the crowd's time is up.
TEST(HubProcesses, HubOutOfFileDescriptorsKeepsServing)
{
    qn::test::TempEnv env;
    App hub({QStringLiteral("hub")}, [] {
        rlimit limit {};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = 256;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    });
    ASSERT_FALSE(hub.waitFor(QStringLiteral("READY")).isEmpty());
    App a({QStringLiteral("client")}), b({QStringLiteral("client")});
    const qint32 idA = registeredId(a);
    ASSERT_NE(idA, 0);
    ASSERT_NE(registeredId(b), 0);

    rlimit own {};
    ::getrlimit(RLIMIT_NOFILE, &own);
    if (own.rlim_cur < 1024 && own.rlim_max >= 1024) {
        own.rlim_cur = 1024;
        ::setrlimit(RLIMIT_NOFILE, &own);
    }
    std::vector<std::unique_ptr<qn::TLocalConnection>> crowd;
    for (int i = 0; i < 400; ++i) {
        if (auto connection = qn::TLocalConnection::connectTo(qn::hub::kServerPipe, 1000))
            crowd.push_back(std::move(connection));
    }
    ASSERT_GT(crowd.size(), 256u);
    QThread::msleep(2500); // the crowd stays silent past its first-bytes time

    a.tell(QStringLiteral("send 1 77 crowded"));
    EXPECT_FALSE(b.waitFor(QStringLiteral("MSG id=77")).isEmpty());
    EXPECT_EQ(hub.waitFor(QStringLiteral("HANDLED")), QStringLiteral("HANDLED 1 %1").arg(idA));
    App c({QStringLiteral("client")});
    EXPECT_NE(registeredId(c), 0);
}

} // namespace

// phonedesk with real programs: a linehub with the simulated line, phonedesk processes from
// the program folder, and the telephony window in the test process on a real hub client.
#include "phonedesk/hublink.h"
#include "phonedesk/phonedeskstart.h"
#include "phonedesk/tapiclient2.h"
#include "platform/processes/namedmutex.h"
#include "platform/processes/programregistry.h"
#include "platform/lines/simulatedlinecontrol.h"
#include "tests/support/programprocesses.h"
#include "tests/support/tempenv.h"
#include "ipc/hubprotocol.h"
#include "ipc/messageclient.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace qn;

struct Phonedesk : ::testing::Test {
    test::TempEnv env;
    test::ProgramProcesses programs;

    QProcess* Start(const QString& name, const QStringList& args = {}, const QStringList& environment = {})
    {
        return programs.Start(name, args, environment, QProcess::ForwardedChannels);
    }

    static THubClientOptions Patient()
    {
        THubClientOptions options;
        options.registerTries = 200;
        options.retryDelayMs = 50;
        return options;
    }

    static bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 15000)
    {
        return QTest::qWaitFor(condition, timeoutMs);
    }
};

TEST_F(Phonedesk, HandOverDialingAndCloseAllWithRealPrograms)
{
    QProcess* linehub = Start(u"linehub"_qs, {}, {u"QN_SIMULATED_LINE_CONTROL=1"_qs});

    // The window of a running phonedesk: this process holds the single-instance mutex.
    TNamedMutex mutex(kPhonedeskMutex);
    ASSERT_TRUE(mutex.tryLock());
    int closeAllRequests = 0;
    TTapiClientOptions options;
    options.hub = MakeHubClientLink(std::make_unique<TMessageClient>(Patient()));
    options.useTray = false;
    options.closeAll = [&] { ++closeAllRequests; };
    TTapiClient2 window(std::move(options));
    window.show();

    // A second start hands its number over and ends at once.
    QProcess* second = Start(u"phonedesk"_qs, {u" 030 555-1 "_qs});
    ASSERT_TRUE(second->waitForFinished(15000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    ASSERT_TRUE(WaitFor([&] { return window.Number() == u"030 555-1"_qs; })) << window.Number().toStdString();
    EXPECT_EQ(window.Status(), u"</b>Nummer erkannt: <b><FONT color=\"#0080FF\">0305551"_qs);

    // Dialing reaches the simulated line; its states come back as status texts.
    window.findChild<QPushButton*>(u"DialButtonX"_qs)->click();
    std::optional<QString> dialled;
    ASSERT_TRUE(WaitFor([&] {
        dialled = TSimulatedLineControl::Request(u"DIALLED"_qs);
        return dialled && !dialled->isEmpty();
    }));
    const QStringList fields = dialled->split(u'\t');
    ASSERT_EQ(fields.size(), 3);
    EXPECT_EQ(fields[1], u"0305551"_qs);
    EXPECT_EQ(TSimulatedLineControl::Request(u"STATE\t"_qs + fields[2] + u"\tCONNECTED"_qs), u"1"_qs);
    EXPECT_TRUE(WaitFor([&] { return window.Status().startsWith(u"Bitte Hörer abnehmen.."_qs); }))
        << window.Status().toStdString();
    window.HangUp();
    EXPECT_TRUE(WaitFor([&] { return TSimulatedLineControl::Request(u"DROPPED"_qs) == fields[2]; }));
    EXPECT_TRUE(WaitFor([&] { return window.Status() == u"Beendet!"_qs; })) << window.Status().toStdString();

    // A real first phonedesk; Command 14 ends it (and linehub with it).
    mutex.unlock();
    QProcess* first = Start(u"phonedesk"_qs);
    // Its marker is published once it holds the mutex; its hub client registers right after.
    ASSERT_TRUE(ProgramRegistry::waitForProgram(first->processId(), 15000));
    QTest::qWait(300);
    TMessageClient relauncher(Patient());
    IMessageData request = relauncher.NewMessage();
    IMessageData reply;
    relauncher.SendCommand(request, reply, -1, hub::command::CloseAll);
    EXPECT_TRUE(first->waitForFinished(20000));
    EXPECT_EQ(first->exitStatus(), QProcess::NormalExit);
    EXPECT_TRUE(WaitFor([&] { return closeAllRequests == 1; }));
    linehub->waitForFinished(20000);
}

} // namespace

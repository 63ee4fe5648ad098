// callpopup as a program, next to a real linehub with a fake router and the pipe host: a
// call from the router and an e-mail row through the pipe host both become lines.
#include "callpopup/messagestructure.h"
#include "callpopup/basisaccounts.h"
#include "ipc/pipeclientconnect.h"
#include "linehub/calls/localsetup.h"
#include "linehub/testing/fakerouter.h"
#include "platform/processes/processlauncher.h"
#include "platform/processes/programregistry.h"
#include "tests/support/messagetable.h"
#include "tests/support/notifierprograms.h"
#include "tests/support/tempenv.h"
#include "wire/fieldstructure.h"
#include "wire/recordrows.h"
#include "wire/transportheader.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace qn;

struct Callpopup : ::testing::Test, test::NotifierPrograms {
    test::TempEnv env;
    QString clientRoot = env.path(u"documents/QN-ClientRoot/default/"_qs);
    test::TFakeRouter router;

    void TearDown() override { EndAll(); }
};

TEST_F(Callpopup, ShowsARingFromTheRouterAndAMailFromThePipeHostAndEndsWithLinehub)
{
    WriteFile(TBasisAccounts::FileName(), "1,,\"<b>[NAME]</b> [CALLFROM]\",info@firma.de\r\n");
    WriteFile(MessageStructureFileName(), WriteFieldStructure(test::MessageTableFields()));
    ASSERT_TRUE(router.Listen());
    TLocalSetup setup(clientRoot);
    setup.UseFritzAsInline = true;
    setup.FritzHost = u"127.0.0.1"_qs;
    setup.FritzPort = router.Port();
    ASSERT_TRUE(setup.Save());
    QProcess* pipehost = Start(u"pipehost"_qs);

    // A notifier from before is still there: linehub closes it and starts its own.
    QProcess* stale = Start(u"callpopup"_qs);
    ASSERT_TRUE(QTest::qWaitFor([] { return ProgramRegistry::findFirst(u"TQNNotifier"_qs).has_value(); }, 10000));
    QProcess* linehub = Start(u"linehub"_qs, {u"QN_ROUTER_RETRY_MS=20"_qs, u"QN_CALLER_NAME_WAIT_MS=200"_qs});
    ASSERT_TRUE(stale->waitForFinished(15000));
    EXPECT_EQ(stale->exitCode(), 0);
    std::optional<TProgramEntry> notifier;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        notifier = ProgramRegistry::findFirst(u"TQNNotifier"_qs);
        return notifier && notifier->pid != stale->processId();
    }, 15000));
    ASSERT_TRUE(router.WaitForClient(15000));

    ASSERT_TRUE(router.Send("13.12.26 10:00:00;RING;0;0301234567;98765;SIP0;\r\n"));
    ASSERT_TRUE(WaitForTold(u"line 0 inserted:"_qs)) << told.toStdString();
    EXPECT_TRUE(told.section(u"line 0 inserted:"_qs, 1, 1).section(u'\n', 0, 0).contains(u"0301234567"_qs))
        << told.toStdString();

    // An e-mail row posted to all clients through the pipe host goes above the call.
    TPipeConnectOptions options;
    options.programPath = u"/nonexistent/pipehost"_qs;
    options.startWaitMs = 0;
    TPipeClientConnect mailSide(nullptr, TIdentity {}, options);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mailSide.Connect(); }, 10000));
    QByteArray message;
    WriteTransportMessage(-1, 7000, 0, 0, TTransportHeader::kKindRecordStream, message,
        test::MailRowStream(u"mail-1"_qs, u"eva@example.org"_qs));
    ASSERT_TRUE(mailSide.SendToDestinations(message, {8000}));
    ASSERT_TRUE(WaitForTold(u"eva@example.org"_qs)) << told.toStdString();
    const QString lastInsert = told.section(u"line 0 inserted:"_qs, -1).section(u'\n', 0, 0);
    EXPECT_TRUE(lastInsert.contains(u"eva@example.org"_qs)) << told.toStdString();

    // Ending linehub ends its notifier.
    linehub->terminate();
    ASSERT_TRUE(linehub->waitForFinished(15000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ProcessLauncher::isRunning(notifier->pid); }, 10000));
    EXPECT_EQ(pipehost->state(), QProcess::Running);
}

} // namespace

// callpopup as a program, next to a real linehub with a fake router and the pipe host: a
// call from the router and an e-mail row through the pipe host both become lines.
#include "callpopup/messagestructure.h"
#include "callpopup/basisaccounts.h"
#include "ipc/hubprotocol.h"
#include "ipc/ipcclient.h"
#include "ipc/ipcserver.h"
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
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

namespace {

using namespace qn;

struct Callpopup : ::testing::Test, test::NotifierPrograms {
    test::TempEnv env;
    QString clientRoot = env.path(u"documents/QN-ClientRoot/default/"_qs);
    test::TFakeRouter router;

    void TearDown() override { EndAll(); }

    // The notifier's account and message structure, and linehub's router on 127.0.0.1.
    void WriteSettings()
    {
        WriteFile(TBasisAccounts::FileName(), "1,,\"<b>[NAME]</b> [CALLFROM]\",info@firma.de\r\n");
        WriteFile(MessageStructureFileName(), WriteFieldStructure(test::MessageTableFields()));
        ASSERT_TRUE(router.Listen());
        TLocalSetup setup(clientRoot);
        setup.UseFritzAsInline = true;
        setup.FritzHost = u"127.0.0.1"_qs;
        setup.FritzPort = router.Port();
        ASSERT_TRUE(setup.Save());
    }
};

TEST_F(Callpopup, ShowsARingFromTheRouterAndAMailFromThePipeHostAndEndsWithLinehub)
{
    ASSERT_NO_FATAL_FAILURE(WriteSettings());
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

// Six calls ring 0.1 s apart while another hub client answers every message just under a
// second late: each call is shown by the notifier within 1.5 s of its ring, in ring order.
// linehub waits for its data server only briefly, as it does for one that is slow: the time
// measured is the hub's.
TEST_F(Callpopup, RingsReachTheNotifierPromptlyBesideAClientAnsweringLate)
{
    ASSERT_NO_FATAL_FAILURE(WriteSettings());
    Start(u"pipehost"_qs);
    Start(u"linehub"_qs, {u"QN_ROUTER_RETRY_MS=20"_qs, u"QN_CALLER_NAME_WAIT_MS=200"_qs,
                          u"QN_CALLER_TABLE_WAIT_MS=300"_qs, u"QN_NOTIFY_WAIT_MS=300"_qs});
    ASSERT_TRUE(QTest::qWaitFor([] { return ProgramRegistry::findFirst(u"TQNNotifier"_qs).has_value(); }, 15000));
    ASSERT_TRUE(router.WaitForClient(15000));

    IMessageData registration(u"0"_qs);
    registration.Data().WriteString(hub::value::ExeName, u"/opt/qn/phonedesk"_qs);
    TIPCClient hubPipe(hub::kServerPipe);
    const qint32 lateId = hubPipe.ExecuteRequest(registration, 5000).Data().ReadInteger(hub::value::Client);
    ASSERT_NE(lateId, 0);
    TIPCServer late;
    late.SetServerName(hub::ClientPipeName(lateId));
    late.SetOnExecuteRequest([](const IMessageData& in, IMessageData& out) {
        QThread::msleep(900);
        out.SetID(in.ID());
    });
    ASSERT_TRUE(late.Start());

    constexpr int kRings = 6;
    QStringList callers;
    std::vector<qint64> rungAt;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < kRings; ++i) {
        callers.append(QStringLiteral("030111%1").arg(i));
        if (i > 0)
            QTest::qWait(100);
        rungAt.push_back(clock.elapsed());
        ASSERT_TRUE(router.Send("13.12.26 10:00:00;RING;" + QByteArray::number(i) + ";" + callers.last().toLatin1()
                                + ";98765;SIP0;\r\n"));
    }
    // When each caller's line was first seen at the notifier, in the order they came.
    std::vector<qint64> shownAt(kRings, -1);
    QStringList shownOrder;
    const bool allShown = QTest::qWaitFor([&] {
        const QStringList inserts = told.split(u'\n').filter(u"line 0 inserted:"_qs);
        for (int i = 0; i < kRings; ++i) {
            if (shownAt[size_t(i)] < 0 && !inserts.filter(callers[i]).isEmpty()) {
                shownAt[size_t(i)] = clock.elapsed();
            }
        }
        shownOrder.clear();
        for (const QString& insert : inserts) {
            for (const QString& caller : callers) {
                if (insert.contains(caller))
                    shownOrder.append(caller);
            }
        }
        return std::count(shownAt.begin(), shownAt.end(), -1) == 0;
    }, 20000);
    ASSERT_TRUE(allShown) << told.toStdString();
    EXPECT_EQ(shownOrder.join(u' ').toStdString(), callers.join(u' ').toStdString()) << told.toStdString();
    for (int i = 0; i < kRings; ++i)
        EXPECT_LE(shownAt[size_t(i)] - rungAt[size_t(i)], 1500) << "ring " << i << " shown after ms";
}

} // namespace

// linesetup with real programs: a linehub with the simulated line whose router monitor
// watches fake router A, the setup window in the test process on a real hub client, and
// linesetup processes from the program folder.
#include "ipc/hubprotocol.h"
#include "ipc/messageclient.h"
#include "linehub/accounts.h"
#include "linehub/calls/localsetup.h"
#include "linehub/testing/fakerouter.h"
#include "platform/processes/programregistry.h"
#include "tests/support/programprocesses.h"
#include "tests/support/tempenv.h"
#include "tools/linesetup/fritzsetup.h"
#include "tools/linesetup/linesetupstart.h"
#include "tools/linesetup/setupfrm.h"
#include "tools/linesetup/setuphub.h"
#include "tools/linesetup/testing/recordinghub.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using namespace qn;

struct Linesetup : ::testing::Test {
    test::TempEnv env;
    QString setupFolder = env.path(u"documents/QN-ClientRoot/default/TAPI/Setup/"_qs);
    test::ProgramProcesses programs;

    QProcess* Start(const QString& name)
    {
        return programs.Start(name, {}, {u"QN_ROUTER_RETRY_MS=200"_qs}, QProcess::ForwardedChannels);
    }

    static QByteArray Bytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The file's inode: settings written again replace the file, even with the same bytes.
    static ino_t Inode(const QString& path)
    {
        struct stat info {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
    }

    static THubClientOptions Patient()
    {
        THubClientOptions options;
        options.registerTries = 200;
        options.retryDelayMs = 50;
        return options;
    }
};

TEST_F(Linesetup, TakesOverLinehubsSettingsAndEndsWithTheSuite)
{
    test::TFakeRouter routerA;
    test::TFakeRouter routerB;
    ASSERT_TRUE(routerA.Listen());
    ASSERT_TRUE(routerB.Listen());
    QDir().mkpath(setupFolder);
    {
        QFile file(setupFolder + u"LocalSetup.txt"_qs);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("CronMask=0 0 7,25,x * * *\r\nUseFritzAsInline=1\r\nFritzPort=" + QByteArray::number(routerA.Port())
                   + "\r\nFritzHost=127.0.0.1\r\nFritzMSN=301\r\n");
    }
    TAccounts accounts;
    accounts.SetFilePath(setupFolder + TAccounts::FileName());
    accounts.EnsureDefaultAccount();
    ASSERT_TRUE(accounts.SaveToFile());
    const QByteArray accountsBefore = Bytes(accounts.FilePath());

    QProcess* linehub = Start(u"linehub"_qs);
    ASSERT_TRUE(routerA.WaitForClient(15000));

    // The window fills with linehub's settings once it shows.
    test::BoxRecorder boxes;
    TSetupFormOptions options;
    options.hub = MakeSetupHub(Patient());
    options.accountsFile = accounts.FilePath();
    options.mediaFolder = env.path(u"media/"_qs);
    TSetupFrm form(std::move(options));
    form.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.HasSettings(); }, 15000));
    EXPECT_EQ(form.Fritz(), (TFritzRc {routerA.Port(), u"127.0.0.1"_qs, true, u"301"_qs}));

    // The router dialog: "Testen" against router B, then port B.
    form.findChild<QPushButton*>(u"FlatSpeedButton1"_qs)->click();
    auto* router = form.findChild<TFritzSetup*>();
    ASSERT_NE(router, nullptr);
    router->findChild<QLineEdit*>(u"DC_PORT"_qs)->setText(QString::number(routerB.Port()));
    QSignalSpy tested(router, &TFritzSetup::TestFinished);
    router->findChild<QPushButton*>(u"FlatSpeedButton2"_qs)->click();
    ASSERT_TRUE(tested.wait(10000));
    EXPECT_TRUE(tested.at(0).at(0).toBool());
    EXPECT_EQ(boxes.texts, QStringList {u"Die Fritz!Box scheint bereit zu sein."_qs});
    ASSERT_TRUE(routerB.WaitForClient()); // the test's connection
    router->findChild<QCheckBox*>(u"SC_FRITZON"_qs)->setChecked(true);
    router->findChild<QPushButton*>(u"FOK"_qs)->click();
    EXPECT_EQ(form.Fritz().Port, routerB.Port());

    // "Übernehmen": linehub watches router B within seconds and stores the values.
    form.findChild<QPushButton*>(u"FOK"_qs)->click();
    EXPECT_FALSE(form.isVisible());
    ASSERT_TRUE(routerB.WaitForClient(10000));
    TLocalSetup stored(env.path(u"documents/QN-ClientRoot/default/"_qs));
    stored.Load();
    EXPECT_EQ(stored.FritzPort, routerB.Port());
    EXPECT_TRUE(stored.UseFritzAsInline);
    EXPECT_EQ(stored.FritzMSN, QStringList {u"301"_qs});
    // A mask the list cannot show goes back as the list shows it.
    EXPECT_EQ(stored.CronMask, u"0 0 7 * * *"_qs);
    EXPECT_EQ(Bytes(accounts.FilePath()), accountsBefore);
    const ino_t setupAfter = Inode(stored.GetFileName());
    ASSERT_NE(setupAfter, 0u);

    // A real linesetup; a second start brings it forward and ends at once.
    QProcess* first = Start(u"linesetup"_qs);
    ASSERT_TRUE(ProgramRegistry::waitForProgram(first->processId(), 15000));
    QProcess* second = Start(u"linesetup"_qs);
    ASSERT_TRUE(second->waitForFinished(15000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(first->state(), QProcess::Running);

    // Command 14 ends linesetup, which hands nothing to linehub on its way out.
    QTest::qWait(500);
    TMessageClient closer(Patient());
    IMessageData request = closer.NewMessage();
    IMessageData reply;
    EXPECT_TRUE(closer.SendCommand(request, reply, -1, hub::command::CloseAll));
    EXPECT_TRUE(first->waitForFinished(20000));
    EXPECT_EQ(first->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first->exitCode(), 0);
    linehub->waitForFinished(20000);
    EXPECT_EQ(Inode(stored.GetFileName()), setupAfter);
}

} // namespace

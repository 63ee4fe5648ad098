// callpopup on a real X server with a window manager: a notifier the user minimised comes
// back with the next message (it has no task-bar entry through which it could be found).
#include "callpopup/basisaccounts.h"
#include "callpopup/messagestructure.h"
#include "ipc/pipeclientconnect.h"
#include "platform/processes/processlauncher.h"
#include "platform/processes/programregistry.h"
#include "tests/support/messagetable.h"
#include "tests/support/notifierprograms.h"
#include "tests/support/tempenv.h"
#include "tests/support/waituntil.h"
#include "tests/support/xdesktop.h"
#include "wire/fieldstructure.h"
#include "wire/recordrows.h"
#include "wire/transportheader.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

using namespace qn;

const QString kTitle = QStringLiteral("Meldungen und Nachrichten");

struct NotifierDesktop : ::testing::Test, test::NotifierPrograms {
    test::TempEnv env;
    test::XDesktop desktop;

    void SetUp() override
    {
        const QStringList missing = test::XDesktop::MissingTools();
        if (!missing.isEmpty())
            GTEST_SKIP() << "no X desktop here, missing: " << missing.join(u' ').toStdString();
        ASSERT_TRUE(desktop.Start()) << desktop.Error().toStdString();
        environment = {u"DISPLAY="_qs + desktop.Display(), u"QT_QPA_PLATFORM=xcb"_qs};
    }

    void TearDown() override { EndAll(); }
};

TEST_F(NotifierDesktop, AMinimisedNotifierShowsAgainWithTheNextMessage)
{
    WriteFile(TBasisAccounts::FileName(), "1,,\"<b>[NAME]</b> [CALLFROM]\",info@firma.de\r\n");
    WriteFile(MessageStructureFileName(), WriteFieldStructure(test::MessageTableFields()));
    Start(u"pipehost"_qs);
    Start(u"linehub"_qs); // starts its notifier on the desktop
    ASSERT_TRUE(test::WaitUntil([] { return ProgramRegistry::findFirst(u"TQNNotifier"_qs).has_value(); }, 15000))
        << told.toStdString();

    TPipeConnectOptions options;
    options.programPath = u"/nonexistent/pipehost"_qs;
    options.startWaitMs = 0;
    TPipeClientConnect mailSide(nullptr, TIdentity {}, options);
    ASSERT_TRUE(test::WaitUntil([&] { return mailSide.Connect(); }, 10000));
    auto post = [&](const QString& uid, const QString& from) {
        QByteArray message;
        WriteTransportMessage(
            -1, 7000, 0, 0, TTransportHeader::kKindRecordStream, message, test::MailRowStream(uid, from));
        return mailSide.SendToDestinations(message, {8000});
    };

    // The notifier joins the pipe host a little after it registered: the first row is posted
    // again (the same line is only updated) until it is shown.
    ASSERT_TRUE(test::WaitUntil([&] {
        post(u"mail-1"_qs, u"eva@example.org"_qs);
        return test::WaitUntil([&] { return told.contains(u"eva@example.org"_qs); }, 500);
    }, 15000)) << told.toStdString();
    std::optional<QString> window;
    ASSERT_TRUE(test::WaitUntil([&] { return (window = desktop.VisibleWindow(kTitle)).has_value(); }, 15000))
        << told.toStdString();

    // The window manager's minimise: the window goes away, as a hide does.
    ASSERT_TRUE(desktop.Run(u"xdotool"_qs, {u"windowminimize"_qs, *window}));
    ASSERT_TRUE(test::WaitUntil([&] { return !desktop.VisibleWindow(kTitle); }, 10000));

    ASSERT_TRUE(post(u"mail-2"_qs, u"max@example.org"_qs));
    ASSERT_TRUE(test::WaitUntil([&] { return told.contains(u"max@example.org"_qs); }, 15000)) << told.toStdString();
    EXPECT_TRUE(test::WaitUntil([&] { return desktop.VisibleWindow(kTitle).has_value(); }, 10000))
        << "the notifier stays minimised";
    const std::optional<QString> shown = desktop.VisibleWindow(kTitle);
    ASSERT_TRUE(shown);
    const std::optional<QString> state = desktop.Run(u"xprop"_qs, {u"-id"_qs, *shown, u"_NET_WM_STATE"_qs});
    ASSERT_TRUE(state);
    EXPECT_FALSE(state->contains(u"_NET_WM_STATE_HIDDEN"_qs)) << state->toStdString();
}

} // namespace

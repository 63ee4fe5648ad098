/*
 * Widget tests of TForm1 with a sequence that finds no hub and nothing running, so stops end at
 * once. Program starts are recorded instead of launched. A hook answers every message box and
 * collects its text. The cases cover the window's contents, closing after a stop or during a step,
 * start failures in the window and from the command line, the command-line words, and the
 * application's naming.
 */
#include "tools/relauncher/relauncherform.h"
#include "tools/relauncher/relauncherstart.h"

#include "tests/support/tempenv.h"
#include "uikit/app/applicationtitle.h"
#include "uikit/dialogs/messageboxes.h"
#include "uikit/widgets/flatbutton.h"
#include "uikit/widgets/htmllabel.h"
#include "uikit/screens/formplacement.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace qn {
namespace {

// The expected start record: the hub program, then the client program, each exactly once.
const QString kBothPrograms = QStringLiteral("linehub phonedesk");

struct RelauncherForm : ::testing::Test {
    test::TempEnv env;
    QStringList started;
    bool refuseStarts = false;
    QStringList boxes;

    RelauncherForm()
    {
        // Every box gets the answer 1, so no test blocks on a dialog. The hook is cleared in the
        // destructor.
        SetBoxAnswerHook([this](THtmlMessageBox& box) -> std::optional<int> {
            boxes << box.MessageLabel()->HTMLText();
            return 1;
        });
    }
    ~RelauncherForm() override { SetBoxAnswerHook({}); }

    // No hub and nothing running: a stop is over at once; the start records its programs.
    TRelaunchOptions Options()
    {
        TRelaunchOptions options;
        // With a single try, a stop gives up on the hub at once and closes directly.
        options.registerTries = 1;
        options.probes = {[] { return false; }, [] { return false; }, [] { return false; }, [] {}};
        // A short client delay keeps each start well within the 5 s waits.
        options.clientDelayMs = 100;
        options.ownFolder = QCoreApplication::applicationDirPath();
        options.installFolder = [] { return QString(); };
        // Only the file name is kept. A nonzero pid counts as started; returning 0 with a reason
        // makes the sequence report the start as failed.
        options.startProgram = [this](const QString& program, QString* error) -> qint64 {
            if (refuseStarts) {
                *error = QStringLiteral("verweigert");
                return 0;
            }
            started << QFileInfo(program).fileName();
            return 4242;
        };
        return options;
    }

    // True once no step runs, false after 5 s.
    static bool WaitIdle(const TForm1& form)
    {
        return QTest::qWaitFor([&form] { return !form.StepRunning(); }, 5000);
    }
};

TEST_F(RelauncherForm, ShowsTheHelpTextAndBothButtons)
{
    TForm1 form(TRelaunchAction::Wait, Options());
    form.show();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("TAPI"));
    EXPECT_EQ(MainForm(), &form); // placement and dialog parents go by it
    EXPECT_EQ(form.StopButton().text(), QStringLiteral("TAPI Stop"));
    EXPECT_EQ(form.StartButton().text(), QStringLiteral("TAPI Start"));
    EXPECT_EQ(form.Label().HTMLText(), TForm1::kHelpText);
    // Nothing of the text is cut: the label is as high as its text needs.
    EXPECT_GE(form.Label().height(), form.Label().heightForWidth(form.Label().width()));
    EXPECT_TRUE(form.StopButton().isEnabled());
    // A Wait window left alone must not start anything.
    QTest::qWait(50);
    EXPECT_TRUE(started.isEmpty());
}

// Every act list must end with the window closed, both programs started once, the tag back at 0
// and exit code 0. For example, in "stop, start, close during the start" the start clears the tag,
// and the deferred close is then accepted. In "start, close" the tag was never set, so the close
// goes through at once.
TEST_F(RelauncherForm, ClosingAfterAStopStartsTheProgramsOnceAndWaitsForARunningStep)
{
    enum Act { Stop, Start, Idle, Close };
    // Each case starts linehub and phonedesk exactly once.
    const struct {
        const char* name;
        std::vector<Act> acts;
    } cases[] = {
        {"stop, close", {Stop, Idle, Close}},
        {"close during the stop", {Stop, Close}},
        {"stop, start, close during the start", {Stop, Idle, Start, Close}},
        {"stop, start, close", {Stop, Idle, Start, Idle, Close}},
        {"start, close during the start", {Start, Close}},
        {"start, close", {Start, Idle, Close}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        started.clear();
        TForm1 form(TRelaunchAction::Wait, Options());
        form.show();
        for (Act act : c.acts) {
            switch (act) {
            case Stop: form.StopButton().click(); break;
            case Start: form.StartButton().click(); break;
            case Idle: ASSERT_TRUE(WaitIdle(form)); break;
            case Close: form.close(); break;
            }
        }
        ASSERT_TRUE(QTest::qWaitFor([&form] { return !form.isVisible(); }, 5000));
        QTest::qWait(150); // no late second start
        EXPECT_EQ(started.join(u' '), kBothPrograms);
        EXPECT_EQ(form.Tag(), 0);
        EXPECT_EQ(form.ExitCode(), 0);
    }
}

// In the window a failed start shows one box with the reason, leaves the window open with its
// buttons back and keeps exit code 0. From the command line the same failure closes the window,
// sets exit code 1 and shows no box.
TEST_F(RelauncherForm, StartFailureIsShownInTheWindowAndEndsTheCommandLineWithOne)
{
    refuseStarts = true;
    {
        TForm1 form(TRelaunchAction::Wait, Options());
        form.show();
        form.StartButton().click();
        ASSERT_TRUE(WaitIdle(form));
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_TRUE(boxes[0].contains(QStringLiteral("konnte nicht gestartet werden: verweigert"))) << boxes[0].toStdString();
        EXPECT_TRUE(form.isVisible());
        EXPECT_TRUE(form.StartButton().isEnabled());
        EXPECT_EQ(form.ExitCode(), 0);
    }
    boxes.clear();
    TForm1 form(TRelaunchAction::Start, Options());
    form.show();
    // The show event disables the buttons at once, before its deferred step runs.
    EXPECT_FALSE(form.StartButton().isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&form] { return !form.isVisible(); }, 5000));
    EXPECT_EQ(form.ExitCode(), 1);
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(RelauncherForm, CommandLineWordsDoTheirStepAndClose)
{
    // Each word runs its step without a click and closes the window with exit code 0.
    for (TRelaunchAction action : {TRelaunchAction::Stop, TRelaunchAction::Start}) {
        started.clear();
        TForm1 form(action, Options());
        form.show();
        ASSERT_TRUE(QTest::qWaitFor([&form] { return !form.isVisible(); }, 5000));
        QTest::qWait(150);
        // A stop from the command line never starts anything again.
        EXPECT_EQ(started.join(u' '), action == TRelaunchAction::Stop ? QString() : kBothPrograms);
        EXPECT_EQ(form.ExitCode(), 0);
    }
}

// Checks the names the application is given, then restores the previous title.
TEST(RelauncherApplication, TitleIsTheServiceStartStop)
{
    const QString before = ApplicationTitle();
    NameRelauncherApplication();
    EXPECT_EQ(ApplicationTitle(), QStringLiteral("TAPI Service Start-Stop"));
    EXPECT_EQ(QApplication::applicationName(), QStringLiteral("relauncher"));
    // Qt would append its display name to every window title.
    EXPECT_TRUE(QApplication::applicationDisplayName() == QApplication::applicationName());
    SetApplicationTitle(before);
}

} // namespace
} // namespace qn

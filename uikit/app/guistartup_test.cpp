/*
 * Tests TGuiStartup against a running Qt application: German button texts and the suite marker
 * while it lives, the locked form set-up and the menu caption hook, the busy cursor's animation
 * and threading, and the two registration-failure boxes. The fixture's options record each box
 * instead of running it, so no test waits on a modal box.
 */
#include "uikit/app/guistartup.h"

#include "foundation/base/busycursor.h"
#include "platform/processes/programregistry.h"
#include "platform/processes/suitemarker.h"
#include "tests/support/tempenv.h"
#include "uikit/app/applicationtitle.h"
#include "ipc/customclient.h"
#include "uikit/look/lookfiles.h"
#include "uikit/menus/menuhtml.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using namespace qn;

// What a test checks of a shown box, copied out while the runner has it, because the box is
// destroyed after it returns.
struct TShownBox {
    QString title;
    QString text;
    QMessageBox::Icon icon;
    bool onTop;
    Qt::WindowModality modality;
};

class GuiStartup : public ::testing::Test {
protected:
    TGuiStartupOptions Recording()
    {
        TGuiStartupOptions options;
        options.runBox = [this](QMessageBox& box) {
            boxes.push_back({box.windowTitle(), box.text(), box.icon(),
                             box.windowFlags().testFlag(Qt::WindowStaysOnTopHint), box.windowModality()});
        };
        return options;
    }

    test::TempEnv env;
    std::vector<TShownBox> boxes;
};

// The busy cursor shown over the application, as a user sees it.
qint64 ShownCursorKey()
{
    const QCursor* cursor = QGuiApplication::overrideCursor();
    // Each frame has its own pixmap, so the pixmap's cache key tells which frame is shown; 0 means
    // no override is set.
    return cursor == nullptr ? 0 : cursor->pixmap().cacheKey();
}

TEST_F(GuiStartup, QtSpeaksGermanAndTheMarkerStandsWhileItLives)
{
    {
        TGuiStartup startup(Recording());
        EXPECT_TRUE(startup.SpeaksGerman());
        QDialogButtonBox buttons(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel);
        EXPECT_EQ(buttons.button(QDialogButtonBox::Yes)->text(), QStringLiteral("&Ja"));
        EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Abbrechen"));
        // The marker can be found by its window class only while startup lives.
        EXPECT_TRUE(ProgramRegistry::findFirst(SuiteMarkerWindowClass()).has_value());
        EXPECT_EQ(TFormSetupHook::Instance(), &startup.FormSetupHook());
    }
    EXPECT_FALSE(ProgramRegistry::findFirst(SuiteMarkerWindowClass()).has_value());
    // The holder deregisters together with the startup, so afterwards there is no holder.
    EXPECT_EQ(TFormSetupHook::Instance(), nullptr);
}

TEST_F(GuiStartup, FormsGetTheProgramsSetUpAndMenusTheCaptionHook)
{
    {
        TGuiStartupOptions options = Recording();
        options.carryMarker = false;
        TGuiStartup startup(options);
        EXPECT_TRUE(startup.FormSetupHook().Locked());
        EXPECT_NE(MenuHtmlHook(), nullptr);
        QWidget form;
        CallFormSetupHook(&form);
        // The form was scaled by the program's scale file and given the current look.
        EXPECT_TRUE(QFileInfo::exists(startup.FormHook().ScaleFileName()));
        EXPECT_TRUE(QFileInfo::exists(GetLookAndFeelFolder() + QStringLiteral("CurrentLook.txt")));
        EXPECT_TRUE(startup.FormHook().IsHooked(&form));
    }
    EXPECT_EQ(MenuHtmlHook(), nullptr);
}

TEST_F(GuiStartup, BusyCursorHasNoNestingAndComesFromAnyThread)
{
    TGuiStartupOptions options = Recording();
    options.carryMarker = false;
    auto startup = std::make_unique<TGuiStartup>(options);
    const TAnimatedCursor* busy = startup->WaitCursors().Cursor(kBusyCursorId);
    ASSERT_NE(busy, nullptr);

    BeginBusyCursor();
    EXPECT_EQ(ShownCursorKey(), busy->frames[0].pixmap().cacheKey());
    // The frame changes within two seconds, which shows the animation timer is running.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ShownCursorKey() != busy->frames[0].pixmap().cacheKey(); }, 2000))
        << "the cursor turns";
    BeginBusyCursor();
    EndBusyCursor();
    // The second begin changes nothing in Show, so a single end restores the default cursor.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr); // the first end restores the default

    QThread* worker = QThread::create([] { BeginBusyCursor(); });
    worker->start();
    worker->wait();
    delete worker;
    // A begin on another thread is queued to the application and shows once qWaitFor lets the
    // event loop run.
    EXPECT_TRUE(QTest::qWaitFor([] { return QGuiApplication::overrideCursor() != nullptr; }, 2000));

    startup.reset(); // takes its cursor along and empties the slot
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    BeginBusyCursor();
    // The destructor emptied the handler, so a begin no longer shows a cursor.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(GuiStartup, FailedRegistrationShowsTheBoxThenTheError)
{
    SetApplicationTitle(QStringLiteral("TAPI einstellen"));
    TGuiStartupOptions options = Recording();
    options.carryMarker = false;
    TGuiStartup startup(options);

    THubClientOptions client;
    // One try with no delay and a short send timeout make the failure come quickly.
    client.registerTries = 1;
    client.retryDelayMs = 0;
    client.sendTimeoutMs = 200;
    client.exeName = QStringLiteral("/opt/qn/linesetup");
    TCustomClient noHub(client); // nobody serves the hub here
    EXPECT_TRUE(noHub.Closing());
    // A fallback exit with -100 ends the loop if nothing else does; a result of 0 shows the
    // failure path ended it first.
    QTimer::singleShot(2000, [] { QCoreApplication::exit(-100); });
    EXPECT_EQ(QCoreApplication::exec(), 0); // and the program's loop ends

    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].title, QStringLiteral("TAPI einstellen")); // not the program path
    EXPECT_EQ(boxes[0].text, QStringLiteral("Die Verbindung zum Server LU-MO-GLOBALPIPESERVER konnte nicht "
                                            "hergestellt werden.\nProgramm wird beendet."));
    EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);
    // Only the first box is checked for staying on top and for modality; the second is built
    // without the on-top flag.
    EXPECT_TRUE(boxes[0].onTop);
    EXPECT_EQ(boxes[0].modality, Qt::ApplicationModal);
    EXPECT_EQ(boxes[1].title, QStringLiteral("TAPI einstellen"));
    EXPECT_EQ(boxes[1].text, QStringLiteral("Keine Verbindung zum Server."));
    EXPECT_EQ(boxes[1].icon, QMessageBox::Critical);
}

} // namespace
